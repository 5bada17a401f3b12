#include "tests/support/classlogspy.h"
#include "tests/support/failinghash.h"
#include "tests/support/platformclick.h"
#include "tests/support/stallmeter.h"
#include "tests/support/wemtest.h"

#include "core/passwordcheck.h"
#include "core/passwordhash.h"
#include "core/wemclock.h"
#include "core/workerthreads.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <new>
#include <stdexcept>

namespace {

constexpr int peerTimeoutMs = 4000;

// A hash of the strength the program writes; the tests' own are weaker.
QString fullStrengthHash(const QString &password)
{
    const int before = PasswordHash::iterations();
    PasswordHash::setIterations(PasswordHash::defaultIterations);
    const QString hash = PasswordHash::hash(password);
    PasswordHash::setIterations(before);
    return hash;
}

// Runs `step` every few milliseconds of real time while the code under test waits, the
// event loop turning; stops when it goes.
class WhileWaiting
{
public:
    explicit WhileWaiting(std::function<void()> step)
    {
        QObject::connect(&m_timer, &QTimer::timeout, std::move(step));
        m_timer.start(2);
    }

private:
    QTimer m_timer;
};

// A peer that answers only once the test releases it. Copies share the release, so that a
// worker given up on still ends when the test releases its copy; the test's own releases
// it as it goes, so that a case that fails before its release leaves no worker waiting
// into the cases after it.
class HeldPeer
{
public:
    HeldPeer() = default;
    HeldPeer(const HeldPeer &other)
        : m_released(other.m_released)
        , m_asked(other.m_asked)
        , m_owner(false)
    {
    }
    HeldPeer &operator=(const HeldPeer &) = delete;
    ~HeldPeer()
    {
        if (m_owner)
            release();
    }

    void release() const { *m_released = true; }
    // Whether a worker has come to wait for the release.
    bool isAsked() const { return *m_asked; }
    void waitForRelease() const
    {
        *m_asked = true;
        while (!*m_released)
            QThread::msleep(1);
    }
    // A fetch that gives the stored text once released.
    PasswordCheck::Fetch fetch(const QString &stored) const
    {
        return [peer = *this, stored](QString &into) {
            peer.waitForRelease();
            into = stored;
            return true;
        };
    }

private:
    std::shared_ptr<std::atomic_bool> m_released = std::make_shared<std::atomic_bool>(false);
    std::shared_ptr<std::atomic_bool> m_asked = std::make_shared<std::atomic_bool>(false);
    bool m_owner = true;
};

} // namespace

class TestPasswordCheck : public QObject
{
    Q_OBJECT

    QString m_strongHash;
    int m_leftWorkMs = 0;

private slots:
    // What a case leaves running as it ends is a peer's late answer, or at most one
    // full-strength hash: the cleanup gives it the time of many such hashes here.
    void initTestCase()
    {
        QElapsedTimer hashing;
        hashing.start();
        m_strongHash = fullStrengthHash(QStringLiteral("Зерно-7"));
        m_leftWorkMs = int(qMax<qint64>(30000, 50 * hashing.elapsed()));
    }

    void cleanup() { QVERIFY(WorkerThreads::waitForAll(m_leftWorkMs)); }

    void aFullStrengthCheckNeverHoldsTheScreen_data()
    {
        QTest::addColumn<QString>("stored"); // "strong" for the full-strength hash
        QTest::addColumn<QString>("given");
        QTest::addColumn<int>("outcome");
        QTest::newRow("right password") << "strong" << "Зерно-7" << int(PasswordCheck::Outcome::Match);
        QTest::newRow("other case") << "strong" << "зерно-7" << int(PasswordCheck::Outcome::Mismatch);
        QTest::newRow("empty") << "strong" << "" << int(PasswordCheck::Outcome::Mismatch);
        QTest::newRow("plain, equal") << "Qwerty" << "Qwerty" << int(PasswordCheck::Outcome::Match);
        QTest::newRow("plain, other case") << "Qwerty" << "qwerty" << int(PasswordCheck::Outcome::Mismatch);
        QTest::newRow("damaged hash") << "$pbkdf2-sha256$100000$x$y" << "x" << int(PasswordCheck::Outcome::Mismatch);
    }
    void aFullStrengthCheckNeverHoldsTheScreen()
    {
        QFETCH(QString, stored);
        QFETCH(QString, given);
        QFETCH(int, outcome);
        if (stored == QLatin1String("strong"))
            stored = m_strongHash;
        const int hashesBefore = PasswordHash::eventLoopHashes();
        const PasswordCheck::Outcome answer = PasswordCheck::wait(given, stored);
        QCOMPARE(PasswordHash::eventLoopHashes() - hashesBefore, 0);
        QCOMPARE(int(answer), outcome);
    }

