// The machine sub-panel of the unit control panel: what it shows of the machine, and
// the road of each command: mode check, link check, rights check, confirmation with the
// warning bell, journal record, and the tag write at the machine's next refresh.

#include "tests/support/wemtest.h"

#include "app/visualproject.h"
#include "core/vismessagedialog.h"
#include "core/wemtimer.h"
#include "equipment/eqmchb.h"
#include "equipment/qactivelabel.h"
#include "equipment/vismchbcontrolconfirm.h"
#include "tests/support/confirmationanswer.h"
#include "tests/support/equipmentplant.h"
#include "tests/support/fakemessagestore.h"
#include "tests/support/modalscript.h"
#include "visual/vismchbeditor.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// Full tag names as the provider knows them: the group prefix "Line", a dot, then "MCHB_", the
// machine's tag name K1 and a suffix. The tests write to and look up tags by these exact strings,
// so a change in how the machine composes its tag names shows up here as missing tags.
const QString sost = QStringLiteral("Line.MCHB_K1_Sost");
const QString plata = QStringLiteral("Line.MCHB_K1_Plata");
const QString control = QStringLiteral("Line.MCHB_K1_Control");
const QString blok = QStringLiteral("Line.MCHB_K1_Blok");
const QString bell = QStringLiteral("Line.BEEP");
// The unit's title and the machine's own title joined by one space. The journal record must carry
// it as its object name, and the same text forms the second part of every operation string the
// rights check is asked about.
const QString fullTitle = QStringLiteral("Silo 4 Конвейер");
// Common ending of the messages shown when a command is dropped for a missing link or tag. The
// tests look for this part separately, because the beginning of the message differs with the
// cause.
const QString notSent = QStringLiteral("Команда не отправлена.");

// The tags the plant offers, with their values.
struct PanelTags
{
    int sost = 0;
    int control = 0;
    int blok = 0;
    int plata = 0;
    // Switching one of these off leaves the tag out of the provider altogether, which is different
    // from a tag with value 0: the machine still composes the name but finds nothing behind it.
    bool withControl = true;
    bool withBlok = true;
    bool withBell = true;
};

// A running machine "Конвейер" (tag name K1) in the unit "Silo 4", its sub-panel, a
// message store for the journal and a project whose user is asked for the rights.
struct Panel : EquipmentPlant
{
    EqMCHB *machine = add(new EqMCHB);
    FakeMessageStore store;
    VisualProject project;
    // Declared last, so it is destroyed first, while the project and the store declared above it
    // still exist.
    VisMchbEditor editor;

    // The order matters. The tags exist before the plant runs, one tick then lets the machine read
    // its registers, and only after that does the editor get the controller, the project and the
    // machine. Without the tick a command would meet a machine that has not read its state yet and
    // would be answered with a message instead of being carried out.
    explicit Panel(const PanelTags &t = PanelTags(), bool withStore = true)
    {
        machine->setTitle(QStringLiteral("Конвейер"));
        // The group holds the bell's short name; together with the group's prefix it gives the
        // full name "Line.BEEP" under which the bell tag is added below.
        group.setBeepTagName(QStringLiteral("BEEP"));
        provider.addTag(sost, IWemCurrentTag::TagInt, t.sost);
        provider.addTag(plata, IWemCurrentTag::TagInt, t.plata);
        if (t.withControl)
            provider.addTag(control, IWemCurrentTag::TagInt, t.control);
        if (t.withBlok)
            provider.addTag(blok, IWemCurrentTag::TagInt, t.blok);
        if (t.withBell)
            provider.addTag(bell, IWemCurrentTag::TagInt, 0);
        const QDir dir(wemtest::workDir());
        // A null store stands for a station that keeps no journal. The member store still exists
        // then, but nothing is connected to it, so its savedTexts stay empty.
        controller.setUp(dir.filePath("panel.project.ini"), dir.filePath("wemadmin.ini"), withStore ? &store : nullptr);
        run();
        tick();
        allowAll();
        editor.init(&controller, &project);
        editor.setEquipment(machine);
    }

    // A classic user: the machine commands ask for no numbered right.
    void allowAll() { project.user()->setClassic(QStringLiteral("Иванов"), 5, {}); }
    // An extended user whose rules allow exactly this operation and nothing else.
    void allowOnly(const QString &operation)
    {
        // The rule carries the operation text itself as its expression, so a command passes when
        // it asks for precisely that text. This turns the rights check into a probe of the string
        // the editor builds.
        WemAccessRule rule;
        rule.places = QStringLiteral("*");
        rule.expr = operation;
        rule.allowed = true;
        // The number 12 is the user id that the journal record is later compared with.
        project.user()->setExtended(QStringLiteral("Сидоров"), 12, QStringLiteral("Весовая"),
                                    QList<WemAccessRuleList>{WemAccessRuleList{rule}}, {}, {});
    }
    // The one allowed operation matches no command of the panel, so each command that gets as far
    // as the rights check is refused there.
    void refuseAll() { allowOnly(QStringLiteral("nothing of this panel")); }

