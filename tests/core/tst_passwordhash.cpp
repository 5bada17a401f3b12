/*
 * Exercises password storage through the public functions: a password is hashed, the stored string
 * is recognised as a hash or taken as plain text, and a given password is checked against it. A
 * stored hash is text split by dollar signs into mark, iteration count, Base64 salt and Base64
 * key, so a check reads from the string what it needs to derive the key again. The iteration count
 * is a setting shared by all the tests, so a test that changes it sets it again before going on.
 * Table functions ending in _data feed the test of the same name, row by row.
 */
#include "core/passwordhash.h"

#include "tests/support/wemtest.h"

#include <QPasswordDigestor>
#include <QThread>
#include <QtTest>

class TestPasswordHash : public QObject
{
    Q_OBJECT

private slots:
    void knownVector();
    void hashThenCheck_data();
    void hashThenCheck();
    void saltDiffers();
    void plainValues_data();
    void plainValues();
    void damagedHashes_data();
    void damagedHashes();
    void keepsItsOwnIterations();
    void fitsTheColumn();
    void hashesOfTheEventLoopsThreadAreCounted_data();
    void hashesOfTheEventLoopsThreadAreCounted();
};

void TestPasswordHash::knownVector()
{
    // The published PBKDF2-HMAC-SHA256 vector: a hash written by hand with it must check.
    const QByteArray key = QByteArray::fromHex("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    // One iteration, the salt "salt" as c2FsdA== and the 32-byte key in Base64. Building the
    // string by hand ties the stored format to the standard, where a round trip through hash()
    // would pass with any derivation that agrees with itself.
    const QString stored = QStringLiteral("$pbkdf2-sha256$1$%1$%2")
                               .arg(QString::fromLatin1(QByteArray("salt").toBase64()),
                                    QString::fromLatin1(key.toBase64()));
    QVERIFY(PasswordHash::isHashed(stored));
    QCOMPARE(PasswordHash::check(QStringLiteral("password"), stored), PasswordHash::Result::Match);
    QCOMPARE(PasswordHash::check(QStringLiteral("Password"), stored), PasswordHash::Result::Mismatch);
}

void TestPasswordHash::hashThenCheck_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("given");
    QTest::addColumn<bool>("match");
    QTest::newRow("same") << "secret" << "secret" << true;
    QTest::newRow("case differs") << "secret" << "Secret" << false;
    QTest::newRow("trailing space") << "secret" << "secret " << false;
    QTest::newRow("cyrillic") << QString::fromUtf8("пароль") << QString::fromUtf8("пароль") << true;
    QTest::newRow("cyrillic case") << QString::fromUtf8("пароль") << QString::fromUtf8("Пароль") << false;
    // An empty password is hashed like another one and gives Match, not the MatchPlain of an empty
    // plain value.
    QTest::newRow("empty hashed") << "" << "" << true;
    QTest::newRow("empty vs text") << "" << "x" << false;
    // The separator inside a password must not disturb how the stored string is split.
    QTest::newRow("dollar signs") << "$a$b$" << "$a$b$" << true;
}

void TestPasswordHash::hashThenCheck()
{
    QFETCH(QString, password);
    QFETCH(QString, given);
    QFETCH(bool, match);
    const QString stored = PasswordHash::hash(password);
    QVERIFY(PasswordHash::isHashed(stored));
    // The password must not be readable in the stored string. An empty one is exempt because every
    // string contains it, and so is one that starts with the separator.
    QVERIFY(!stored.contains(password) || password.isEmpty() || password.startsWith('$'));
    QCOMPARE(PasswordHash::check(given, stored),
             match ? PasswordHash::Result::Match : PasswordHash::Result::Mismatch);
}

void TestPasswordHash::saltDiffers()
{
    const QString a = PasswordHash::hash(QStringLiteral("same"));
    const QString b = PasswordHash::hash(QStringLiteral("same"));
    // The salt is drawn anew for each hash, so equal passwords can't be recognised by equal
    // strings. Both still match, because the check takes the salt from the string.
    QVERIFY(a != b);
    QCOMPARE(PasswordHash::check(QStringLiteral("same"), a), PasswordHash::Result::Match);
    QCOMPARE(PasswordHash::check(QStringLiteral("same"), b), PasswordHash::Result::Match);
}

void TestPasswordHash::plainValues_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("given");
    QTest::addColumn<int>("result");
    // The results travel through the table as int, and the test casts back the same way before
    // comparing.
    const int plain = int(PasswordHash::Result::MatchPlain);
    const int no = int(PasswordHash::Result::Mismatch);
    QTest::newRow("equal") << "1234" << "1234" << plain;
    QTest::newRow("case") << "abc" << "ABC" << no;
    // An empty stored value counts as plain text: it matches an empty password and refuses "x".
    QTest::newRow("empty matches empty") << "" << "" << plain;
    QTest::newRow("empty entry, text given") << "" << "x" << no;
    QTest::newRow("text entry, empty given") << "x" << "" << no;
    QTest::newRow("prefix") << "abcd" << "abc" << no;
    QTest::newRow("cyrillic") << QString::fromUtf8("Иванов") << QString::fromUtf8("Иванов") << plain;
}

void TestPasswordHash::plainValues()
{
    QFETCH(QString, stored);
    QFETCH(QString, given);
    QFETCH(int, result);
    // A value not recognised as a hash is compared as text, and MatchPlain lets the caller tell
    // that from the Match of a hash.
    QVERIFY(!PasswordHash::isHashed(stored));
    QCOMPARE(int(PasswordHash::check(given, stored)), result);
}