    void aPeerThatNeverAnswersIsGivenUpAfterItsTime_data()
    {
        QTest::addColumn<bool>("fetchHangs");
        QTest::addColumn<int>("outcome");
        // Nothing was checked: the check refuses.
        QTest::newRow("the fetch") << true << int(PasswordCheck::Outcome::Unchecked);
        // The check was made and stands; only the plain password's replacement waits.
        QTest::newRow("the upgrade") << false << int(PasswordCheck::Outcome::Match);
    }
    void aPeerThatNeverAnswersIsGivenUpAfterItsTime()
    {
        QFETCH(bool, fetchHangs);
        QFETCH(int, outcome);
        const HeldPeer peer;
        PasswordCheck::Fetch fetch = [peer, fetchHangs](QString &stored) {
            if (fetchHangs)
                peer.waitForRelease();
            stored = QStringLiteral("plain");
            return true;
        };
        PasswordCheck::Upgrade upgrade = [peer](const QString &) { peer.waitForRelease(); };
        // Just short of the time the peer has, the check still waits; past it, it gives up.
        // The clock runs once the peer is asked: before, it would count the time a loaded
        // machine takes to start the worker and bring it to the peer.
        qint64 waitedMs = 0;
        bool waitingAtTheLastMoment = false;
        const qint64 start = WemClock::elapsedMs();
        WhileWaiting clock([&] {
            if (!peer.isAsked())
                return;
            waitedMs = WemClock::elapsedMs() - start;
            if (waitedMs == peerTimeoutMs - 10)
                waitingAtTheLastMoment = true;
            WemClock::advance(10);
        });
        StallMeter meter;
        const PasswordCheck::Outcome answer =
            PasswordCheck::wait(QStringLiteral("plain"), std::move(fetch), std::move(upgrade), peerTimeoutMs);
        QVERIFY2(meter.longestMs() < StallMeter::silentPeerBoundMs, qPrintable(QString::number(meter.longestMs())));
        peer.release();
        QCOMPARE(int(answer), outcome);
        QVERIFY(waitingAtTheLastMoment);
        QVERIFY2(waitedMs >= peerTimeoutMs - 10 && waitedMs <= peerTimeoutMs + 20, qPrintable(QString::number(waitedMs)));
    }

    void theHashingItselfHasNoTimeLimit()
    {
        // A full-strength hash on a loaded machine may take longer than the peer's time
        // on a clock that runs fast: the check still comes. The clock runs once the fetch
        // has answered, while the hash is made: before, it would run out the time of a
        // worker that a loaded machine is slow to start.
        const auto fetched = std::make_shared<std::atomic_bool>(false);
        WhileWaiting clock([fetched] {
            if (*fetched)
                WemClock::advance(1000);
        });
        const PasswordCheck::Outcome answer = PasswordCheck::wait(
            QStringLiteral("Зерно-7"),
            [hash = m_strongHash, fetched](QString &stored) {
                stored = hash;
                *fetched = true;
                return true;
            },
            {}, peerTimeoutMs);
        QCOMPARE(int(answer), int(PasswordCheck::Outcome::Match));
    }

    void aUserNotFoundRefusesEvenAnEmptyPassword()
    {
        const PasswordCheck::Outcome answer = PasswordCheck::wait(
            QString(),
            [](QString &stored) {
                stored.clear();
                return false;
            },
            {}, peerTimeoutMs);
        QCOMPARE(int(answer), int(PasswordCheck::Outcome::Mismatch));
    }

