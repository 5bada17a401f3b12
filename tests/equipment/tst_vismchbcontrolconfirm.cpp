// The confirmation of machine commands that can start equipment: the question, the
// warning bell and its wait on the clock, and the ends of a run (execute, cancel, a
// second click, a second confirmation asked while one is open).

#include "tests/support/wemtest.h"

#include "core/wemclock.h"
#include "core/wemtimer.h"
#include "equipment/vismchbcontrolconfirm.h"
#include "tests/support/faketagprovider.h"
#include "tests/support/modalscript.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

namespace {

const QString bellTag = QStringLiteral("Line1.BEEP");

VisMchbControlConfirm *confirmOf(QDialog *d)
{
    auto *dialog = qobject_cast<VisMchbControlConfirm *>(d);
    if (!dialog)
        qFatal("not the confirmation dialog");
    return dialog;
}

// Ticks (or unticks) the bell option and presses "Выполнить"; answers what the dialog
// ended with by itself, or rejected when it is still open.
std::function<int(QDialog *)> execute(bool bell, std::function<void(VisMchbControlConfirm *)> then = {})
{
    return [bell, then](QDialog *d) {
        VisMchbControlConfirm *dialog = confirmOf(d);
        QSignalSpy accepted(dialog, &QDialog::accepted);
        QSignalSpy rejected(dialog, &QDialog::rejected);
        if (dialog->bellOption()->isEnabled())
            dialog->bellOption()->setChecked(bell);
        dialog->executeButton()->click();
        if (then)
            then(dialog);
        if (!accepted.isEmpty() && rejected.isEmpty())
            return int(QDialog::Accepted);
        return int(QDialog::Rejected);
    };
}

// Moves the clock on in bell ticks until the dialog accepts; answers the time taken, or
// -1 when it is still waiting after `limitMs`.
int msUntilAccepted(VisMchbControlConfirm *dialog, int limitMs)
{
    QSignalSpy accepted(dialog, &QDialog::accepted);
    for (int ms = 0; ms <= limitMs; ms += VisMchbControlConfirm::bellTickMs) {
        if (!accepted.isEmpty())
            return ms;
        WemClock::advance(VisMchbControlConfirm::bellTickMs);
    }
    return -1;
}

} // namespace

class TestVisMchbControlConfirm : public QObject
{
    Q_OBJECT

    FakeTagProvider *tags = nullptr;
    int bellIndex = -1;

private slots:
    void init()
    {
        tags = new FakeTagProvider;
        bellIndex = tags->addTag(bellTag, IWemCurrentTag::TagInt, 0);
        tags->addTag("Line1.MCHB_K1_Control", IWemCurrentTag::TagInt, 0);
    }
    void cleanup()
    {
        delete tags;
        tags = nullptr;
    }

    // Runs first: no earlier call of this program has found a bell yet.
    void noteShowsUntilABellIsFound()
    {
        ModalScript modals;
        QStringList notes;
        auto note = [&](QDialog *d) {
            notes << confirmOf(d)->noteLabel()->text();
            return int(QDialog::Rejected);
        };
        modals.answer(note).answer(note).answer(note).answer(note);
        VisMchbControlConfirm::askConfirmation("a", tags, QString("Line1."));
        VisMchbControlConfirm::askConfirmation("b", nullptr, bellTag);
        VisMchbControlConfirm::askConfirmation("c", tags, bellTag);
        VisMchbControlConfirm::askConfirmation("d", tags, QString("Line1."));
        QCOMPARE(notes, QStringList({"Звонок не определён", "Звонок не определён", QString(), QString()}));
    }

    void questionNamesTheCommandAndWarns()
    {
        ModalScript modals;
        QString question;
        modals.answer([&](QDialog *d) {
            question = confirmOf(d)->questionLabel()->text();
            return int(QDialog::Rejected);
        });
        QVERIFY(!VisMchbControlConfirm::askConfirmation("перевод в режим АВТ", tags, bellTag));
        QCOMPARE(question, QString("Выполнить перевод в режим АВТ?"));
        QVERIFY(modals.seen().first().text.contains("Внимание!"));
        QVERIFY(modals.seen().first().text.contains("к включению оборудования!"));
        // The focus starts on neither command button, so Enter alone executes nothing.
        VisMchbControlConfirm *dialog = VisMchbControlConfirm::instance();
        QVERIFY(dialog->focusWidget() != dialog->executeButton());
        QVERIFY(dialog->focusWidget() != dialog->cancelButton());
    }

