// Tag history of DpIBPPDB: archived values of one tag from the tag-archive database,
// on the provider's own attachment (GUI thread) or on a reader's (a worker thread).

#include "providers/db/dpibppdb.h"

#include "core/classlogger.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/archivereader.h"
#include "providers/db/stationdblogin.h"

namespace {

const QString senderGetTagHistory = QStringLiteral("DpIBPPDB::getTagHistory");
const QString senderHistoryReader = QStringLiteral("DpIBPPDB::historyReader");

} // namespace

bool DpIBPPDB::getTagHistory(const QString &tagName, const QDateTime &from, const QDateTime &to,
                             QVector<TagHistoryPoint> &values)
{
    if (!guard(Db::Tags, senderGetTagHistory))
        return false;
    values.clear();
    return runQuery(
        Db::Tags, senderGetTagHistory, QueryOptions(),
        [&](IBPP::Statement &statement) {
            ArchiveReader::readArchivedTag(statement, tagName, from, to, values);
            return true;
        },
        [&] { values.clear(); });
}

std::shared_ptr<TagHistoryReader> DpIBPPDB::historyReader()
{
    // The reader attaches where the provider is attached now; it carries the login, as
    // the provider does, and hands it to nothing but the client library.
    if (!isConnected(Db::Tags))
        return nullptr;
    const StationDbLogin login = StationDbLogin::resolve(m_dbUserName, m_dbPassword);
    return std::make_shared<ArchiveReader>(m_host, tagsDb.path(), login.user, login.password, QStringLiteral("WIN1251"),
                                           ArchiveReader::Archives::All, senderHistoryReader, m_archiveUnreachable);
}
