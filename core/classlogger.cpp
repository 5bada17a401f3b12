#include "core/classlogger.h"

#include "core/cp1251.h"
#include "core/settingsfile.h"
#include "core/standarderror.h"
#include "core/wemclock.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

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
    if (folder.isEmpty())
        return;
    // Every write opens the file anew and drops what it cannot write: a log that cannot be
    // written is said once here, where standard error reaches whoever starts the program.
    if (!QDir().mkpath(folder)) {
        // QDir keeps the system's reason to itself: asked once more, the system says it.
        errno = 0;
        ::mkdir(QFile::encodeName(QDir::cleanPath(folder)).constData(), 0777);
        StandardError::writeLine(QStringLiteral("Журнал %1 не ведётся: папка не создана: %2")
                                     .arg(m_logFilePath, StandardError::decode(std::strerror(errno))));
        return;
    }
    QFile file(m_logFilePath);
    const bool existed = file.exists();
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Text)) {
        StandardError::writeLine(
            QStringLiteral("Журнал %1 не ведётся: файл не открыт: %2").arg(m_logFilePath, file.errorString()));
        return;
    }
    // The file comes with the first entry, as it always has.
    if (!existed)
        file.remove();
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
    // The log's filter is this file: the log itself would drop what is said of it, so
    // standard error hears of a file that filters nothing.
    const QString path = QStringLiteral("logger.ini");
    QString refused;
    const std::unique_ptr<QSettings> ini = settingsfile::open(path, WEM_SENDER, &refused);
    if (!ini) {
        StandardError::writeLine(refused);
        return;
    }
    const QStringList sections = ini->childGroups();
    // A file that cannot be read or parsed enables nothing rather than half a filter.
    if (ini->status() != QSettings::NoError) {
        StandardError::writeLine(QStringLiteral("Файл настроек %1 не прочитан: %2")
                                     .arg(path, ini->status() == QSettings::AccessError
                                                    ? QStringLiteral("нет доступа")
                                                    : QStringLiteral("ошибка формата")));
        return;
    }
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
