#pragma once

#include "providers/db/dbfaultepisode.h"
#include "providers/db/fb/database.h"
#include "providers/db/iwemtaghistory.h"

#include <QString>

#include <memory>

namespace IBPP {
class Statement;
}

// Reads the tag archive (TAGLIST, ARCLIST and the archive tables) on a worker thread,
// over an attachment of its own: made at its first read and kept for the next ones, so
// that a trend refreshing every second does not attach every second. A failed read drops
// the attachment and the next read attaches anew. Both message-database providers hand
// it out, whatever they read with on the GUI thread. A detach never runs on the GUI
// thread either. A database that cannot be reached is logged as the fault begins and as
// it ends, not at every read meanwhile: the readers of one provider share that fault, so
// that a trend window opened again during one outage does not log it anew.
class ArchiveReader : public TagHistoryReader
{
public:
    enum class Archives {
        // Every archive TAGLIST lists the tag in, merged in time order.
        All,
        // Only the archive of the first TAGLIST row.
        First,
    };

    // unreachable: the fault of the archive's database, shared by the provider's readers
    // (none: the reader's own).
    ArchiveReader(const QString &host, const QString &path, const QString &user, const QString &password,
                  const QString &charSet, Archives archives, const QString &sender,
                  std::shared_ptr<DbFaultEpisode> unreachable = nullptr);
    // Lets the attachment go on a worker when the reader goes on the GUI thread.
    ~ArchiveReader() override;

    bool read(const QString &tagName, const QDateTime &from, const QDateTime &to,
              QVector<TagHistoryPoint> &values) override;
    // The fault of the server under the read that waits, as a refusal's: logged once.
    void noAnswer(int waitedMs) override;

    // Reads the tag's rows into values (emptied first), in time order, on a started
    // transaction; an empty value carries the last one on, as the trend draws it. Throws
    // IBPP::Exception on a driver failure or when TAGLIST names an archive column that
    // cannot be used.
    static void readArchivedTag(IBPP::Statement &statement, const QString &tagName, const QDateTime &from,
                                const QDateTime &to, QVector<TagHistoryPoint> &values,
                                Archives archives = Archives::All);

private:
    QString m_host;
    QString m_path;
    QString m_user;
    QString m_password;
    QString m_charSet;
    Archives m_archives;
    QString m_sender;
    IBPP::Database m_database;
    std::shared_ptr<DbFaultEpisode> m_unreachable;
};
