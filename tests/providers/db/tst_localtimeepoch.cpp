// Local archive times to seconds since 1970 UTC, hour by hour, in a zone with summer time.

#include "tests/support/wemtest.h"

#include "providers/db/localtimeepoch.h"

#include <QDateTime>

#include <ctime>

class TstLocalTimeEpoch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A zone whose offset changes twice a year.
        qputenv("TZ", "Europe/Berlin");
        tzset();
        QCOMPARE(QDateTime(QDate(2026, 7, 1), QTime(12, 0)).offsetFromUtc(), 7200);
    }

    void convertsAsTheLocalClockReads_data()
    {
        QTest::addColumn<QDateTime>("local");
        QTest::newRow("winter") << QDateTime(QDate(2026, 1, 15), QTime(8, 30, 15, 250));
        QTest::newRow("summer") << QDateTime(QDate(2026, 7, 15), QTime(23, 59, 59, 999));
        QTest::newRow("hour before summer time") << QDateTime(QDate(2026, 3, 29), QTime(1, 59, 59));
        QTest::newRow("hour after summer time") << QDateTime(QDate(2026, 3, 29), QTime(3, 0, 1));
        QTest::newRow("hour after winter time") << QDateTime(QDate(2026, 10, 25), QTime(3, 0, 0));
        QTest::newRow("midnight") << QDateTime(QDate(2026, 12, 31), QTime(0, 0, 0));
        QTest::newRow("before 1970") << QDateTime(QDate(1969, 12, 31), QTime(23, 15, 0, 500));
    }
    void convertsAsTheLocalClockReads()
    {
        QFETCH(QDateTime, local);
        const double expected = local.toMSecsSinceEpoch() / 1000.0;
        LocalTimeEpoch epoch;
        QCOMPARE(epoch.seconds(local.date(), local.time()), expected);
        const qint64 wallMs = QDateTime(local.date(), local.time(), Qt::UTC).toMSecsSinceEpoch();
        LocalTimeEpoch fresh;
        QCOMPARE(fresh.secondsOfLocal(wallMs), expected);
    }

    void oneConverterFollowsTheOffsetAcrossTheChange()
    {
        // A day of archive rows every 20 minutes across the change to summer time.
        LocalTimeEpoch epoch;
        QDateTime local(QDate(2026, 3, 28), QTime(12, 0));
        for (int i = 0; i < 72; ++i, local = local.addSecs(20 * 60)) {
            if (local.date() == QDate(2026, 3, 29) && local.time().hour() == 2)
                continue; // this hour does not exist on the clock
            QCOMPARE(epoch.seconds(local.date(), local.time()), local.toMSecsSinceEpoch() / 1000.0);
        }
    }
};

WEM_TEST_MAIN(TstLocalTimeEpoch)
#include "tst_localtimeepoch.moc"
