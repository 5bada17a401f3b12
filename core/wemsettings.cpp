/*
 * Keeps grouped values in a QSettings store that setFileName opens and the other methods use only
 * while it exists. Each read or write enters its group, makes one access and leaves again, so the
 * store is back at its root between calls. Changes may wait in memory until sync writes them and
 * turns the store's status into a yes or no.
 */
#include "core/wemsettings.h"

#include "core/classlogger.h"
#include "core/settingsfile.h"

#include <QSettings>

WemSettings::WemSettings(QObject *parent)
    : QObject(parent)
{
}

WemSettings::~WemSettings() = default;

void WemSettings::setFileName(QString path)
{
    // The store that goes writes its changes before the new one reads the file.
    m_settings.reset();
    m_settings = settingsfile::open(path, WEM_SENDER);
    // Kept even when no store came back, so that sync can tell a failed open, which it logs, from
    // no file set.
    m_fileName = path;
}

QString WemSettings::groupName(QString group)
{
    return group.replace(QLatin1Char('/'), QLatin1Char('_'));
}

QVariant WemSettings::value(QString group, QString key, QVariant defaultValue) const
{
    if (!m_settings)
        return QVariant();
    m_settings->beginGroup(groupName(group));
    const QVariant result = m_settings->value(key, defaultValue);
    m_settings->endGroup();
    return result;
}

void WemSettings::setValue(QString group, QString key, QVariant value)
{
    if (!m_settings)
        return;
    m_settings->beginGroup(groupName(group));
    m_settings->setValue(key, value);
    m_settings->endGroup();
}

bool WemSettings::sync()
{
    if (!m_settings) {
        if (!m_fileName.isEmpty())
            logError(QStringLiteral("Не удалось записать файл настроек \"%1\": он не открыт").arg(m_fileName),
                     WEM_SENDER);
        return false;
    }
    m_settings->sync();
    if (m_settings->status() == QSettings::NoError)
        return true;
    logError(QStringLiteral("Не удалось записать файл настроек \"%1\" (ошибка %2)")
                 .arg(m_settings->fileName())
                 .arg(int(m_settings->status())),
             WEM_SENDER);
    return false;
}