    void oneInstanceServesEveryCall()
    {
        ModalScript modals;
        QList<QDialog *> dialogs;
        auto record = [&](QDialog *d) {
            dialogs << d;
            return int(QDialog::Rejected);
        };
        modals.answer(record).answer(record);
        VisMchbControlConfirm::askConfirmation("a", tags, bellTag);
        VisMchbControlConfirm::askConfirmation("b", nullptr, QString());
        QCOMPARE(dialogs.size(), 2);
        QCOMPARE(dialogs[0], dialogs[1]);
        QCOMPARE(static_cast<QDialog *>(VisMchbControlConfirm::instance()), dialogs[0]);
        QVERIFY(!dialogs[0]->parent());
    }

    void bellWaitEndsWithTheBell_data()
    {
        QTest::addColumn<int>("fallsAtMs"); // when the bell tag returns to 0; -1 never
        QTest::addColumn<int>("acceptedAtMs");

        QTest::newRow("bell silent at once: the 3 s minimum") << 0 << 3000;
        QTest::newRow("bell silent after 2 s: still 3 s") << 2000 << 3000;
        QTest::newRow("bell rings 10 s") << 10000 << 10000;
        QTest::newRow("bell rings 12.2 s: next tick") << 12200 << 12500;
        QTest::newRow("bell never silent: the 30 s cap") << -1 << 30000;
        QTest::newRow("bell silent only after the cap") << 45000 << 30000;
    }
    void bellWaitEndsWithTheBell()
    {
        QFETCH(int, fallsAtMs);
        QFETCH(int, acceptedAtMs);

        ModalScript modals;
        int tookMs = -2;
        modals.answer(execute(true, [&](VisMchbControlConfirm *dialog) {
            QVERIFY(dialog->isBellWaiting());
            // The controller answers the bell write; it stays up until the bell stops.
            tags->setValue(bellIndex, 1);
            if (fallsAtMs >= 0)
                WemTimer::singleShot(fallsAtMs, dialog, [this] { tags->setValue(bellIndex, 0); });
            tookMs = msUntilAccepted(dialog, 40000);
        }));
        QVERIFY(VisMchbControlConfirm::askConfirmation("перевод в режим ВКЛ", tags, bellTag));
        QCOMPARE(tookMs, acceptedAtMs);
        QCOMPARE(tags->writes().size(), 1);
        QCOMPARE(tags->writes().first().name, bellTag);
        QCOMPARE(tags->writes().first().value, QVariant(1));
        QVERIFY(!VisMchbControlConfirm::instance()->isBellWaiting());
    }

    void providerGoneDuringTheBellWaitEndsItUnconfirmed()
    {
        // The project is stopped while the bell rings: its provider goes with it.
        ModalScript modals;
        modals.answer(execute(true, [&](VisMchbControlConfirm *dialog) {
            QVERIFY(dialog->isBellWaiting());
            tags->setValue(bellIndex, 1);
            delete tags;
            tags = nullptr;
            WemClock::advance(5000);
        }));
        FakeTagProvider *given = tags;
        QVERIFY(!VisMchbControlConfirm::askConfirmation("перевод в режим ВКЛ", given, bellTag));
        QVERIFY(!VisMchbControlConfirm::instance()->isBellWaiting());
    }

    void executeWithoutBellAcceptsAtOnce_data()
    {
        QTest::addColumn<bool>("tick");
        QTest::addColumn<bool>("withTags");
        QTest::addColumn<QString>("bellName");
        QTest::addColumn<bool>("optionEnabled");

        QTest::newRow("bell option unticked") << false << true << bellTag << true;
        QTest::newRow("no bell tag on the provider") << true << true << QString("Line1.") << false;
        QTest::newRow("no provider interface") << true << false << bellTag << true;
    }
    void executeWithoutBellAcceptsAtOnce()
    {
        QFETCH(bool, tick);
        QFETCH(bool, withTags);
        QFETCH(QString, bellName);
        QFETCH(bool, optionEnabled);

        ModalScript modals;
        // A first call that finds the bell tag: the option may stay ticked and enabled
        // for a later call without an interface.
        modals.answer([](QDialog *d) {
            confirmOf(d)->bellOption()->setChecked(true);
            return int(QDialog::Rejected);
        });
        VisMchbControlConfirm::askConfirmation("x", tags, bellTag);
        tags->clearWrites();

        bool optionTicked = false;
        bool waiting = true;
        modals.answer(execute(tick, [&](VisMchbControlConfirm *dialog) {
            optionTicked = dialog->bellOption()->isChecked();
            waiting = dialog->isBellWaiting();
        }));
        QVERIFY(VisMchbControlConfirm::askConfirmation("СБРОС аварии и РЕСТАРТ", withTags ? tags : nullptr, bellName));
        QVERIFY(!waiting);
        QVERIFY(tags->writes().isEmpty());
        QCOMPARE(VisMchbControlConfirm::instance()->bellOption()->isEnabled(), optionEnabled);
        if (!optionEnabled)
            QVERIFY(!optionTicked);
        QCOMPARE(VisMchbControlConfirm::instance()->bellIndex(), withTags && optionEnabled ? bellIndex : -1);
    }

