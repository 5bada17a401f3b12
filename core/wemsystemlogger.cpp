/*
 * Joins sender, time and message into one display text and emits it; the message type does not
 * affect the text.
 */
#include "core/wemsystemlogger.h"

WemSystemLogger::WemSystemLogger(QObject *parent)
    : QObject(parent)
{
}

void WemSystemLogger::toLog(QString message, QDateTime dt, MessageType mType, QString senderName)
{
    Q_UNUSED(mType)
    QString entry;
    if (!senderName.isEmpty())
        entry = senderName + QStringLiteral(": ");
    entry += dt.toString() + QStringLiteral(": \n    ") + message;
    emit saveToLog(entry);
}
