#pragma once

#include <QDateTime>
#include <QString>

// Texts and log lines that the database providers share.
namespace DbFaults {

// Fault text of a database that could not be attached.
QString connectionFailed();
// "<title>\nОшибка выполнения запроса.\n <detail>": the driver's text in the log, an
// empty detail in the fault text.
QString queryFailed(const QString &title, const QString &detail);
// "<title> не отвечает. <reason>": a database that gave no answer in time, the reason
// naming its server (FbAttacher::noAnswerText).
QString notAnswered(const QString &title, const QString &reason);
// The same for the users' database, as the login and the users page say it.
QString usersNotAnswered(const QString &reason);
// "<title> не открыта: <path>\n<reason>": a database that the server or the engine refused
// to attach (its file missing, damaged or refused for its rights), with the engine's reason.
QString notOpened(const QString &title, const QString &path, const QString &reason);
// The reason of a database whose server failed a request instead of answering it (the
// driver's own text goes to the log).
QString requestFailed(const QString &server);
// "<title>\nБаза данных снова отвечает.": the log line that ends a fault of one that did not
// answer or could not be attached.
QString answersAgain(const QString &title);
// A message that did not reach the journal, with what identifies it, so that it can be
// found in the log.
void logLostMessage(const QString &sender, const QDateTime &time, const QString &rule, const QString &tag);

} // namespace DbFaults
