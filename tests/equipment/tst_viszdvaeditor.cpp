// The gate-valve sub-panel of the unit panel: what it shows of the valve, and the road
// of each command: the link check, the machine panel's rights check, the confirmation of
// the modes that set the valve moving, the journal record, and the write after the
// valve's next read.

#include "tests/support/wemtest.h"

#include "core/vismessagedialog.h"
#include "equipment/eqzdva.h"
#include "equipment/qactivelabel.h"
#include "equipment/viszdvaeditor.h"
#include "tests/support/captionsfit.h"
#include "tests/support/panelplant.h"
#include "tests/support/modalscript.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Presses the buttons of a real VisZdvaEditor and looks at the three places where a command leaves
// traces: the dialogs seen, the saved journal rows and the provider's writes. Panel builds the
// plant and binds the editor, and its show() sets tag values, lets the valve read them and
// redraws. Dialogs open inside the mouse press, so their answers are queued in ModalScript
// beforehand. A command stays queued in the valve until tick(), which is why the write list is
// checked only after one. The accepted and the refused commands run over the same table from
// addCommandRows().
const QString sost = QStringLiteral("Line.ZDVA_K1_Sost");
const QString control = QStringLiteral("Line.ZDVA_K1_Control");
const QString blok = QStringLiteral("Line.ZDVA_K1_Blok");
// Start of every right's text in the table; the row adds the mode. "Silo 4 Задвижка" is the unit's
// title, a blank and the valve's title, so a change of the title set in Panel has to be made here
// too, or allowOnly() would allow a text that no command asks for.
const QString rights = QStringLiteral("Mchb~Silo 4 Задвижка~Режим работы~");

// Gate valve "Задвижка" (K1) of the unit "Silo 4" with its tags and the plant's warning bell, a message store for the journal, a
// project whose user sits at the place, and the sub-panel bound to the valve.
struct Panel : PanelPlant
{
    // The base class is built before this member, so add() can already be used here. The editor is
    // declared in the derived struct and is therefore destroyed before the base's project, to
    // which init() gave it a pointer.
    EqZDVA *valve = add(new EqZDVA);
    VisZdvaEditor editor;

    // With read = false the tags exist but the valve has not yet read them, the state in which a
    // command must be refused for want of a known control word.
    explicit Panel(int sostValue = 1, int controlValue = 0, int blokValue = 0, bool read = true)
    {
        valve->setTitle(QStringLiteral("Задвижка"));
        group.setBeepTagName(QStringLiteral("BEEP"));
        provider.addTag(QStringLiteral("Line.BEEP"), IWemCurrentTag::TagInt, 0);
        provider.addTag(sost, IWemCurrentTag::TagInt, sostValue);
        provider.addTag(control, IWemCurrentTag::TagInt, controlValue);
        provider.addTag(blok, IWemCurrentTag::TagInt, blokValue);
        run();
        if (read)
            tick();
        editor.init(&controller, &project);
        editor.setEquipment(valve);
        editor.refreshState();
    }
    // The order matters: the valve takes the new values over at the tick, and only then can
    // refreshState() draw them. Without the tick the editor would still show the former reading.
    void show(int sostValue, int controlValue, int blokValue)
    {
        provider.setValue(sost, sostValue);
        provider.setValue(control, controlValue);
        provider.setValue(blok, blokValue);
        tick();
        editor.refreshState();
    }
    // Any name not listed gives the "Блок" button, so a misspelt name in a table presses that
    // button instead of failing here.
    QPushButton *button(const QString &name) const
    {
        if (name == "auto")
            return editor.autoButton();
        if (name == "off")
            return editor.offButton();
        if (name == "closed")
            return editor.closedButton();
        if (name == "opened")
            return editor.openedButton();
        return editor.blockButton();
    }
};

