// The demo plant's tag archive: the table and tag list it makes, the day of history it
// fills (and only the missing part when it starts again), the rows it appends, and that
// the station's provider reads them as trends.

#include "tests/support/fbtestdb.h"
#include "tests/support/wemtest.h"

#include "providers/db/dpibppdb.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"
#include "tools/demoplant/demoarchive.h"

namespace {

// A fixed moment instead of the current time keeps the row counts and the time ranges below the
// same on every run.
const QDateTime archiveNow(QDate(2026, 5, 6), QTime(12, 0));
const QStringList archiveTags = DemoArchive::archivedTags({"Priem.MCHB_N1"}, {"Priem.MDTA_T1"});

// The query must give one integer in its first column. The result stays -1 when no row or a null
// comes back, so a failed count cannot pass for an empty table.
int countRows(FbTestDb &db, const QString &sql)
{
    IBPP::Database handle = db.database();
    handle.connect();
    int count = -1;
    {
        // The block ends the life of the statement and the transaction before the handle is
        // disconnected.
        IBPP::Transaction tr(handle, IBPP::AccessMode::Read);
        tr.start();
        IBPP::Statement st(handle, tr);
        st.prepare(sql);
        st.execute();
        qint64 value = -1;
        if (st.fetch() && st.get(1, value))
            count = int(value);
        tr.commit();
    }
    handle.disconnect();
    return count;
}

} // namespace

class TestDemoArchive : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { WEM_FB_INIT_TEST_CASE(); }

    void theArchiveHoldsADayAndGrows()
    {
        FbTestDb db({FbTestDb::tagArchiveSchema()}, "tags.fdb");
        QVERIFY2(db.isValid(), qPrintable(db.errorText()));
        QCOMPARE(archiveTags, (QStringList{"Priem.MCHB_N1_Sost", "Priem.MCHB_N1_Plata", "Priem.MDTA_T1_Sost",
                                           "Priem.MDTA_T1_Value"}));
        // Values are given for two of the four archived tags, so the archive also has to cope with
        // tags that have none.
        const QHash<QString, int> values{{"Priem.MDTA_T1_Value", 600}, {"Priem.MCHB_N1_Sost", 1}};
        {
            DemoArchive archive(db.host(), db.path(), db.user(), db.password());
            QVERIFY2(archive.open(archiveTags, values, archiveNow), qPrintable(archive.errorText()));
            QCOMPARE(archive.historyRows(), 86400 / DemoArchive::historyStepSeconds);
            // The made-up history ends one step before archiveNow, and this call adds the row for
            // that moment itself: 8640 + 1 gives the 8641 rows counted below.
            QVERIFY(archive.append(values, archiveNow));
        }
        QCOMPARE(countRows(db, "SELECT COUNT(*) FROM TAGLIST WHERE IDARC = 1"), 4);
        QCOMPARE(countRows(db, "SELECT COUNT(*) FROM ARC_DEMO"), 8641);
        {
            // Started again a minute later: only the minute is made up.
            DemoArchive archive(db.host(), db.path(), db.user(), db.password());
            QVERIFY2(archive.open(archiveTags, values, archiveNow.addSecs(60)), qPrintable(archive.errorText()));
            // Rows are 10 seconds apart and the last one is at 12:00:00. The gap up to 12:01:00
            // takes 12:00:10 to 12:00:50, five rows, and the row of the new moment is left to
            // append().
            QCOMPARE(archive.historyRows(), 5);
        }
        QCOMPARE(countRows(db, "SELECT COUNT(*) FROM TAGLIST"), 4);

        // The station reads it as any archive.
        QVERIFY(FbTestDb::writeStationLogin());
        DpIBPPDB provider;
        provider.setHost(db.host());
        provider.setDbMessages(db.path());
        provider.setDbTags(db.path());
        provider.open();
        // Opening finishes later, so the test waits. The wait also ends when the provider goes
        // offline, so a failure shows at the next check without using up the time limit.
        QVERIFY(wemtest::waitUntil([&] { return provider.isOpen() || !provider.isOnline(); }));
        QVERIFY(provider.isOpen());
        QVector<TagHistoryPoint> points;
        QVERIFY(provider.getTagHistory("Priem.MDTA_T1_Value", archiveNow.addSecs(-1200), archiveNow, points));
        // 1200 seconds at 10 seconds a row are 120 intervals, and with both ends included 121
        // points.
        QCOMPARE(points.size(), 121);
        // The last point is the appended row, which holds the given value exactly. The made-up
        // ones before it may differ by up to a tenth, so they lie between 540 and 660.
        QCOMPARE(points.last().y(), 600.0);
        for (const TagHistoryPoint &point : points)
            QVERIFY(qAbs(point.y() - 600) <= 600 * 0.1);
        QVERIFY(provider.getTagHistory("Priem.MCHB_N1_Sost", archiveNow.addDays(-1), archiveNow, points));
        bool ran = false;
        bool stopped = false;
        for (const TagHistoryPoint &point : points) {
            ran = ran || point.y() == 1;
            stopped = stopped || point.y() == 0;
        }
        // Over the whole day the machine's state must have been both 1 and 0, since a history that
        // never changes would make a flat trend.
        QVERIFY(ran && stopped);
        provider.close();
    }
};

WEM_TEST_MAIN(TestDemoArchive)
#include "tst_demoarchive.moc"
