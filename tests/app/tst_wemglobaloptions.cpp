/*
 * Checks how a global option is found by name or by index: the project name comes from a
 * registered options object, the date and time from a clock the test steps by hand. The options
 * object is reached through one static pointer for the whole process, so cleanup() sets it back to
 * null between tests. A test that needs a project name registers its own object first and then
 * gives it a root.
 */
#include "tests/support/wemtest.h"

#include "app/wemglobaloptions.h"
#include "core/wemclock.h"

class TestWemGlobalOptions : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this after a test that failed halfway too, so a stack object registered there
    // is not left behind for the next one.
    void cleanup()
    {
        WemGlobalOptions::setInstance(nullptr);
    }

    void registerStartsEmpty()
    {
        QCOMPARE(WemGlobalOptions::instance(), nullptr);
        WemGlobalOptions options;
        QVERIFY(options.projectRoot.isNull());
    }

    // The match is exact: letter case counts and a leading space is not trimmed. -1 means no such
    // option.
    void optionIndex_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::newRow("ProjectName") << "ProjectName" << 0;
        QTest::newRow("DateTime") << "DateTime" << 1;
        QTest::newRow("Time") << "Time" << 2;
        QTest::newRow("lower case") << "projectname" << -1;
        QTest::newRow("upper case") << "TIME" << -1;
        QTest::newRow("spaces") << " Time" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("unknown") << "Date" << -1;
    }
    void optionIndex()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        QCOMPARE(WemGlobalOptions::optionIndex(name), index);
    }

    // The placeholder is a real string, not an invalid variant, so the type is checked as well as
    // the text.
    void projectNameWithoutRegisteredOptions()
    {
        const QVariant v = WemGlobalOptions::value("ProjectName");
        QCOMPARE(v.type(), QVariant::String);
        QCOMPARE(v.toString(), QString("???"));
    }

    void unknownNamesGiveZero_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("lower case") << "projectname";
        QTest::newRow("unknown") << "Nothing";
        QTest::newRow("empty") << "";
    }
    void unknownNamesGiveZero()
    {
        QFETCH(QString, name);
        const QVariant v = WemGlobalOptions::value(name);
        QCOMPARE(v.type(), QVariant::Int);
        QCOMPARE(v.toInt(), 0);
        // 7 lies past the last index, 2, and -1 is what optionIndex() gives for an unknown name;
        // both end in the same integer 0.
        QCOMPARE(WemGlobalOptions::optionValue(7).toInt(), 0);
        QCOMPARE(WemGlobalOptions::optionValue(-1).type(), QVariant::Int);
    }

    void projectNameFromRegisteredRoot()
    {
        WemGlobalOptions options;
        WemGlobalOptions::setInstance(&options);
        QCOMPARE(WemGlobalOptions::instance(), &options);
        // Registered but without a root: still the placeholder.
        QCOMPARE(WemGlobalOptions::value("ProjectName").toString(), QString("???"));

        QObject root;
        root.setObjectName("Элеватор 1");
        options.projectRoot = &root;
        QCOMPARE(WemGlobalOptions::value("ProjectName").toString(), QString("Элеватор 1"));
        // The name is read from the root at each call: renaming the object shows at once, without
        // registering again.
        root.setObjectName("Second");
        QCOMPARE(WemGlobalOptions::value("ProjectName").toString(), QString("Second"));
    }

    void destroyedRootOrOptionsAreForgotten()
    {
        auto *options = new WemGlobalOptions;
        WemGlobalOptions::setInstance(options);
        {
            // The inner block destroys the root while the options still refer to it; the next
            // lookup must fall back to the placeholder.
            QObject root;
            root.setObjectName("Gone");
            options->projectRoot = &root;
            QCOMPARE(WemGlobalOptions::value("ProjectName").toString(), QString("Gone"));
        }
        QCOMPARE(WemGlobalOptions::value("ProjectName").toString(), QString("???"));
        delete options;
        QCOMPARE(WemGlobalOptions::instance(), nullptr);
        QCOMPARE(WemGlobalOptions::value("ProjectName").toString(), QString("???"));
    }

    void dateTimeAndTimeFollowTheClock()
    {
        WemClock::useTestClock(QDateTime(QDate(2026, 3, 5), QTime(10, 20, 30)));
        QVariant dt = WemGlobalOptions::value("DateTime");
        QCOMPARE(dt.type(), QVariant::DateTime);
        QCOMPARE(dt.toDateTime(), QDateTime(QDate(2026, 3, 5), QTime(10, 20, 30)));
        QVariant t = WemGlobalOptions::value("Time");
        QCOMPARE(t.type(), QVariant::Time);
        QCOMPARE(t.toTime(), QTime(10, 20, 30));

        // 61 seconds move both minute and second: 10:20:30 becomes 10:21:31.
        WemClock::advance(61 * 1000);
        QCOMPARE(WemGlobalOptions::value("DateTime").toDateTime(), QDateTime(QDate(2026, 3, 5), QTime(10, 21, 31)));
        QCOMPARE(WemGlobalOptions::value("Time").toTime(), QTime(10, 21, 31));
        QCOMPARE(WemGlobalOptions::optionValue(2).toTime(), QTime(10, 21, 31));
    }
};

WEM_TEST_MAIN(TestWemGlobalOptions)
#include "tst_wemglobaloptions.moc"