// The commands of the panel with the right each asks, its confirmation and its record.
void addCommandRows()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("controlValue");
    QTest::addColumn<int>("blokValue");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("question"); // empty: no confirmation
    QTest::addColumn<QString>("journal");
    QTest::addColumn<QString>("tag");
    // The whole word expected at the tag, not just the mode, so that the table also fixes what
    // becomes of the other bits.
    QTest::addColumn<int>("written");
    // The machine's right words: automatic as its АВТ, the manual modes under its manual
    // control; the modes that set the valve moving are confirmed.
    QTest::newRow("АВТ") << "auto" << 0x33 << 0 << rights + "АВТ" << "Выполнить перевод в режим АВТ?" << "Автомат"
                         << control << 0x30;
    QTest::newRow("ОТКЛ") << "off" << 0x30 << 0 << rights + "Ручное управление~Выкл" << "" << "Руч.ОТКЛ" << control
                          << 0x31;
    // Mode 2 goes into the two lowest bits, and only the low byte of the word read is kept: 0x1F0
    // loses its bit 8, leaving 0xF0, and with the mode it becomes 0xF2.
    QTest::newRow("closed: bits 10") << "closed" << 0x1F0 << 0 << rights + "Ручное управление~Закрыто"
                                     << "Выполнить перевод в положение \"Закрыто\"?" << "Руч.Закрыто" << control
                                     << 0xF2;
    QTest::newRow("opened: bits 11") << "opened" << 0x00 << 0 << rights + "Ручное управление~Открыто"
                                     << "Выполнить перевод в положение \"Открыто\"?" << "Руч.Открыто" << control
                                     << 0x03;
    // The word written equals the one read, yet the command is still confirmed, journalled and
    // written; it is not dropped as a change of nothing.
    QTest::newRow("the mode set already, again") << "opened" << 0x03 << 0 << rights + "Ручное управление~Открыто"
                                                 << "Выполнить перевод в положение \"Открыто\"?" << "Руч.Открыто"
                                                 << control << 0x03;
    QTest::newRow("Блок on an unblocked valve") << "block" << 0 << 0 << rights + "Блокирование" << ""
                                                << "Блокирование контроля - Вкл." << blok << 1;
    // Any value but 0 counts as blocked, so 2 is released to 0. A toggle that compared with 1
    // would block again here.
    QTest::newRow("Блок on a blocked valve") << "block" << 0 << 2 << rights + "Блокирование" << ""
                                             << "Блокирование контроля - Выкл." << blok << 0;
}

} // namespace

// Qt Test runs each slot once for every row of the slot with the same name and the ending _data,
// and each run builds its own Panel, so no row sees the journal or the writes of another.
class TestVisZdvaEditor : public QObject
{
    Q_OBJECT
private slots:
    // Called by Qt Test before each test function and each data row, so the test clock is in use
    // before a Panel is built.
    void init() { WemClock::useTestClock(); }

    void fitsTheUnitPanelWithItsCaptionsWhole()
    {
        VisZdvaEditor editor;
        // The font has to be set before measuring, since the size hints and the cut captions
        // depend on it.
        useUnitPanelFont(editor.widget());
        QVERIFY2(editor.widget()->minimumSizeHint().width() <= 280,
                 qPrintable(QString::number(editor.widget()->minimumSizeHint().width())));
        // Integer division: the limit is 341, so a height of 340 still passes.
        QVERIFY(editor.widget()->sizeHint().height() < 1024 / 3);
        // The captions found cut are joined into one text, so a failure prints which they are
        // rather than a mere count.
        QCOMPARE(cutCaptions(editor.widget(), 280).join("; "), QString());
    }

