// The drive sub-panel of the unit panel: its status, lamps and values, and the road of
// its commands: link check, the machine panel's rights check, confirmation of the
// commands that can start the drive, journal record, and the write at the next refresh.

#include "tests/support/wemtest.h"

#include "equipment/eqfreqdlt.h"
#include "core/vismessagedialog.h"
#include "core/wemuserexrecords.h"
#include "equipment/qactivelabel.h"
#include "equipment/visfreqeditor.h"
#include "equipment/vismchbcontrolconfirm.h"
#include "tests/support/captionsfit.h"
#include "tests/support/confirmationanswer.h"
#include "tests/support/panelplant.h"
#include "tests/support/modalscript.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// Register names are appended to the base with no separator, so "Reg.R2000" becomes
// Line.K1Reg.R2000.
const QString base = QStringLiteral("Line.K1");
// The lamps are compared by their full style sheet text, so a changed space in the panel's sheet
// fails the tests as surely as a changed colour. Green marks a lit lamp, white a dark one, and red
// is used for the lit stop lamp.
const QString green = QStringLiteral("QLabel {background-color:#9CFF75;}");
const QString white = QStringLiteral("QLabel {background-color:#FFFFFF;}");
const QString red = QStringLiteral("QLabel {background-color:#FF0000;}");

// The group is given the short name BEEP, and the tag it stands for carries the prefix "Line.".
const QString bell = QStringLiteral("Line.BEEP");
// The unit's title and the drive's with a space between them. It is the object name in the
// journal, and the same text stands in the words of the rights.
const QString fullTitle = QStringLiteral("Silo 4 Привод");

// Drive "Привод" (K1) of the unit "Silo 4" with its registers and the plant's warning
// bell, its sub-panel and a message store for the journal.
struct Panel : PanelPlant
{
    // Members are destroyed in reverse order and the base last, so the editor goes before the
    // drive's plant, the controller and the project it points to.
    EqFreqDlt *drive = add(new EqFreqDlt);
    VisFreqEditor editor;

    // The plant runs and refreshes once before the editor gets the drive. The editor needs init()
    // with the controller and project for its commands to work, which the test without a project
    // relies on.
    Panel()
    {
        drive->setTitle(QStringLiteral("Привод"));
        group.setBeepTagName(QStringLiteral("BEEP"));
        provider.addTag(bell, IWemCurrentTag::TagInt, 0);
        // All the registers start at 0, so a test sets just the ones it is about. A register left
        // out here would be a lost tag and not a zero.
        for (const char *name : {"SYSTEM.NetAddr", "Reg.R2103", "Reg.R2104", "Reg.R210A", "Reg.R2109", "Reg.R2100",
                                 "Reg.R2101", "Reg.R2002", "Reg.R2001", "Reg.R2000"})
            provider.addTag(base + QLatin1String(name), IWemCurrentTag::TagInt, 0);
        run();
        tick();
        editor.init(&controller, &project);
        editor.setEquipment(drive);
    }
    // Changes the value at the provider only. The drive sees it after a tick, and the panel after
    // its own refresh, which is what show() does.
    void set(const QString &name, int value) { provider.setValue(base + name, value); }
    // Two steps are needed: the ticks bring the values into the drive, then refreshState() copies
    // them from the drive to the labels and lamps.
    void show()
    {
        tick(2); // the address is read from the second refresh on
        editor.refreshState();
    }
    QList<int> writesTo(const QString &name) const { return provider.writesTo(base + name); }
    // Finds a button by its caption, so the data rows can name buttons as the operator sees them.
    // A caption that is not found ends the whole test program through qFatal(), and the return
    // after it just satisfies the compiler.
    QPushButton *button(const QString &text)
    {
        for (QPushButton *b : editor.widget()->findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
        qFatal("no such button");
        return nullptr;
    }
};

} // namespace

