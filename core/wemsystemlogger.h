#pragma once

#include "core/classlogger.h"

#include <QDateTime>
#include <QObject>
#include <QString>

// The system log of the main window: entries are only formatted and passed on for
// display, never written to a file.
class WemSystemLogger : public QObject
{
    Q_OBJECT
public:
    explicit WemSystemLogger(QObject *parent = nullptr);

signals:
    void saveToLog(QString message);

public slots:
    void toLog(QString message, QDateTime dt, MessageType mType, QString senderName);
};
