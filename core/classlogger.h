#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>

// Kind of a log entry; the numbers are what "logger.ini" and the callers rely on.
enum MessageType : int {
    InfoMessage = 0,
    WarningMessage = 1,
    ErrorMessage = 2
};

// The text callers give as sender: the full signature of the logging function, so that
// filter keys may name a class or a single function.
#define WEM_SENDER QString::fromLatin1(Q_FUNC_INFO)

// The application log "wem_main.log". Which entries reach it is decided by the filter
// read from "logger.ini": a key enables the listed message types for every sender whose
// text contains the key.
class ClassLogger : public QObject
{
    Q_OBJECT
public:
    explicit ClassLogger(QObject *parent = nullptr);

    void setLogFolder(const QString &folder);
    QString logFolder() const;
    QString logFilePath() const;

    void addSender(const QString &key, int type);
    QMap<QString, QList<int>> filter() const;

    void writeLine(const QString &text);

signals:
    void saveToLog(QString message);

public slots:
    void toLog(QString message, QDateTime dt, MessageType mType, QString senderName);

private:
    // Protocol threads log too: the filter and the file are shared with them.
    mutable QMutex m_mutex;
    QMap<QString, QList<int>> m_filter;
    QString m_logFolder;
    QString m_logFilePath;
};

// The program-wide logger; null until initClassLogger has run.
ClassLogger *classLogger();

void initClassLogger(QString logFolder);
void loadLoggerFilter();

void logInfo(QString message, QString sender);
void logWarning(QString message, QString sender);
void logError(QString message, QString sender);
void logMessage(QString message, int type, QString sender);
