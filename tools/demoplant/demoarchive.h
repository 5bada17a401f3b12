#pragma once

#include "providers/db/fb/database.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

// The demo's tag archive: the table ARC_DEMO of the tag-archive database, one row per
// moment with the time DT and one column per archived tag (T1, T2, ...), each tag listed
// in TAGLIST with its column number, as the plant's archiving service keeps them.
//
// open() makes what is missing and fills the time since the last row, at most a day,
// with a made-up history at historyStepSeconds: machines run in shifts, start, stop and
// now and then trip; sensors swing slowly around their values. append() stores the
// plant's current values while it runs.
class DemoArchive
{
public:
    static constexpr int historyStepSeconds = 10;
    static constexpr int historyDays = 1;

    // The database with the embedded engine (empty host) or on a server.
    DemoArchive(const QString &host, const QString &path, const QString &user = QString(),
                const QString &password = QString());
    ~DemoArchive();

    // tags: the archived tags; values: their values now (the end of the made-up history).
    bool open(const QStringList &tags, const QHash<QString, int> &values, const QDateTime &now);
    bool append(const QHash<QString, int> &values, const QDateTime &now);
    QString errorText() const { return m_error; }
    // Rows written by open's history.
    int historyRows() const { return m_historyRows; }

    // The plant's tags worth a trend: machines' "_Sost" and "_Plata", sensors' "_Sost"
    // and "_Value", from their tag bases.
    static QStringList archivedTags(const QStringList &machines, const QStringList &sensors);
    // The made-up value of a tag at a moment, ending in its value now.
    static int madeUpValue(const QString &tag, int index, int valueNow, qint64 secondsBeforeNow);

private:
    bool fail(const QString &what);

    IBPP::Database m_db;
    QStringList m_tags;
    QString m_error;
    int m_historyRows = 0;
};