    // Filters the provider's recorded writes by full tag name and keeps their order. Values put in
    // with setValue() are not among them, so the list holds what the program sent and not what the
    // test simulated.
    QList<int> writesTo(const QString &tag) const
    {
        QList<int> values;
        for (const FakeTagProvider::Write &w : provider.writes())
            if (w.name == tag)
                values << w.value.toInt();
        return values;
    }
    // Plays the controller: new register values, one tick for the machine to read them, then an
    // explicit refresh of the panel. Without the tick the panel would draw the machine's previous
    // values.
    void show(int sostValue, int controlValue, int blokValue, int plataValue)
    {
        provider.setValue(sost, sostValue);
        provider.setValue(control, controlValue);
        provider.setValue(blok, blokValue);
        provider.setValue(plata, plataValue);
        tick();
        editor.refreshState();
    }
};

// Finds a command button by its caption, which lets the data tables name buttons as the operator
// sees them. A changed caption therefore stops the test program at qFatal() and does not pass
// quietly as a null pointer.
QPushButton *buttonOf(VisMchbEditor &editor, const QString &text)
{
    for (QPushButton *b : {editor.autoButton(), editor.manualOnButton(), editor.manualOffButton(),
                           editor.blockButton(), editor.alarmButton(), editor.restartButton()})
        if (b->text() == text)
            return b;
    qFatal("no such button");
    return nullptr;
}

} // namespace

// The command tests build a new Panel each time, so the writes and journal records they count come
// from that one test.
class TestVisMchbEditor : public QObject
{
    Q_OBJECT
private slots:
    void thePanelFitsBesideTheScheme()
    {
        // Several sub-panels stand in a unit panel beside the scheme: each must stay
        // narrower than a small operator screen.
        VisMchbEditor editor(nullptr);
        // Both hints are checked: the preferred width decides how the panel is laid out when there
        // is room, the minimum width how far a layout may squeeze it. A long caption or state text
        // could push up either one.
        QVERIFY2(editor.panelWidget()->sizeHint().width() < 800,
                 qPrintable(QString::number(editor.panelWidget()->sizeHint().width())));
        QVERIFY(editor.panelWidget()->minimumSizeHint().width() < 800);
    }

    void stateTextFollowsSost_data()
    {
        QTest::addColumn<int>("sost");
        QTest::addColumn<QString>("text");

        QTest::newRow("0") << 0 << "Остановлено";
        QTest::newRow("1") << 1 << "Работает";
        QTest::newRow("2") << 2 << "Запускается...";
        QTest::newRow("3") << 3 << "Останавливается...";
        QTest::newRow("4") << 4 << "Авария";
        QTest::newRow("5") << 5 << "Приостановлено";
        QTest::newRow("6 has no meaning") << 6 << "?";
        QTest::newRow("7") << 7 << "Остановлено. Фаза = 1";
        QTest::newRow("8") << 8 << "Ошибка адреса";
        QTest::newRow("9 beyond the table") << 9 << "???";
        QTest::newRow("-1 below the table") << -1 << "???";
    }
    void stateTextFollowsSost()
    {
        // Hides the tag name of the same spelling inside this function; show() still uses the tag
        // name, since it is a member of Panel.
        QFETCH(int, sost);
        QFETCH(QString, text);
        Panel p;
        p.show(sost, 0, 0, 0);
        QCOMPARE(p.editor.stateLabel()->text(), text);
        // The lookup is also callable without an editor instance and must agree with what the
        // label shows.
        QCOMPARE(VisMchbEditor::stateText(sost), text);
    }

    // Covers two ways to have no machine: one taken away from a working panel, and an editor that
    // was given neither a controller, a project nor a machine. Refreshing must work in both and
    // must not leave the last machine's title or state on show.
    void withoutMachineTheStateIsUnknown()
    {
        Panel p;
        p.editor.setEquipment(nullptr);
        QCOMPARE(p.editor.titleLabel()->text(), QString("-----"));
        p.editor.refreshState();
        QCOMPARE(p.editor.stateLabel()->text(), QString("???"));

        VisMchbEditor fresh;
        QCOMPARE(fresh.titleLabel()->text(), QString("-----"));
        QVERIFY(fresh.panelWidget());
        fresh.refreshState();
        QCOMPARE(fresh.stateLabel()->text(), QString("???"));
    }

