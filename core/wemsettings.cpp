#include "core/wemsettings.h"

#include "core/classlogger.h"

#include <QSettings>

WemSettings::WemSettings(QObject *parent)
    : QObject(parent)
{
}

WemSettings::~WemSettings()
{
    delete m_settings;
}

void WemSettings::setFileName(QString path)
{
    delete m_settings;
    m_settings = new QSettings(path, QSettings::IniFormat);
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
    if (!m_settings)
        return false;
    m_settings->sync();
    if (m_settings->status() == QSettings::NoError)
        return true;
    logError(QStringLiteral("Не удалось записать файл настроек \"%1\" (ошибка %2)")
                 .arg(m_settings->fileName())
                 .arg(int(m_settings->status())),
             WEM_SENDER);
    return false;
}