    void showsStateModeAndBlocking_data()
    {
        QTest::addColumn<int>("sostValue");
        QTest::addColumn<int>("controlValue");
        QTest::addColumn<int>("blokValue");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("pressed");
        // Only the two lowest bits choose the pressed button: 0xF0 gives 0, automatic, and 0x12
        // two rows below gives 2, closed.
        QTest::newRow("closed, automatic") << 1 << 0xF0 << 0 << "Закрыто" << "auto";
        QTest::newRow("opening, manual open") << 4 << 0x03 << 0 << "Ожидание \"Открыто\"" << "opened";
        QTest::newRow("closing, manual closed") << 0 << 0x12 << 1 << "Ожидание \"Закрыто\"" << "closed";
        QTest::newRow("error, manual off") << 7 << 0x01 << 0 << "Ошибка" << "off";
        QTest::newRow("no such state") << 9 << 0 << 0 << "???" << "auto";
    }
    void showsStateModeAndBlocking()
    {
        QFETCH(int, sostValue);
        QFETCH(int, controlValue);
        QFETCH(int, blokValue);
        QFETCH(QString, state);
        QFETCH(QString, pressed);
        Panel p;
        p.show(sostValue, controlValue, blokValue);
        QCOMPARE(p.editor.stateLabel()->text(), state);
        // All four mode buttons are checked, not just the expected one, so a button left down from
        // an earlier mode fails the row too.
        for (const QString &name : {"auto", "off", "closed", "opened"}) {
            QCOMPARE(p.button(name)->isDown(), name == pressed);
            QCOMPARE(p.button(name)->font().bold(), name == pressed);
        }
        QCOMPARE(p.editor.blockButton()->isDown(), blokValue != 0);
        QCOMPARE(p.editor.blockButton()->font().bold(), blokValue != 0);
    }

    void titleAndButtonNamesFollowTheValve_data()
    {
        QTest::addColumn<bool>("inUnit");
        QTest::addColumn<QString>("ownTitle");
        QTest::addColumn<QString>("title");
        QTest::newRow("in a unit") << true << "Задвижка" << "Silo 4 Задвижка";
        // Without an own title the unit's stands alone, with no blank left after it.
        QTest::newRow("in a unit, no own title") << true << "" << "Silo 4";
        QTest::newRow("outside a unit") << false << "Задвижка" << "- Задвижка";
    }
    void titleAndButtonNamesFollowTheValve()
    {
        QFETCH(bool, inUnit);
        QFETCH(QString, ownTitle);
        QFETCH(QString, title);
        Panel p;
        // Declared after p, so it is destroyed first; setEquipment(nullptr) at the end takes it
        // out of the editor before that.
        EqZDVA loose;
        EqZDVA *valve = inUnit ? p.valve : &loose;
        valve->setTitle(ownTitle);
        valve->setClosedName(QStringLiteral("На силос"));
        valve->setOpenedName(QStringLiteral("На норию"));
        // In the unit rows this is the valve already bound by Panel, now with new names. The
        // captions must be current after the call even though the pointer is the same.
        p.editor.setEquipment(valve);
        QCOMPARE(p.editor.titleLabel()->text(), title);
        QCOMPARE(p.editor.closedButton()->text(), QString("На силос"));
        QCOMPARE(p.editor.openedButton()->text(), QString("На норию"));
        // Plain text keeps a title that contains markup characters from being interpreted as rich
        // text by the label.
        QCOMPARE(p.editor.titleLabel()->textFormat(), Qt::PlainText);
        p.editor.setEquipment(nullptr);
        QCOMPARE(p.editor.titleLabel()->text(), QString("-----"));
    }

    void commandTakesTheRightsCheckConfirmationJournalAndWrite_data() { addCommandRows(); }
    void commandTakesTheRightsCheckConfirmationJournalAndWrite()
    {
        QFETCH(QString, button);
        QFETCH(int, controlValue);
        QFETCH(int, blokValue);
        QFETCH(QString, right);
        QFETCH(QString, question);
        QFETCH(QString, journal);
        QFETCH(QString, tag);
        QFETCH(int, written);
        Panel p;
        p.show(1, controlValue, blokValue);
        // Only the exact operation text passes: a wrong one would bring the refusal.
        p.allowOnly(right);
        ModalScript modals;
        QString asked;
        bool bellOffered = false;
        // An answer is queued only where a question is due: one queued for ОТКЛ or "Блок" would
        // stay unused and fail the pending() check below.
        if (!question.isEmpty())
            modals.answer(answerConfirmation(true, &asked, &bellOffered));
        // What the valve had queued as the journal row was written.
        QList<bool> queuedAtJournal;
        // Runs inside the press, at the moment the row is saved. Looking after the press would be
        // too late to tell whether the journal or the queue came first.
        p.store.onSavedText = [&] {
            queuedAtJournal << (p.valve->controlTag().writePending || p.valve->blokTag().writePending);
        };

        // The press alone gives the command; no release is needed. The confirmation is answered
        // within this call, so the journal row is there when it returns.
        QTest::mousePress(p.button(button), Qt::LeftButton);
        QCOMPARE(modals.pending(), 0);
        QCOMPARE(modals.seen().size(), question.isEmpty() ? 0 : 1);
        QCOMPARE(asked, question);
        QCOMPARE(bellOffered, !question.isEmpty());

        QCOMPARE(p.store.savedTexts.size(), 1);
        const FakeMessageStore::SavedText &record = p.store.savedTexts.first();
        QCOMPARE(record.messageText, QString("Изменение режима работы"));
        QCOMPARE(record.textColor, 8454016);
        QCOMPARE(record.backColor, 0);
        QCOMPARE(record.objectName, QString("Silo 4 Задвижка"));
        QCOMPARE(record.data, journal);
        QCOMPARE(record.userId, 12);
        // Journalled before it is queued; written at the valve's next refresh.
        QCOMPARE(queuedAtJournal, QList<bool>{false});
        QVERIFY(p.provider.writesTo(tag).isEmpty());
        p.tick();
        QCOMPARE(p.provider.writesTo(tag), QList<int>{written});
        // Counts the writes to all tags: a mode command must not touch the blocking tag, nor
        // "Блок" the control word.
        QCOMPARE(p.provider.writes().size(), 1);
    }