    void cancelConfirmsNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("duringBell");

        QTest::newRow("cancel button") << "cancel" << false;
        QTest::newRow("escape") << "escape" << false;
        QTest::newRow("cancel during the bell wait") << "cancel" << true;
        QTest::newRow("escape during the bell wait") << "escape" << true;
        QTest::newRow("window closed during the bell wait") << "closed" << true;
    }
    void cancelConfirmsNothing()
    {
        QFETCH(QString, how);
        QFETCH(bool, duringBell);

        ModalScript modals;
        QSignalSpy *accepted = nullptr;
        modals.answer([&](QDialog *d) {
            VisMchbControlConfirm *dialog = confirmOf(d);
            accepted = new QSignalSpy(dialog, &QDialog::accepted);
            if (duringBell) {
                dialog->bellOption()->setChecked(true);
                dialog->executeButton()->click();
                tags->setValue(bellIndex, 1);
                WemClock::advance(1000);
            }
            if (how == "cancel")
                dialog->cancelButton()->click();
            else if (how == "escape")
                QTest::keyClick(dialog, Qt::Key_Escape);
            // "closed": the window goes without a button; the run ends rejected.
            return int(QDialog::Rejected);
        });
        QVERIFY(!VisMchbControlConfirm::askConfirmation("перевод в режим ВКЛ", tags, bellTag));
        QVERIFY(!VisMchbControlConfirm::instance()->isBellWaiting());
        // The bell's end or the cap must not accept the finished run later.
        tags->setValue(bellIndex, 0);
        WemClock::advance(40000);
        QCOMPARE(accepted->size(), 0);
        delete accepted;
        QCOMPARE(tags->writes().size(), duringBell ? 1 : 0);

        // Nor a later run: it waits for its own answer.
        modals.answer([](QDialog *d) {
            QSignalSpy laterAccepted(d, &QDialog::accepted);
            WemClock::advance(40000);
            return laterAccepted.isEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        QVERIFY(!VisMchbControlConfirm::askConfirmation("перевод в режим ВКЛ", tags, bellTag));
    }

    void secondExecuteDuringTheBellWaitChangesNothing()
    {
        ModalScript modals;
        int tookMs = -2;
        modals.answer(execute(true, [&](VisMchbControlConfirm *dialog) {
            tags->setValue(bellIndex, 1);
            WemClock::advance(2000);
            dialog->executeButton()->click();
            tags->setValue(bellIndex, 0);
            // The wait runs on from the first click: 3 s after it, not after the second.
            tookMs = msUntilAccepted(dialog, 40000);
        }));
        QVERIFY(VisMchbControlConfirm::askConfirmation("перевод в режим ВКЛ", tags, bellTag));
        QCOMPARE(tookMs, 1000);
        QCOMPARE(tags->writes().size(), 1);
    }

    void confirmationAskedWhileOneIsOpenIsRefused()
    {
        ModalScript modals;
        bool inner = true;
        modals.answer([&](QDialog *d) {
            inner = VisMchbControlConfirm::askConfirmation("СБРОС аварии и РЕСТАРТ", tags, bellTag);
            // The open run is left as it was.
            return execute(false)(d);
        });
        QVERIFY(VisMchbControlConfirm::askConfirmation("перевод в режим АВТ", tags, bellTag));
        QVERIFY(!inner);
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(VisMchbControlConfirm::instance()->questionLabel()->text(), QString("Выполнить перевод в режим АВТ?"));
        // Once closed, the next call runs normally.
        modals.answer(execute(false));
        QVERIFY(VisMchbControlConfirm::askConfirmation("перевод в режим АВТ", tags, bellTag));
    }
};

WEM_TEST_MAIN(TestVisMchbControlConfirm)
#include "tst_vismchbcontrolconfirm.moc"