class TestVisFreqEditor : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() before each test function and each data row, so each one starts with
    // the test clock in place.
    void init() { WemClock::useTestClock(); }

    // The panel has 280 pixels of width and must stay under half of 1024 in height. The status
    // 0x1B is set so that a two-word status text is among the captions measured.
    void fitsTheUnitPanelWithItsCaptionsWhole()
    {
        Panel p;
        p.set("Reg.R2101", 0x1B);
        p.show();
        // The font has to be set before anything is measured, because size hints and caption
        // widths depend on it.
        useUnitPanelFont(p.editor.widget());
        QVERIFY2(p.editor.widget()->minimumSizeHint().width() <= 280,
                 qPrintable(QString::number(p.editor.widget()->minimumSizeHint().width())));
        QVERIFY(p.editor.widget()->sizeHint().height() < 1024 / 2);
        // The cut captions are joined into one string, so a failure prints which ones do not fit.
        QCOMPARE(cutCaptions(p.editor.widget(), 280).join("; "), QString());
    }

    // The panel shows the drive's own title after a space and leaves the unit's title out, so a
    // drive outside any unit looks the same. An empty title gives " - ".
    void titleOfTheDrive_data()
    {
        QTest::addColumn<bool>("inUnit");
        QTest::addColumn<QString>("ownTitle");
        QTest::addColumn<QString>("title");
        QTest::newRow("own title") << true << "Привод" << " Привод";
        QTest::newRow("no own title") << true << "" << " - ";
        QTest::newRow("outside a unit: unchanged") << false << "Привод" << " Привод";
    }
    void titleOfTheDrive()
    {
        QFETCH(bool, inUnit);
        QFETCH(QString, ownTitle);
        QFETCH(QString, title);
        Panel p;
        EqFreqDlt loose;
        EqFreqDlt *drive = inUnit ? p.drive : &loose;
        drive->setTitle(ownTitle);
        p.editor.setEquipment(drive);
        QCOMPARE(p.editor.titleLabel()->text(), title);
        // Clearing the drive must replace both the title and the status left from the drive
        // before. It also makes the editor let go of the loose drive, which is destroyed before
        // the panel.
        p.editor.setEquipment(nullptr);
        QCOMPARE(p.editor.titleLabel()->text(), QString("-----"));
        QCOMPARE(p.editor.statusLabel()->text(), QString("no equ!"));
    }

    // The low two bits give the status: 0 stopped, 1 stopping, 2 waiting, 3 running. In 0x1B,
    // which is 0x18 + 3, they say running and the upper part says backwards. Stopping still lights
    // the run lamp, while waiting counts as stopped. When the drive does not run, the text ends in
    // a space with no direction after it, although the forward lamp is lit.
    void statusAndLamps_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<QStringList>("lamps"); // RUN, STP, FWD, REV
        QTest::addColumn<bool>("runDown");
        QTest::addColumn<bool>("reverseDown");
        QTest::newRow("stopped, word 0") << 0 << "Стоп " << QStringList{white, red, green, white} << false << false;
        QTest::newRow("stopping runs") << 1 << "Останов Вперед" << QStringList{green, white, green, white} << true
                                       << false;
        QTest::newRow("running backwards") << 0x1B << "Работа Назад" << QStringList{green, white, white, green}
                                           << true << true;
        QTest::newRow("waiting") << 2 << "Ожидание " << QStringList{white, red, green, white} << false << false;
    }
    void statusAndLamps()
    {
        QFETCH(int, status);
        QFETCH(QString, statusText);
        QFETCH(QStringList, lamps);
        QFETCH(bool, runDown);
        QFETCH(bool, reverseDown);
        Panel p;
        p.set("Reg.R2101", status);
        p.show();
        QCOMPARE(p.editor.statusLabel()->text(), statusText);
        QCOMPARE((QStringList{p.editor.runLamp()->styleSheet(), p.editor.stopLamp()->styleSheet(),
                              p.editor.forwardLamp()->styleSheet(), p.editor.reverseLamp()->styleSheet()}),
                 lamps);
        // Run and stop are opposites, and so are forward and reverse, so two flags cover four
        // buttons. A button that is down shows the drive's state and not a press.
        QCOMPARE(p.editor.runButton()->isDown(), runDown);
        QCOMPARE(p.editor.stopButton()->isDown(), !runDown);
        QCOMPARE(p.editor.reverseButton()->isDown(), reverseDown);
        QCOMPARE(p.editor.forwardButton()->isDown(), !reverseDown);
    }

    // Status 0 carries no direction of its own. On a fresh panel it lights the forward lamp, but
    // after 0x1B the reverse lamp stays lit, so the result depends on what was shown before.
    void stoppedAfterReverseKeepsTheReverseLamp()
    {
        Panel p;
        p.set("Reg.R2101", 0x1B);
        p.show();
        p.set("Reg.R2101", 0);
        p.show();
        QCOMPARE(p.editor.stopLamp()->styleSheet(), red);
        QCOMPARE(p.editor.reverseLamp()->styleSheet(), green);
        QVERIFY(p.editor.stopButton()->isDown());
        QVERIFY(p.editor.reverseButton()->isDown());
    }

    // A running drive whose link is lost must not go on looking as if it ran. Its status falls
    // back to 0, which gives the stopped text and lamps.
    void aDroppedLinkLightsNoRunLamp()
    {
        Panel p;
        p.set("Reg.R2101", 3);
        p.show();
        QCOMPARE(p.editor.runLamp()->styleSheet(), green);
        p.provider.setReady(false);
        // One tick without the link is enough for the drive to drop its values, and the panel is
        // refreshed by hand after it.
        p.tick();
        p.editor.refreshState();
        QCOMPARE(p.editor.statusLabel()->text(), QStringLiteral("Стоп "));
        QCOMPARE(p.editor.runLamp()->styleSheet(), white);
        QCOMPARE(p.editor.stopLamp()->styleSheet(), red);
        QVERIFY(!p.editor.runButton()->isDown());
    }

    // Each value differs, so two rows that are swapped show up. The order on the panel is not that
    // of the register numbers: R2001 comes first and the address sixth. The seventh row stays
    // empty with the registers set here.
    void valueRows()
    {
        Panel p;
        const QList<QPair<QString, int>> values{{"Reg.R2001", 5000}, {"Reg.R2103", 4990}, {"Reg.R2104", 12},
                                                {"Reg.R2109", 380},  {"Reg.R210A", 41},   {"SYSTEM.NetAddr", 7}};
        for (const auto &v : values)
            p.set(v.first, v.second);
        p.show();
        QStringList shown;
        for (int row = 0; row < VisFreqEditor::RowCount; ++row)
            shown << p.editor.valueLabel(row)->text();
        QCOMPARE(shown, (QStringList{"5000", "4990", "12", "380", "41", "7", ""}));
        // The value labels have a fixed size, whatever number they show.
        QCOMPARE(p.editor.valueLabel(0)->size(), QSize(90, 20));
    }

    // In the command word the low digit is 1 for stop and 2 for run, the high digit 1 for forward
    // and 2 for reverse. A command changes its own digit and keeps the other: start on 0x11 gives
    // 0x12, stop on 0x22 gives 0x21, reverse on 0x12 gives 0x22. The two fault commands go to
    // R2002 with the fixed values 1 and 2 and do not use the word.
    void commandRunsRightCheckConfirmationJournalAndWrite_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("commandWord");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("question"); // empty: no confirmation
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("written");

        // The machine panel's right words of the like commands.
        const QString r = "Mchb~Silo 4 Привод~Режим работы~";
        QTest::newRow("Старт") << "Старт" << 0x11 << r + "Ручное управление~Вкл" << "Выполнить пуск привода?"
                               << "Пуск" << "Reg.R2000" << 0x12;
        QTest::newRow("Стоп") << "Стоп" << 0x22 << r + "Ручное управление~Выкл" << "" << "Стоп" << "Reg.R2000"
                              << 0x21;
        QTest::newRow("Аверс") << "Аверс" << 0x22 << r + "Направление~Аверс" << "" << "Аверс" << "Reg.R2000" << 0x12;
        QTest::newRow("Реверс") << "Реверс" << 0x12 << r + "Направление~Реверс" << "" << "Реверс" << "Reg.R2000"
                                << 0x22;
        QTest::newRow("Авр") << "Авр" << 0 << r + "Авария" << "" << "Внешняя авария" << "Reg.R2002" << 1;
        QTest::newRow("Сброс") << "Сброс" << 0 << r + "Рестарт" << "Выполнить СБРОС аварии привода?"
                               << "Сброс аварии" << "Reg.R2002" << 2;
    }
    void commandRunsRightCheckConfirmationJournalAndWrite()
    {
        QFETCH(QString, button);
        QFETCH(int, commandWord);
        QFETCH(QString, right);
        QFETCH(QString, question);
        QFETCH(QString, journal);
        QFETCH(QString, tag);
        QFETCH(int, written);
        Panel p;
        p.set("Reg.R2000", commandWord);
        p.show();
        // Only the exact operation text passes: a wrong one would bring the refusal.
        p.allowOnly(right);
        // The answer has to be prepared before the press. The confirmation is modal and runs
        // inside the mousePress() call, which returns only when the dialog is closed.
        ModalScript modals;
        QString asked;
        bool bellOffered = false;
        if (!question.isEmpty())
            modals.answer(answerConfirmation(true, &asked, &bellOffered));

        // A press without release is enough: the commands start when the button goes down and not
        // on the click.
        QTest::mousePress(p.button(button), Qt::LeftButton);
        // Zero pending means that the prepared answer was used. The count of dialogs seen then
        // proves that nothing else opened, so buttons without a question must show no dialog at
        // all.
        QCOMPARE(modals.pending(), 0);
        QCOMPARE(modals.seen().size(), question.isEmpty() ? 0 : 1);
        QCOMPARE(asked, question);
        // The plant's warning bell is offered before a start, as for a machine.
        QCOMPARE(bellOffered, !question.isEmpty());

        // One press makes exactly one record, holding the drive's full title and the name of the
        // command.
        QCOMPARE(p.store.savedTexts.size(), 1);
        const FakeMessageStore::SavedText &record = p.store.savedTexts.first();
        QCOMPARE(record.messageText, QString("Изменение режима работы"));
        QCOMPARE(record.textColor, 8454016);
        QCOMPARE(record.objectName, fullTitle);
        QCOMPARE(record.data, journal);
        QCOMPARE(record.userId, 12);

        // Journalled before it is queued: the write comes at the drive's next refresh.
        QVERIFY(p.provider.writes().isEmpty());
        // Several refreshes follow, and the list must still hold a single value, so the command is
        // not sent again at the later ones.
        p.tick(3);
        QCOMPARE(p.writesTo(tag), QList<int>{written});
    }

    void refusedRightSendsNothing_data()
    {
        QTest::addColumn<QString>("button");
        for (const char *b : {"Старт", "Стоп", "Аверс", "Реверс", "Авр", "Сброс"})
            QTest::newRow(b) << QString::fromUtf8(b);
    }
    // The one right allowed is a text that none of the buttons asks for. The check comes before
    // the confirmation, so even start and reset show the refusal instead of their question.
    void refusedRightSendsNothing()
    {
        QFETCH(QString, button);
        Panel p;
        p.set("Reg.R2000", 0x11);
        p.show();
        p.allowOnly(QStringLiteral("nothing of this panel"));
        ModalScript modals;
        // Closes the refusal dialog, which is modal as well and would otherwise wait inside the
        // press.
        modals.answer(VisMessageDialog::ResultOk);
        QTest::mousePress(p.button(button), Qt::LeftButton);
        // Only the check's own refusal; no confirmation follows.
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().text, QString("Недостаточно прав на выполнение операции!"));
        QVERIFY(p.store.savedTexts.isEmpty());
        // The refreshes give a command that was queued by mistake the time to go out.
        p.tick(3);
        QVERIFY(p.provider.writes().isEmpty());
    }

    // Stop has no confirmation of its own, so the single dialog seen here must come from the
    // rights check. After it there is neither a journal record nor a write.
    void nobodyLoggedInSendsNothing()
    {
        Panel p;
        p.set("Reg.R2000", 0x22);
        p.show();
        p.project.user()->clear();
        ModalScript modals;
        modals.answer(VisMessageDialog::ResultOk);
        QTest::mousePress(p.editor.stopButton(), Qt::LeftButton);
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY(p.store.savedTexts.isEmpty());
        p.tick(3);
        QVERIFY(p.provider.writes().isEmpty());
    }

    void withoutProjectNoRightCanBeAskedAndNothingGoes()
    {
        Panel p;
        p.show();
        // A second init() replaces the project with null while the drive stays set. Without a
        // project the command ends silently, with no dialog, unlike the case of a user who is not
        // logged in.
        p.editor.init(&p.controller, nullptr);
        ModalScript modals;
        QTest::mousePress(p.editor.stopButton(), Qt::LeftButton);
        QCOMPARE(modals.seen().size(), 0);
        QVERIFY(p.store.savedTexts.isEmpty());
        p.tick(3);
        QVERIFY(p.provider.writes().isEmpty());
    }

    // Start and reset are the two commands that ask first, so only these can be declined.
    void declinedConfirmationSendsNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Старт") << "Старт";
        QTest::newRow("Сброс") << "Сброс";
    }
    void declinedConfirmationSendsNothing()
    {
        QFETCH(QString, button);
        Panel p;
        p.set("Reg.R2000", 0x21);
        p.show();
        ModalScript modals;
        modals.answer(answerConfirmation(false));
        QTest::mousePress(p.button(button), Qt::LeftButton);
        QCOMPARE(modals.seen().size(), 1);
        // The class name tells the confirmation apart from a refused right, which would also be
        // one dialog with nothing sent after it.
        QCOMPARE(modals.seen().first().className, QString("VisMchbControlConfirm"));
        QVERIFY(p.store.savedTexts.isEmpty());
        p.tick(3);
        QVERIFY(p.provider.writes().isEmpty());
    }

    // The modal dialog keeps an event loop running, so buttons can still be pressed while the
    // first command waits for its answer. Those presses must be ignored, the same command and
    // another one alike, with no second dialog and no second record.
    void secondPressWhileConfirmingSendsOnce()
    {
        Panel p;
        p.set("Reg.R2000", 0x21);
        p.show();
        ModalScript modals;
        bool runningWhileAsked = false;
        // This runs inside the first mousePress(), while the question is open. The command has to
        // count as running at that moment, because that is what turns the later presses away.
        modals.answer([&](QDialog *d) {
            runningWhileAsked = p.editor.isCommandRunning();
            // The button is still held down from the first press, so it must be released before it
            // can be pressed again.
            QTest::mouseRelease(p.editor.runButton(), Qt::LeftButton);
            QTest::mousePress(p.editor.runButton(), Qt::LeftButton);
            QTest::mousePress(p.editor.reverseButton(), Qt::LeftButton);
            return answerConfirmation(true)(d);
        });
        QTest::mousePress(p.editor.runButton(), Qt::LeftButton);
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY(runningWhileAsked);
        // The mark is cleared once the command ends. If it stayed set, the panel would take no
        // further command.
        QVERIFY(!p.editor.isCommandRunning());
        QCOMPARE(p.store.savedTexts.size(), 1);
        QCOMPARE(p.store.savedTexts.first().data, QString("Пуск"));
        p.tick(3);
        // Start on 0x21 changes the low digit to run and keeps reverse: 0x22, sent once.
        QCOMPARE(p.writesTo("Reg.R2000"), QList<int>{0x22});
    }

    // A start is computed from the command word, and an old word could carry a direction that no
    // longer holds. After a lost link the word counts as unread until the next refresh, and until
    // then the panel refuses with a message.
    void aCommandNeedsAFreshCommandWord()
    {
        Panel p;
        p.set("Reg.R2000", 0x21);
        p.show();
        // The link drops and comes back: the word must be read again before "Старт".
        p.provider.setReady(false);
        // The drive must refresh once while the link is down, or it would not notice the loss and
        // would still hold the word as read. After the link returns no tick follows, so the press
        // meets an unread word.
        p.tick();
        p.provider.setReady(true);
        ModalScript modals;
        modals.answer(1);
        QTest::mousePress(p.editor.runButton(), Qt::LeftButton);
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY(modals.seen().first().text.contains(QStringLiteral("ещё не прочитано")));
        // Serves two ends: it shows that the refused start was not queued, and it reads the
        // command word again for the second try.
        p.tick();
        QVERIFY(p.provider.writes().isEmpty());
        QVERIFY(p.store.savedTexts.isEmpty());
        // Read again: now it goes, from the fresh value.
        modals.answer(answerConfirmation(true));
        QTest::mouseRelease(p.editor.runButton(), Qt::LeftButton);
        QTest::mousePress(p.editor.runButton(), Qt::LeftButton);
        // The count runs on from the first press: one message about the unread word and one
        // confirmation.
        QCOMPARE(modals.seen().size(), 2);
        p.tick();
        QCOMPARE(p.writesTo("Reg.R2000"), QList<int>{0x22});
    }

    // Reset sends the fixed value 2 to R2002, so unlike start it does not wait for the command
    // word to be read again. Its confirmation is still asked.
    void resetGoesOutEvenBeforeTheWordIsRead()
    {
        // The fault command is no word computed from a register.
        Panel p;
        // Brings the drive into the same state as in the test before: the link is back, but no
        // refresh has read the registers yet.
        p.provider.setReady(false);
        p.tick();
        p.provider.setReady(true);
        ModalScript modals;
        modals.answer(answerConfirmation(true));
        QTest::mousePress(p.editor.resetButton(), Qt::LeftButton);
        QCOMPARE(modals.seen().size(), 1);
        p.tick();
        QCOMPARE(p.writesTo("Reg.R2002"), QList<int>{2});
    }

    // With no drive set, each button found in the panel is pressed and the title is clicked. None
    // may open a dialog or cause a write, and new buttons are covered without a change here.
    void withoutDriveNothingHappens()
    {
        Panel p;
        p.editor.setEquipment(nullptr);
        ModalScript modals;
        for (QPushButton *b : p.editor.widget()->findChildren<QPushButton *>())
            QTest::mousePress(b, Qt::LeftButton);
        QTest::mouseClick(p.editor.titleLabel(), Qt::LeftButton);
        p.tick();
        QVERIFY(p.provider.writes().isEmpty());
        QCOMPARE(modals.seen().size(), 0);
    }
};

WEM_TEST_MAIN(TestVisFreqEditor)
#include "tst_visfreqeditor.moc"