    // Refused by a deny rule for every machine, or nobody logged in: nothing goes out,
    // no value is asked, only the check's refusal shows.
    void refusedRightSendsNothing_data() { addCommandRows(); }
    void refusedRightSendsNothing()
    {
        QFETCH(QString, button);
        QFETCH(int, controlValue);
        QFETCH(int, blokValue);
        // Both causes of refusal run for each row, each with a fresh Panel, so the cleared user
        // does not carry over into the deny rule's case.
        for (const bool nobody : {false, true}) {
            Panel p;
            p.show(1, controlValue, blokValue);
            if (nobody)
                p.project.user()->clear();
            else
                p.denyOnly(QStringLiteral("Mchb~*"));
            ModalScript modals;
            modals.answer(VisMessageDialog::ResultOk);
            QTest::mousePress(p.button(button), Qt::LeftButton);
            QCOMPARE(modals.pending(), 0);
            // Exactly one dialog, and its text is the refusal: had the confirmation come before
            // the rights check, it would have been the one seen here.
            QCOMPARE(modals.seen().size(), 1);
            QCOMPARE(modals.seen().first().text, QString("Недостаточно прав на выполнение операции!"));
            QVERIFY(p.store.savedTexts.isEmpty());
            // A queued write leaves only at a refresh, so an empty list proves something only
            // after ticking.
            p.tick(2);
            QVERIFY(p.provider.writes().isEmpty());
        }
    }

