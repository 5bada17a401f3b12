/*
 * Tests how WemGlobal registers named variables and finds them again, either by a plain name
 * search or through value(), which also takes a QPointer the caller keeps as a cache. Apart from
 * the singleton check, the tests build a local WemGlobal, so what one adds cannot show up in
 * another. The tests delete the variables they add, and several rely on that deletion to see the
 * lookup move on to another entry. Using one name for two variables with different values shows
 * which of them a lookup reached.
 */
#include "tests/support/wemtest.h"

#include "core/wemglobal.h"

class TestWemGlobal : public QObject
{
    Q_OBJECT
private:
    // Stores the name as objectName, which is what the lookups match. The new variable has no
    // parent, so the caller must delete it or hand it to a scoped pointer.
    static WemGlobalVar *makeVar(const QString &name, const QVariant &value)
    {
        auto *variable = new WemGlobalVar;
        variable->setObjectName(name);
        variable->value = value;
        return variable;
    }

private slots:
    void instanceIsOneObjectWithTime()
    {
        WemGlobal *global = WemGlobal::instance();
        QVERIFY(global);
        QCOMPARE(WemGlobal::instance(), global);
        QVERIFY(global->findVar(QStringLiteral("Time")));
    }

    // A new WemGlobal already has this variable, but its value is an invalid QVariant, so finding
    // a variable does not mean that it holds something.
    void timeIsBuiltInAndInvalidUntilSet()
    {
        WemGlobal global;
        const QPointer<WemGlobalVar> time = global.findVar(QStringLiteral("Time"));
        QVERIFY(time);
        QCOMPARE(time->objectName(), QStringLiteral("Time"));
        QVERIFY(!time->value.isValid());
        QPointer<WemGlobalVar> cache;
        QVERIFY(!global.value(QStringLiteral("Time"), cache).isValid());
        // The cache was filled by the read above, so the next read must pick up this change
        // through it: the cache holds the variable, not a copy of its value.
        time->value = QTime(12, 30);
        QCOMPARE(global.value(QStringLiteral("Time"), cache), QVariant(QTime(12, 30)));
    }

    void findVarMatchesTheExactName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("found");
        QTest::newRow("exact") << "Time" << true;
        QTest::newRow("lower case") << "time" << false;
        QTest::newRow("with a blank") << "Time " << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("unknown") << "Date" << false;
    }
    void findVarMatchesTheExactName()
    {
        QFETCH(QString, name);
        QFETCH(bool, found);
        WemGlobal global;
        QCOMPARE(!global.findVar(name).isNull(), found);
    }

    // Both additions succeed and each emits varListChanged; a search by the shared name then
    // returns the one added first.
    void addVarAppendsWithoutDuplicateCheck()
    {
        WemGlobal global;
        QSignalSpy changed(&global, &WemGlobal::varListChanged);
        // Declared after global, so the scoped variables are destroyed before the object they were
        // added to.
        QScopedPointer<WemGlobalVar> first(makeVar(QStringLiteral("Speed"), 1));
        QScopedPointer<WemGlobalVar> second(makeVar(QStringLiteral("Speed"), 2));
        QVERIFY(global.addVar(first.data()));
        QVERIFY(global.addVar(second.data()));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(global.findVar(QStringLiteral("Speed")).data(), first.data());
    }

    void destroyedVariableIsNoLongerFound()
    {
        WemGlobal global;
        // A raw pointer, because the test itself deletes this variable halfway through.
        auto *first = makeVar(QStringLiteral("Speed"), 1);
        QScopedPointer<WemGlobalVar> second(makeVar(QStringLiteral("Speed"), 2));
        global.addVar(first);
        global.addVar(second.data());
        delete first;
        QCOMPARE(global.findVar(QStringLiteral("Speed")).data(), second.data());
        second.reset();
        QVERIFY(!global.findVar(QStringLiteral("Speed")));
    }

    void valueFillsAnEmptyCache()
    {
        WemGlobal global;
        QScopedPointer<WemGlobalVar> speed(makeVar(QStringLiteral("Speed"), 42));
        global.addVar(speed.data());
        QPointer<WemGlobalVar> cache;
        QCOMPARE(global.value(QStringLiteral("Speed"), cache), QVariant(42));
        QCOMPARE(cache.data(), speed.data());
    }

    // The cache starts at the second variable, while a search for the name would stop at the
    // first. Reading 2 instead of 1 therefore proves that a living cache entry with the right name
    // is used as it is.
    void valueReadsTheCachedVariableWithoutSearching()
    {
        WemGlobal global;
        QScopedPointer<WemGlobalVar> first(makeVar(QStringLiteral("Speed"), 1));
        QScopedPointer<WemGlobalVar> second(makeVar(QStringLiteral("Speed"), 2));
        global.addVar(first.data());
        global.addVar(second.data());
        QPointer<WemGlobalVar> cache(second.data());
        QCOMPARE(global.value(QStringLiteral("Speed"), cache), QVariant(2));
        QCOMPARE(cache.data(), second.data());
    }

    void valueRefreshesACacheOfAnotherName()
    {
        WemGlobal global;
        QScopedPointer<WemGlobalVar> speed(makeVar(QStringLiteral("Speed"), 42));
        QScopedPointer<WemGlobalVar> load(makeVar(QStringLiteral("Load"), 7));
        global.addVar(speed.data());
        global.addVar(load.data());
        QPointer<WemGlobalVar> cache;
        QCOMPARE(global.value(QStringLiteral("Speed"), cache), QVariant(42));
        QCOMPARE(global.value(QStringLiteral("Load"), cache), QVariant(7));
        QCOMPARE(cache.data(), load.data());
        // A failed lookup must also clear the cache, which still pointed to the Load variable from
        // the call before.
        QVERIFY(!global.value(QStringLiteral("Missing"), cache).isValid());
        QVERIFY(!cache);
    }

    void valueRefreshesACacheWhoseVariableWasDestroyed()
    {
        WemGlobal global;
        auto *old = makeVar(QStringLiteral("Speed"), 1);
        QScopedPointer<WemGlobalVar> replacement(makeVar(QStringLiteral("Speed"), 2));
        global.addVar(old);
        global.addVar(replacement.data());
        QPointer<WemGlobalVar> cache;
        QCOMPARE(global.value(QStringLiteral("Speed"), cache), QVariant(1));
        // Deleting the variable turns the QPointer null, so the next read has to search again and
        // moves from value 1 to the replacement's 2.
        delete old;
        QCOMPARE(global.value(QStringLiteral("Speed"), cache), QVariant(2));
        QCOMPARE(cache.data(), replacement.data());
        replacement.reset();
        QVERIFY(!global.value(QStringLiteral("Speed"), cache).isValid());
        QVERIFY(!cache);
    }
};

WEM_TEST_MAIN(TestWemGlobal)
#include "tst_wemglobal.moc"