    // The mode is read from the two lowest bits of the control register. Bit 0 clear means
    // automatic whatever bit 1 says, so 0x02 is still "АВТ". With bit 0 set, bit 1 chooses between
    // on and off: 0x01 is "ОТКЛ", and 0xF3 has both bits set and is "ВКЛ", its upper bits playing
    // no part.
    void refreshShowsModeBlockingAndFeedback_data()
    {
        QTest::addColumn<int>("controlValue");
        QTest::addColumn<int>("blokValue");
        QTest::addColumn<int>("plataValue");
        QTest::addColumn<QString>("activeMode"); // the one mode button shown pressed

        QTest::newRow("automatic") << 0x00 << 0 << 0 << "АВТ";
        QTest::newRow("automatic, bit 1 alone") << 0x02 << 0 << 1 << "АВТ";
        QTest::newRow("manual off") << 0x01 << 1 << 0 << "ОТКЛ";
        QTest::newRow("manual on, high bits") << 0xF3 << 1 << 1 << "ВКЛ";
    }
    void refreshShowsModeBlockingAndFeedback()
    {
        QFETCH(int, controlValue);
        QFETCH(int, blokValue);
        QFETCH(int, plataValue);
        QFETCH(QString, activeMode);
        Panel p;
        p.show(1, controlValue, blokValue, plataValue);

        // Checks all three mode buttons and not just the active one, so a button left pressed from
        // an earlier mode would fail. Pressed look and bold caption must change together.
        for (QPushButton *b : {p.editor.autoButton(), p.editor.manualOnButton(), p.editor.manualOffButton()}) {
            const bool active = b->text() == activeMode;
            QCOMPARE(b->isDown(), active);
            QCOMPARE(b->font().bold(), active);
        }
        QCOMPARE(p.editor.blockButton()->isDown(), blokValue != 0);
        QCOMPARE(p.editor.blockButton()->font().bold(), blokValue != 0);
        // The alarm button is no mode indicator: it stays in normal weight in all these rows.
        QCOMPARE(p.editor.alarmButton()->font().bold(), false);
        // The lamp follows the feedback register and not the commanded mode: the second row is
        // automatic and still lights it, because its feedback value is 1.
        QCOMPARE(p.editor.feedbackLamp()->palette().color(QPalette::Window),
                 plataValue ? QColor(Qt::yellow) : QColor(Qt::lightGray));
        QCOMPARE(p.editor.feedbackLamp()->size(), QSize(30, 25));
    }

