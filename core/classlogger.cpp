#include "core/classlogger.h"

#include "core/cp1251.h"
#include "core/settingsfile.h"
#include "core/wemclock.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace {
ClassLogger *programLogger = nullptr;
}

ClassLogger::ClassLogger(QObject *parent)
    : QObject(parent)
{
}

void ClassLogger::setLogFolder(const QString &folder)
{
    m_logFolder = folder;
    // The folder text ends with "/" by convention, so the name is simply appended.
    m_logFilePath = folder + QStringLiteral("wem_main.log");
    if (!folder.isEmpty())
        QDir().mkpath(folder);
}

QString ClassLogger::logFolder() const
{
    return m_logFolder;
}

QString ClassLogger::logFilePath() const
{
    return m_logFilePath;
}

void ClassLogger::addSender(const QString &key, int type)
{
    QMutexLocker lock(&m_mutex);
    m_filter[key].append(type);
}

QMap<QString, QList<int>> ClassLogger::filter() const
{
    QMutexLocker lock(&m_mutex);
    return m_filter;
}

void ClassLogger::writeLine(const QString &text)
{
    QMutexLocker lock(&m_mutex);
    if (m_logFolder.isEmpty())
        return;
    QFile file(m_logFilePath);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Text))
        return;
    file.write(toCp1251(text));
    file.close();
}

void ClassLogger::toLog(QString message, QDateTime dt, MessageType mType, QString senderName)
{
    bool wanted = false;
    QMutexLocker lock(&m_mutex);
    for (auto it = m_filter.constBegin(); it != m_filter.constEnd(); ++it) {
        if (senderName.contains(it.key(), Qt::CaseInsensitive) && it.value().contains(int(mType))) {
            wanted = true;
            break;
        }
    }
    lock.unlock();
    if (!wanted)
        return;

    QString entry = dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + QStringLiteral(": \n");
    if (!senderName.isEmpty())
        entry += QStringLiteral("<< ") + senderName + QStringLiteral(" >>\n");
    entry += message + QStringLiteral("\n\n");

    emit saveToLog(entry);
    writeLine(entry);
}

ClassLogger *classLogger()
{
    return programLogger;
}

void initClassLogger(QString logFolder)
{
    delete programLogger;
    programLogger = new ClassLogger;
    programLogger->setLogFolder(logFolder);
    loadLoggerFilter();
}

void loadLoggerFilter()
{
    if (!programLogger)
        return;
    const std::unique_ptr<QSettings> ini = settingsfile::open(QStringLiteral("logger.ini"), WEM_SENDER);
    if (!ini)
        return;
    const QStringList sections = ini->childGroups();
    // A file that cannot be read or parsed enables nothing rather than half a filter.
    if (ini->status() != QSettings::NoError)
        return;
    for (const QString &section : sections) {
        QList<int> types;
        if (section == QLatin1String("INFO"))
            types = {InfoMessage};
        else if (section == QLatin1String("WARN"))
            types = {WarningMessage};
        else if (section == QLatin1String("ERR"))
            types = {ErrorMessage};
        else if (section == QLatin1String("ALL"))
            types = {InfoMessage, WarningMessage, ErrorMessage};
        else
            continue;
        ini->beginGroup(section);
        const QStringList keys = ini->childKeys();
        ini->endGroup();
        for (const QString &key : keys)
            for (int type : types)
                programLogger->addSender(key, type);
    }
}

void logInfo(QString message, QString sender)
{
    logMessage(message, InfoMessage, sender);
}

void logWarning(QString message, QString sender)
{
    logMessage(message, WarningMessage, sender);
}

void logError(QString message, QString sender)
{
    logMessage(message, ErrorMessage, sender);
}

void logMessage(QString message, int type, QString sender)
{
    if (!programLogger)
        return;
    programLogger->toLog(message, WemClock::now(), static_cast<MessageType>(type), sender);
}