void TestPasswordHash::damagedHashes_data()
{
    const QString good = PasswordHash::hash(QStringLiteral("pw"));
    // The string starts with the separator, so part 0 is empty, 1 is the mark, 2 the count, 3 the
    // salt and 4 the key. Each row below spoils one thing and keeps the rest good.
    const QStringList parts = good.split('$');
    QTest::addColumn<QString>("stored");
    QTest::newRow("no key") << QStringLiteral("$pbkdf2-sha256$1000$%1$").arg(parts.at(3));
    // AAAA decodes to 3 bytes, where the key has 32.
    QTest::newRow("short key") << QStringLiteral("$pbkdf2-sha256$1000$%1$AAAA").arg(parts.at(3));
    QTest::newRow("zero iterations") << QStringLiteral("$pbkdf2-sha256$0$%1$%2").arg(parts.at(3), parts.at(4));
    // This count still fits an int, so it has to be refused by a limit and not by a failed
    // conversion. Otherwise one check would derive for a very long time.
    QTest::newRow("huge iterations") << QStringLiteral("$pbkdf2-sha256$2000000000$%1$%2").arg(parts.at(3), parts.at(4));
    QTest::newRow("letters for iterations") << QStringLiteral("$pbkdf2-sha256$x$%1$%2").arg(parts.at(3), parts.at(4));
    QTest::newRow("extra part") << good + QStringLiteral("$x");
    QTest::newRow("mark only") << QStringLiteral("$pbkdf2-sha256$");
}

void TestPasswordHash::damagedHashes()
{
    QFETCH(QString, stored);
    QVERIFY(!PasswordHash::isHashed(stored));
    // Neither a match nor a plain match: a broken hash must not turn into a password.
    QCOMPARE(PasswordHash::check(QStringLiteral("pw"), stored), PasswordHash::Result::Mismatch);
    // Giving the damaged string as its own password catches a fall back to plain comparison, where
    // the two would be equal.
    QCOMPARE(PasswordHash::check(stored, stored), PasswordHash::Result::Mismatch);
}

void TestPasswordHash::keepsItsOwnIterations()
{
    const int before = PasswordHash::iterations();
    PasswordHash::setIterations(7);
    const QString weak = PasswordHash::hash(QStringLiteral("pw"));
    // The setting goes back before the check, so the match below proves that the 7 was read from
    // the string.
    PasswordHash::setIterations(before);
    QVERIFY(weak.startsWith(QStringLiteral("$pbkdf2-sha256$7$")));
    QCOMPARE(PasswordHash::check(QStringLiteral("pw"), weak), PasswordHash::Result::Match);
    QCOMPARE(PasswordHash::defaultIterations, 100000);
}

void TestPasswordHash::fitsTheColumn()
{
    // The count is written out in the string, 100000 taking six characters where 1000 takes four,
    // so the length has to be measured at the default. The 200 letters show that a long password
    // doesn't lengthen the result.
    PasswordHash::setIterations(PasswordHash::defaultIterations);
    const QString stored = PasswordHash::hash(QString(200, QChar(0x0416)));
    PasswordHash::setIterations(1000);
    QVERIFY(stored.size() <= PasswordHash::maxHashLength);
    QCOMPARE(PasswordHash::check(QString(200, QChar(0x0416)), stored), PasswordHash::Result::Match);
}

void TestPasswordHash::hashesOfTheEventLoopsThreadAreCounted_data()
{
    QTest::addColumn<QString>("work"); // "hash", or "check" against stored
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("onWorker");
    QTest::addColumn<int>("counted");
    const QString hashed = PasswordHash::hash(QStringLiteral("Зерно"));
    QTest::newRow("new hash") << "hash" << QString() << false << 1;
    QTest::newRow("hashed, right") << "check" << hashed << false << 1;
    QTest::newRow("hashed, wrong") << "check" << PasswordHash::hash(QStringLiteral("Овёс")) << false << 1;
    // Nothing to derive: compared as it stands, or refused unread.
    QTest::newRow("plain") << "check" << "Зерно" << false << 0;
    QTest::newRow("damaged hash") << "check" << "$pbkdf2-sha256$1000$x$y" << false << 0;
    QTest::newRow("new hash, on a worker") << "hash" << QString() << true << 0;
    QTest::newRow("hashed, on a worker") << "check" << hashed << true << 0;
}

void TestPasswordHash::hashesOfTheEventLoopsThreadAreCounted()
{
    QFETCH(QString, work);
    QFETCH(QString, stored);
    QFETCH(bool, onWorker);
    QFETCH(int, counted);
    // The strings are captured by value, so the worker thread runs on its own copies.
    const auto run = [work, stored] {
        if (work == QLatin1String("hash"))
            PasswordHash::hash(QStringLiteral("Зерно"));
        else
            PasswordHash::check(QStringLiteral("Зерно"), stored);
    };
    // The counter is compared as a difference, because the table function has already hashed on
    // this thread.
    const int before = PasswordHash::eventLoopHashes();
    if (onWorker) {
        QThread *worker = QThread::create(run);
        worker->start();
        // The worker must have ended before the counter is read and the thread object deleted.
        QVERIFY(worker->wait(30000));
        delete worker;
    } else {
        run();
    }
    QCOMPARE(PasswordHash::eventLoopHashes() - before, counted);
}

WEM_TEST_MAIN(TestPasswordHash)
#include "tst_passwordhash.moc"