    // The bell tag name is put together without a check for empty parts. No bell name gives
    // "Line.", and a machine outside any unit gives a bare ".". An empty string is thus not the
    // sign of a missing bell, and whether there is one has to be decided by looking for the tag.
    void titleAndBellTagFollowTheMachine_data()
    {
        QTest::addColumn<QString>("place"); // "unit", "outside"
        QTest::addColumn<QString>("ownTitle");
        QTest::addColumn<QString>("beepName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("bellTag");

        QTest::newRow("in a unit") << "unit" << "Конвейер" << "BEEP" << "Silo 4 Конвейер" << "Line.BEEP";
        QTest::newRow("in a unit, no own title") << "unit" << "" << "BEEP" << "Silo 4" << "Line.BEEP";
        QTest::newRow("no bell on the groups") << "unit" << "Конвейер" << "" << "Silo 4 Конвейер" << "Line.";
        // With no unit, "-" takes the place of the unit's title in front of the machine's own.
        QTest::newRow("outside a unit") << "outside" << "Нория" << "" << "- Нория" << ".";
    }
    void titleAndBellTagFollowTheMachine()
    {
        QFETCH(QString, place);
        QFETCH(QString, ownTitle);
        QFETCH(QString, beepName);
        QFETCH(QString, title);
        QFETCH(QString, bellTag);
        Panel p;
        p.group.setBeepTagName(beepName);
        // Never added to the plant, so it belongs to no unit and no group; that is the "outside"
        // case.
        EqMCHB loose;
        EqMCHB *machine = place == "unit" ? p.machine : &loose;
        machine->setTitle(ownTitle);
        // Assigning the machine is what brings the new titles into the label; the test does no
        // tick or refresh after changing them.
        p.editor.setEquipment(machine);
        QCOMPARE(p.editor.titleLabel()->text(), title);
        QCOMPARE(p.editor.bellTagName(), bellTag);
        QCOMPARE(p.editor.equipment(), machine);
        // Plant texts are shown as they stand.
        QCOMPARE(p.editor.titleLabel()->textFormat(), Qt::PlainText);
    }

    // Each row changes just the bits its command owns and carries the others over from the value
    // last read. "АВТ" clears bits 0 and 1, so 0xF3 becomes 0xF0. "ВКЛ" sets both. "ОТКЛ" clears
    // bit 1 and keeps bit 0, so 0x03 becomes 0x01. Writing a constant instead would wipe bits that
    // belong to the controller.
    void commandRunsRightCheckConfirmationJournalAndWrite_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("controlValue");
        QTest::addColumn<int>("blokValue");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("question"); // empty: no confirmation
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("written");

        // Common beginning of the operation strings: a kind, the full title and a section,
        // separated by tildes. Access rules are matched against this text, so altering any part of
        // it changes which stored rules apply.
        const QString r = "Mchb~Silo 4 Конвейер~Режим работы~";
        QTest::newRow("АВТ from manual on") << "АВТ" << 0xF3 << 0 << r + "АВТ" << "Выполнить перевод в режим АВТ?"
                                            << "Автомат" << control << 0xF0;
        QTest::newRow("ВКЛ from automatic") << "ВКЛ" << 0x00 << 0 << r + "Ручное управление~Вкл"
                                            << "Выполнить перевод в режим ВКЛ?" << "Руч.ВКЛ" << control << 0x03;
        QTest::newRow("ОТКЛ from manual on") << "ОТКЛ" << 0x03 << 0 << r + "Ручное управление~Выкл" << ""
                                             << "Руч.ОТКЛ" << control << 0x01;
        // One button serves both directions: it writes the opposite of the blocking value last
        // read, and the journal text names the new state.
        QTest::newRow("Блок on an unblocked machine") << "Блок" << 0 << 0 << r + "Блокирование" << ""
                                                      << "Блокирование контроля - Вкл." << blok << 1;
        QTest::newRow("Блок on a blocked machine") << "Блок" << 0 << 1 << r + "Блокирование" << ""
                                                   << "Блокирование контроля - Выкл." << blok << 0;
        // Sets bit 3 and keeps the rest: 0x13 with 0x08 added is 0x1B. An alarm stop asks no
        // question, so nothing delays it.
        QTest::newRow("Авария") << "Авария" << 0x13 << 0 << r + "Авария" << "" << "Руч.АВАРИЯ" << control << 0x1B;
        // Clears the alarm bit 3 and sets the restart bit 2 while the mode bits stay: 0x0B without
        // 0x08 is 0x03, and with 0x04 added it is 0x07.
        QTest::newRow("Рестарт") << "Рестарт" << 0x0B << 0 << r + "Рестарт" << "Выполнить СБРОС аварии и РЕСТАРТ?"
                                 << "Сброс аварии" << control << 0x07;
    }
    void commandRunsRightCheckConfirmationJournalAndWrite()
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
        p.show(1, controlValue, blokValue, 1);
        // Only the exact operation text passes: a wrong one would bring the refusal.
        p.allowOnly(right);
        ModalScript modals;
        QString asked;
        if (!question.isEmpty())
            modals.answer(answerConfirmation(true, &asked));

        // The confirmation runs as a modal dialog inside this call, so by the time it returns the
        // dialog has been answered and the command has either been queued or dropped.
        QTest::mousePress(buttonOf(p.editor, button), Qt::LeftButton);
        // No scripted answer may be left over; a leftover would mean that the expected question
        // was not asked.
        QCOMPARE(modals.pending(), 0);
        QCOMPARE(asked, question);
        // Catches a surplus dialog too, for example a question for "ОТКЛ", which has to act
        // without one.
        QCOMPARE(modals.seen().size(), question.isEmpty() ? 0 : 1);

        // The record is made as soon as the command is accepted, one tick earlier than the tag
        // write.
        QCOMPARE(p.store.savedTexts.size(), 1);
        const FakeMessageStore::SavedText &record = p.store.savedTexts.first();
        QCOMPARE(record.messageText, QString("Изменение режима работы"));
        QCOMPARE(record.textColor, 8454016);
        QCOMPARE(record.backColor, 0);
        QCOMPARE(record.objectName, fullTitle);
        QCOMPARE(record.data, journal);
        QCOMPARE(record.userId, 12);
        QCOMPARE(record.placeId, p.project.placeId());