    void onlyAMatchingPlainPasswordIsUpgradedOnTheWorker_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("upgraded");
        QTest::newRow("plain, equal") << "Пароль" << "Пароль" << true;
        QTest::newRow("plain, other") << "Пароль" << "пароль" << false;
        QTest::newRow("hash, equal") << PasswordHash::hash("Пароль") << "Пароль" << false;
    }
    void onlyAMatchingPlainPasswordIsUpgradedOnTheWorker()
    {
        QFETCH(QString, stored);
        QFETCH(QString, given);
        QFETCH(bool, upgraded);
        auto seen = std::make_shared<QStringList>();
        auto thread = std::make_shared<QThread *>(nullptr);
        PasswordCheck::wait(
            given,
            [stored](QString &out) {
                out = stored;
                return true;
            },
            [seen, thread](const QString &password) {
                *seen << password;
                *thread = QThread::currentThread();
            },
            peerTimeoutMs);
        // The answer comes after the upgrade has ended.
        QCOMPARE(*seen, upgraded ? QStringList{given} : QStringList());
        if (upgraded) {
            QVERIFY(*thread);
            QVERIFY(*thread != QThread::currentThread());
        }
    }

    void theWindowTakesNoInputWhileTheCheckRuns_data()
    {
        QTest::addColumn<bool>("enabledBefore");
        QTest::newRow("enabled") << true;
        QTest::newRow("already disabled") << false;
    }
    void theWindowTakesNoInputWhileTheCheckRuns()
    {
        QFETCH(bool, enabledBefore);
        QDialog dialog;
        auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
        dialog.setEnabled(enabledBefore);
        dialog.show();
        const HeldPeer peer;
        int samples = 0;
        int enabledSamples = 0;
        WhileWaiting sample([&] {
            ++samples;
            if (ok->isEnabled())
                ++enabledSamples;
            if (samples == 5)
                peer.release();
        });
        {
            const PasswordCheck::Busy busy(&dialog);
            PasswordCheck::wait(QStringLiteral("x"), peer.fetch(QStringLiteral("x")), {}, peerTimeoutMs);
        }
        QVERIFY(samples >= 5);
        QCOMPARE(enabledSamples, 0);
        QCOMPARE(ok->isEnabled(), enabledBefore);
    }

    // The check may run inside the refresh tick: a click on the screens behind the login
    // dialog that comes meanwhile is handled once the check has ended, not lost.
    void aClickDuringTheCheckIsHandledAfterIt()
    {
        wemtest::ScreenWithAButton operatorScreen;
        const HeldPeer peer;
        int samples = 0;
        WhileWaiting sample([&] {
            if (++samples == 1)
                operatorScreen.queueClick();
            // A few turns of the loop after the click.
            if (samples == 10)
                peer.release();
        });
        const PasswordCheck::Outcome outcome =
            PasswordCheck::wait(QStringLiteral("x"), peer.fetch(QStringLiteral("x")), {}, peerTimeoutMs);
        operatorScreen.waiting = false;
        QCOMPARE(int(outcome), int(PasswordCheck::Outcome::Match));
        QVERIFY(samples >= 10);
        QCOMPARE(operatorScreen.clicksWhileWaiting, 0);
        QCoreApplication::processEvents();
        QCOMPARE(operatorScreen.clicks, 1);
    }

    void theWindowMayGoWhileTheCheckRuns()
    {
        auto *dialog = new QDialog;
        WhileWaiting closeIt([&] { delete dialog; dialog = nullptr; });
        const PasswordCheck::Busy busy(dialog);
        QCOMPARE(int(PasswordCheck::wait(QStringLiteral("Зерно-7"), m_strongHash)), int(PasswordCheck::Outcome::Match));
        QVERIFY(!dialog);
    }

    void aNewPasswordIsHashedWithoutHoldingTheScreen()
    {
        const int before = PasswordHash::iterations();
        PasswordHash::setIterations(PasswordHash::defaultIterations);
        const int hashesBefore = PasswordHash::eventLoopHashes();
        const QString hash = PasswordCheck::hashOf(QStringLiteral("Новый"));
        const int hashes = PasswordHash::eventLoopHashes() - hashesBefore;
        PasswordHash::setIterations(before);
        QCOMPARE(hashes, 0);
        QVERIFY(hash.startsWith(QStringLiteral("$pbkdf2-sha256$%1$").arg(PasswordHash::defaultIterations)));
        QCOMPARE(PasswordHash::check(QStringLiteral("Новый"), hash), PasswordHash::Result::Match);
    }

    // A hashing that fails (memory ran out, say) answers all the same: no hash, the reason
    // in the log, the password nowhere in it.
    void aNewPasswordWhoseHashingFailsIsAnsweredWithoutAHash_data()
    {
        QTest::addColumn<bool>("memory");
        QTest::addColumn<QString>("reason");
        QTest::newRow("memory ran out") << true << "не хватило памяти";
        QTest::newRow("an exception with its text") << false << "нет источника случайных чисел";
    }
    void aNewPasswordWhoseHashingFailsIsAnsweredWithoutAHash()
    {
        QFETCH(bool, memory);
        QFETCH(QString, reason);
        const FailingHash failing([memory] {
            if (memory)
                throw std::bad_alloc();
            throw std::runtime_error("нет источника случайных чисел");
        });
        ClassLogSpy log;
        const QString hash = PasswordCheck::hashOf(QStringLiteral("Секрет-9"));
        QVERIFY(hash.isEmpty());
        QCOMPARE(log.count(QStringLiteral("Хэш нового пароля не получен: %1.").arg(reason)), 1);
        QCOMPARE(log.count(QStringLiteral("Секрет-9")), 0);
    }
};

WEM_TEST_MAIN(TestPasswordCheck)
#include "tst_passwordcheck.moc"
