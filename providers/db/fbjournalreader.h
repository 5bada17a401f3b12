#pragma once

#include "providers/db/dbfaultepisode.h"
#include "providers/db/fb/database.h"
#include "providers/db/iwemmessagestore.h"

#include <QString>

#include <memory>

namespace IBPP {
class Statement;
}

// Reads the message journal over our Firebird layer for both message-database providers:
// on the GUI thread through a provider's own attachment (readRows), and on a worker over
// an attachment of the reader's own, made at its first read and kept for the next ones,
// so that the journal window refreshing every few seconds does not attach every time. A
// failed read drops the attachment and the next read attaches anew; the detach never
// runs on the GUI thread. A database that cannot be reached is logged as the fault
// begins and as it ends, not at every read meanwhile: the readers of one provider share
// that fault, so that a window opened again during one outage does not log it anew.
class FbJournalReader : public JournalReader
{
public:
    // usersAndPlaces: the rows carry user and place names, and the query filters by them;
    // otherwise both are left empty and those two filters ignored.
    // unreachable: the fault of the journal's database, shared by the provider's readers
    // (none: the reader's own).
    FbJournalReader(const QString &host, const QString &path, const QString &user, const QString &password,
                    const QString &charSet, bool usersAndPlaces, const QString &sender,
                    std::shared_ptr<DbFaultEpisode> unreachable = nullptr);
    ~FbJournalReader() override;

    bool read(const WemJournalQuery &query, QList<WemJournalRecord> &records) override;
    // The fault of the server under the read that waits, as a refusal's: logged once.
    void noAnswer(int waitedMs) override;

    // Reads the rows into records (emptied first) on a started transaction. Throws
    // IBPP::Exception on a driver failure.
    static void readRows(IBPP::Statement &statement, const WemJournalQuery &query, bool usersAndPlaces,
                         QList<WemJournalRecord> &records);

private:
    QString m_host;
    QString m_path;
    QString m_user;
    QString m_password;
    QString m_charSet;
    bool m_usersAndPlaces;
    QString m_sender;
    IBPP::Database m_database;
    std::shared_ptr<DbFaultEpisode> m_unreachable;
};