        // Queued: it reaches the provider right after the machine's next read.
        QVERIFY(p.writesTo(tag).isEmpty());
        p.tick();
        QCOMPARE(p.writesTo(tag), QList<int>{written});
        // Counts writes to all tags, so a stray write to the bell or to the other register would
        // fail here.
        QCOMPARE(p.provider.writes().size(), 1);
    }

    // The journal count shows the moment of action: it rises to 1 at the press and stays there
    // through the release, so one full click gives one command.
    void commandsActOnPressNotOnRelease()
    {
        Panel p;
        QPushButton *alarm = p.editor.alarmButton();
        // A release without a press (the press began elsewhere) commands nothing.
        QTest::mouseRelease(alarm, Qt::LeftButton);
        QVERIFY(p.store.savedTexts.isEmpty());
        QTest::mousePress(alarm, Qt::LeftButton);
        QCOMPARE(p.store.savedTexts.size(), 1);
        QTest::mouseRelease(alarm, Qt::LeftButton);
        QCOMPARE(p.store.savedTexts.size(), 1);
        p.tick();
        QCOMPARE(p.writesTo(control).size(), 1);
    }

    // The mode check comes first and compares modes, not register values: 0x02 already counts as
    // automatic, so "АВТ" does not write 0x00 merely to clear bit 1.
    void modeAlreadySetSendsNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("controlValue");

        QTest::newRow("АВТ in automatic") << "АВТ" << 0x00;
        QTest::newRow("АВТ in automatic, bit 1 alone") << "АВТ" << 0x02;
        QTest::newRow("ВКЛ in manual on") << "ВКЛ" << 0x03;
        QTest::newRow("ОТКЛ in manual off") << "ОТКЛ" << 0x01;
    }
    void modeAlreadySetSendsNothing()
    {
        QFETCH(QString, button);
        QFETCH(int, controlValue);
        Panel p;
        p.show(1, controlValue, 0, 1);
        // Not even the rights check: a refusing user would bring its message.
        p.refuseAll();
        ModalScript modals;
        QTest::mousePress(buttonOf(p.editor, button), Qt::LeftButton);
        QVERIFY(modals.seen().isEmpty());
        QVERIFY(p.store.savedTexts.isEmpty());
        // A write leaves at a machine refresh, so an empty list right after the press would prove
        // little. Two ticks give a wrongly queued write the chance to appear.
        p.tick(2);
        QVERIFY(p.provider.writes().isEmpty());
    }

    // One row per kind of command: a mode change that would be confirmed, the blocking that needs
    // no confirmation, and the restart.
    void refusedRightEndsTheCommand_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("ВКЛ") << "ВКЛ";
        QTest::newRow("Блок") << "Блок";
        QTest::newRow("Рестарт") << "Рестарт";
    }
    void refusedRightEndsTheCommand()
    {
        QFETCH(QString, button);
        Panel p;
        // Manual off, so "ВКЛ" is a real change of mode and gets past the mode check to the rights
        // check.
        p.show(4, 0x01, 0, 0);
        p.refuseAll();
        ModalScript modals;
        modals.answer(VisMessageDialog::ResultOk);
        QTest::mousePress(buttonOf(p.editor, button), Qt::LeftButton);
        // Only the check's own refusal; no confirmation follows.
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().text, QString("Недостаточно прав на выполнение операции!"));
        QVERIFY(p.store.savedTexts.isEmpty());
        p.tick(2);
        QVERIFY(p.provider.writes().isEmpty());
    }

    // With no user the check ends in one message, and even the alarm command, which has no
    // confirmation to stop it, goes no further.
    void nobodyLoggedInSendsNothing()
    {
        Panel p;
        p.project.user()->clear();
        ModalScript modals;
        modals.answer(VisMessageDialog::ResultOk);
        QTest::mousePress(p.editor.alarmButton(), Qt::LeftButton);
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY(p.store.savedTexts.isEmpty());
        p.tick(2);
        QVERIFY(p.provider.writes().isEmpty());
    }

    // The starting values differ from the mode asked for, since otherwise the command would end
    // before its question. The user has the rights here, so the declined dialog is the one thing
    // that stops it.
    void declinedConfirmationSendsNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("controlValue");
        QTest::newRow("АВТ") << "АВТ" << 0x01;
        QTest::newRow("ВКЛ") << "ВКЛ" << 0x00;
        QTest::newRow("Рестарт") << "Рестарт" << 0x08;
    }
    void declinedConfirmationSendsNothing()
    {
        QFETCH(QString, button);
        QFETCH(int, controlValue);
        Panel p;
        p.show(4, controlValue, 0, 0);
        ModalScript modals;
        modals.answer(answerConfirmation(false));
        QTest::mousePress(buttonOf(p.editor, button), Qt::LeftButton);
        QCOMPARE(modals.seen().size(), 1);
        // A declined command leaves no trace in the journal either: records stand for commands
        // given, not for attempts.
        QVERIFY(p.store.savedTexts.isEmpty());
        p.tick(2);
        QVERIFY(p.provider.writes().isEmpty());
    }

    // The message depends on the cause: a provider that is absent or not ready is reported as a
    // lost link, while a missing tag is reported by its full name. Each register is looked for by
    // the command that needs it, so "Рестарт" misses the control tag and "Блок" the blocking tag.
    void missingLinkOrTagIsToldAndSendsNothing_data()
    {
        QTest::addColumn<QString>("fault"); // "not ready", "no provider", "no control tag", "no blok tag"
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("told");

        QTest::newRow("provider not ready") << "not ready" << "ВКЛ" << "Нет связи с контроллером";
        QTest::newRow("no provider") << "no provider" << "Авария" << "Нет связи с контроллером";
        QTest::newRow("no control tag") << "no control tag" << "Рестарт" << "Line.MCHB_K1_Control";
        QTest::newRow("no blok tag") << "no blok tag" << "Блок" << "Line.MCHB_K1_Blok";
    }
    void missingLinkOrTagIsToldAndSendsNothing()
    {
        QFETCH(QString, fault);
        QFETCH(QString, button);
        QFETCH(QString, told);
        PanelTags tags;
        tags.withControl = fault != "no control tag";
        tags.withBlok = fault != "no blok tag";
        Panel p(tags);
        if (fault == "not ready")
            p.provider.setReady(false);
        if (fault == "no provider") {
            p.group.setDataProvider(WemLink());
            // Started again after the group has lost its provider, so that the press meets a
            // machine without one.
            p.machine->start(&p.controller);
        }
        ModalScript modals;
        modals.answer(VisMessageDialog::ResultOk);
        QTest::mousePress(buttonOf(p.editor, button), Qt::LeftButton);
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().className, QString("VisMessageDialog"));
        QVERIFY2(modals.seen().first().text.contains(told), qPrintable(modals.seen().first().text));
        QVERIFY(modals.seen().first().text.contains(notSent));
        QVERIFY(p.store.savedTexts.isEmpty());
        // The link is restored before the ticks on purpose. With the provider still not ready, a
        // command wrongly left in the queue could stay unseen.
        p.provider.setReady(true);
        p.tick(2);
        QVERIFY(p.provider.writes().isEmpty());
    }

    // The values are chosen so that a stale zero gives a different result from the true register.
    // With 0x21 read back, "ВКЛ" gives 0x21 plus bit 1, that is 0x23, and "Авария" gives 0x21 plus
    // bit 3, that is 0x29. The blocked machine must be unblocked, which means a write of 0.
    void commandWaitsForTheRegisterReadAfterTheLinkCameBack_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("written");
        // Computed from the reset 0, "ВКЛ" would write 0x03 and clear bit 5 the
        // controller had set; "Блок" would block the blocked machine again.
        QTest::newRow("ВКЛ over 0x21") << "ВКЛ" << control << 0x23;
        QTest::newRow("Авария over 0x21") << "Авария" << control << 0x29;
        QTest::newRow("Блок of a blocked machine") << "Блок" << blok << 0;
    }
    void commandWaitsForTheRegisterReadAfterTheLinkCameBack()
    {
        QFETCH(QString, button);
        QFETCH(QString, tag);
        QFETCH(int, written);
        PanelTags tags;
        tags.sost = 1;
        tags.control = 0x21;
        tags.blok = 1;
        tags.plata = 1;
        Panel p(tags);
        p.editor.refreshState();
        QCOMPARE(p.editor.stateLabel()->text(), QString("Работает"));

        // The link drops: the machine's next refresh forgets its registers. It is back
        // before the machine has read them again.
        p.provider.setReady(false);
        p.tick();
        // No tick follows, so the provider is ready while the machine still has no register
        // values. A check of the link alone would let a command through at this point.
        p.provider.setReady(true);
        p.editor.refreshState();
        // Unknown, not "Остановлено" in automatic.
        QCOMPARE(p.editor.stateLabel()->text(), QString("???"));
        // "АВТ" is the telling one: a control value reset to 0 would decode as automatic and show
        // it pressed.
        for (QPushButton *b : {p.editor.autoButton(), p.editor.manualOnButton(), p.editor.manualOffButton(),
                               p.editor.blockButton()})
            QVERIFY2(!b->isDown(), qPrintable(b->text()));

        ModalScript modals;
        modals.answer(VisMessageDialog::ResultOk);
        QTest::mousePress(buttonOf(p.editor, button), Qt::LeftButton);
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().text, QStringLiteral("Состояние устройства ещё не прочитано после восстановления связи. Команда не отправлена."));
        QVERIFY(p.store.savedTexts.isEmpty());
        // This tick reads the registers again. It must not send the refused command late: the
        // operator has been told that it was not sent and has to press again.
        p.tick();
        QVERIFY(p.provider.writes().isEmpty());

        p.editor.refreshState();
        QCOMPARE(p.editor.stateLabel()->text(), QString("Работает"));
        QVERIFY(p.editor.blockButton()->isDown());
        // Of the three commands "ВКЛ" alone asks a question; an answer scripted for the others
        // would stay unused.
        if (button == "ВКЛ")
            modals.answer(answerConfirmation(true));
        QTest::mousePress(buttonOf(p.editor, button), Qt::LeftButton);
        p.tick();
        QCOMPARE(p.writesTo(tag), QList<int>{written});
        // One record from two presses: the refused one was not journalled.
        QCOMPARE(p.store.savedTexts.size(), 1);
    }

    // The link was there when the command began and is lost while the dialog waits for the bell,
    // so the check made before the dialog is out of date once it closes. The command needs a
    // second look at the link before it is journalled and queued.
    void linkLostDuringTheBellWaitIsToldAndSendsNothing()
    {
        Panel p;
        ModalScript modals;
        // Runs inside the mouse press below, so the captured references stay valid. The handler
        // reports whatever the dialog decided for itself and does not force a result.
        modals.answer([&](QDialog *d) {
            auto *dialog = qobject_cast<VisMchbControlConfirm *>(d);
            QSignalSpy accepted(dialog, &QDialog::accepted);
            dialog->bellOption()->setChecked(true);
            dialog->executeButton()->click();
            // Plays the controller taking up the bell request; the dialog then has a ringing bell
            // to wait for when the link goes.
            p.provider.setValue(bell, 1);
            WemClock::advance(2000);
            p.provider.setReady(false);
            WemClock::advance(30000);
            return accepted.isEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        modals.answer(VisMessageDialog::ResultOk);
        QTest::mousePress(p.editor.manualOnButton(), Qt::LeftButton);
        // The confirmation first, then the message that nothing was sent.
        QCOMPARE(modals.seen().size(), 2);
        QVERIFY(modals.seen().last().text.contains(notSent));
        QVERIFY(p.store.savedTexts.isEmpty());
        // Only the bell was rung.
        QCOMPARE(p.provider.writes().size(), 1);
        QCOMPARE(p.provider.writes().first().name, bell);
        p.provider.setReady(true);
        p.tick(2);
        QCOMPARE(p.provider.writes().size(), 1);
    }

    // The order under test is bell, end of the bell, journal record, control write. The dialog
    // writes 1 to the bell tag and stays open until the tag is back at 0; the command follows
    // after that.
    void bellRingsBeforeTheCommand()
    {
        Panel p;
        ModalScript modals;
        int journalledDuringWait = -1;
        int acceptedAfterMs = -1;
        bool bellOffered = false;
        modals.answer([&](QDialog *d) {
            auto *dialog = qobject_cast<VisMchbControlConfirm *>(d);
            QSignalSpy accepted(dialog, &QDialog::accepted);
            bellOffered = dialog->bellOption()->isEnabled();
            dialog->bellOption()->setChecked(true);
            dialog->executeButton()->click();
            p.provider.setValue(bell, 1);
            // Plays the controller ending the bell after five seconds. The program itself does not
            // write the 0, which the later comparison of the bell writes with a single 1 confirms.
            WemTimer::singleShot(5000, dialog, [&] { p.provider.setValue(bell, 0); });
            // Advances in half-second steps and stops at the first step after which the dialog has
            // accepted. With the bell falling at 5000 ms that is the tenth step. If the dialog did
            // not accept, the loop would run on to 40000 and fail the comparison.
            for (int ms = 500; ms <= 40000 && accepted.isEmpty(); ms += 500) {
                WemClock::advance(500);
                acceptedAfterMs = ms;
            }
            journalledDuringWait = p.store.savedTexts.size();
            return accepted.isEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        QTest::mousePress(p.editor.manualOnButton(), Qt::LeftButton);
        QVERIFY(bellOffered);
        QCOMPARE(acceptedAfterMs, 5000);
        QCOMPARE(journalledDuringWait, 0);
        QCOMPARE(p.store.savedTexts.size(), 1);
        QCOMPARE(p.writesTo(bell), QList<int>{1});
        // The bell write goes out at once from the dialog, while the control write still waits for
        // the machine's refresh.
        QVERIFY(p.writesTo(control).isEmpty());
        p.tick();
        QCOMPARE(p.writesTo(control), QList<int>{0x03});
    }

    // The group still names a bell here, but the provider has no such tag. The option must then be
    // disabled, and the command must go through without a warning, because waiting for a tag that
    // does not exist would block the restart.
    void machineWithoutBellTagConfirmsWithoutBell()
    {
        PanelTags tags;
        tags.withBell = false;
        Panel p(tags);
        ModalScript modals;
        // Starts as true, so the test also fails if the handler does not run at all.
        bool optionEnabled = true;
        modals.answer([&](QDialog *d) {
            optionEnabled = qobject_cast<VisMchbControlConfirm *>(d)->bellOption()->isEnabled();
            return answerConfirmation(true)(d);
        });
        QTest::mousePress(p.editor.restartButton(), Qt::LeftButton);
        QVERIFY(!optionEnabled);
        QCOMPARE(p.store.savedTexts.size(), 1);
        p.tick();
        QCOMPARE(p.provider.writes().size(), 1);
        // From register 0 there is no alarm bit to clear, so just the restart bit 2 is set.
        QCOMPARE(p.writesTo(control), QList<int>{0x04});
    }

    // A modal dialog keeps an event loop running, and the presses sent from inside it reach the
    // panel's buttons directly. The running flag has to turn them away. Alarm and blocking are the
    // sharper cases, since they ask no question and would otherwise be journalled and queued
    // behind the open dialog.
    void secondPressWhileConfirmingSendsOnce()
    {
        Panel p;
        ModalScript modals;
        bool runningWhileAsked = false;
        modals.answer([&](QDialog *d) {
            runningWhileAsked = p.editor.isCommandRunning();
            // The same button again, and another command, while the first is asked.
            QTest::mousePress(p.editor.manualOnButton(), Qt::LeftButton);
            QTest::mousePress(p.editor.alarmButton(), Qt::LeftButton);
            QTest::mousePress(p.editor.blockButton(), Qt::LeftButton);
            return answerConfirmation(true)(d);
        });
        QTest::mousePress(p.editor.manualOnButton(), Qt::LeftButton);
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY(runningWhileAsked);
        // The flag must be cleared once the command ends, or the panel would ignore every later
        // press.
        QVERIFY(!p.editor.isCommandRunning());
        QCOMPARE(p.store.savedTexts.size(), 1);
        QCOMPARE(p.store.savedTexts.first().data, QString("Руч.ВКЛ"));
        p.tick(2);
        QCOMPARE(p.provider.writes().size(), 1);
        QCOMPARE(p.writesTo(control), QList<int>{0x03});

        // The panel takes commands again afterwards.
        QTest::mousePress(p.editor.alarmButton(), Qt::LeftButton);
        QCOMPARE(p.store.savedTexts.size(), 2);
    }

    // The journal is optional: without a store the record is skipped, and the command may not
    // depend on it.
    void withoutMessageStoreTheCommandStillGoes()
    {
        Panel p(PanelTags(), false);
        QTest::mousePress(p.editor.alarmButton(), Qt::LeftButton);
        QVERIFY(p.store.savedTexts.isEmpty());
        p.tick();
        QCOMPARE(p.writesTo(control), QList<int>{0x08});
    }

    // Rights are asked through the project's user. With no project there is nobody to ask, and the
    // command counts as refused, not as allowed.
    void withoutProjectNoRightCanBeAskedAndNothingGoes()
    {
        Panel p;
        p.editor.init(&p.controller, nullptr);
        QTest::mousePress(p.editor.alarmButton(), Qt::LeftButton);
        QVERIFY(p.store.savedTexts.isEmpty());
        p.tick(2);
        QVERIFY(p.provider.writes().isEmpty());
    }

    // The title is a label that reacts to the mouse, but on this panel a click on it must reach
    // neither the journal nor a tag.
    void titleClickCommandsNothing()
    {
        Panel p;
        QTest::mouseClick(p.editor.titleLabel(), Qt::LeftButton);
        QVERIFY(p.store.savedTexts.isEmpty());
        p.tick();
        QVERIFY(p.provider.writes().isEmpty());
    }
};

// The test class is declared in this source file, so the code moc generates for it is included
// after the class; without it Q_OBJECT would not link.
WEM_TEST_MAIN(TestVisMchbEditor)
#include "tst_vismchbeditor.moc"