    void declinedConfirmationSendsNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("АВТ") << "auto";
        QTest::newRow("closed") << "closed";
        QTest::newRow("opened") << "opened";
    }
    void declinedConfirmationSendsNothing()
    {
        QFETCH(QString, button);
        Panel p;
        // The valve starts in mode 1, off, so each of the three buttons asks for a real change.
        p.show(1, 0x01, 0);
        ModalScript modals;
        modals.answer(answerConfirmation(false));
        QTest::mousePress(p.button(button), Qt::LeftButton);
        QCOMPARE(modals.seen().size(), 1);
        // Makes sure it was the confirmation that stopped the command and not a refusal, which
        // would leave the journal and the writes just as empty.
        QCOMPARE(modals.seen().first().className, QString("VisMchbControlConfirm"));
        QVERIFY(p.store.savedTexts.isEmpty());
        p.tick(2);
        QVERIFY(p.provider.writes().isEmpty());
    }

    void secondPressWhileConfirmingSendsOnce()
    {
        Panel p;
        p.show(1, 0x01, 0);
        ModalScript modals;
        bool runningWhileAsked = false;
        // Called while the confirmation is open, with the first press still under way. The button
        // is released first so that it can be pressed again; these three presses must all be
        // dropped, leaving one journal row and the single write 0x03.
        modals.answer([&](QDialog *d) {
            runningWhileAsked = p.editor.isCommandRunning();
            QTest::mouseRelease(p.editor.openedButton(), Qt::LeftButton);
            QTest::mousePress(p.editor.openedButton(), Qt::LeftButton);
            QTest::mousePress(p.editor.offButton(), Qt::LeftButton);
            QTest::mousePress(p.editor.blockButton(), Qt::LeftButton);
            return answerConfirmation(true)(d);
        });
        QTest::mousePress(p.editor.openedButton(), Qt::LeftButton);
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY(runningWhileAsked);
        // The running mark has to fall when the command ends, or the panel would ignore every
        // later press.
        QVERIFY(!p.editor.isCommandRunning());
        QCOMPARE(p.journal(), QStringList{"Silo 4 Задвижка|Руч.Открыто"});
        p.tick();
        QCOMPARE(p.provider.writesTo(control), QList<int>{0x03});
        QCOMPARE(p.provider.writes().size(), 1);
    }

    // Uses ОТКЛ because it asks nothing. No tick comes between the presses, so the second is
    // journalled although the first is still queued and asks for the same mode.
    void eachPressIsACommand()
    {
        Panel p;
        QTest::mousePress(p.editor.offButton(), Qt::LeftButton);
        QTest::mouseRelease(p.editor.offButton(), Qt::LeftButton);
        QTest::mousePress(p.editor.offButton(), Qt::LeftButton);
        QCOMPARE(p.store.savedTexts.size(), 2);
    }

    void nothingGoesOutWhenTheValveCannotTakeIt_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message");
        QTest::newRow("link down") << "down" << "Нет связи с контроллером";
        QTest::newRow("control word not read since the link came back") << "unread" << "ещё не прочитано";
        QTest::newRow("tag missing") << "missing" << "не найден";
    }
    void nothingGoesOutWhenTheValveCannotTakeIt()
    {
        QFETCH(QString, situation);
        QFETCH(QString, message);
        // The "unread" case has to be chosen at construction, because Panel otherwise ticks and
        // the control word is read.
        Panel p(1, 0, 0, situation != "unread");
        if (situation == "down")
            p.provider.setReady(false);
        if (situation == "missing") {
            // Only the state tag is put back, so the link is up and the valve's state is there,
            // but the control word has no tag to go to.
            p.provider.clearTags();
            p.provider.addTag(sost, IWemCurrentTag::TagInt, 1);
        }
        ModalScript modals;
        modals.answer(1);
        QTest::mousePress(p.editor.openedButton(), Qt::LeftButton);
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY2(modals.seen().first().text.contains(message), qPrintable(modals.seen().first().text));
        QVERIFY(p.store.savedTexts.isEmpty());
        // The link is restored before ticking: a command wrongly kept in the queue would go out
        // now, while with the link down it could stay unnoticed.
        p.provider.setReady(true);
        p.tick(2);
        QVERIFY(p.provider.writes().isEmpty());
    }

    void withoutValveEveryButtonIsIgnored()
    {
        Panel p;
        p.editor.setEquipment(nullptr);
        p.editor.refreshState();
        // The same text as for an unknown state number, so no state of the former valve stays on
        // show.
        QCOMPARE(p.editor.stateLabel()->text(), QString("???"));
        ModalScript modals;
        for (const QString &name : {"auto", "off", "closed", "opened", "block"})
            QTest::mousePress(p.button(name), Qt::LeftButton);
        QTest::mouseClick(p.editor.titleLabel(), Qt::LeftButton);
        QVERIFY(p.store.savedTexts.isEmpty());
        p.tick();
        QVERIFY(p.provider.writes().isEmpty());
    }

    void titleClickOpensNothingYet()
    {
        // The trend viewer is not part of the program yet.
        Panel p;
        ModalScript modals;
        QTest::mouseClick(p.editor.titleLabel(), Qt::LeftButton);
        QCOMPARE(modals.seen().size(), 0);
        QVERIFY(p.store.savedTexts.isEmpty());
    }
};

// The moc include after this line is needed because the class with Q_OBJECT is defined in a source
// file, not in a header.
WEM_TEST_MAIN(TestVisZdvaEditor)
#include "tst_viszdvaeditor.moc"
