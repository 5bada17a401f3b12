/*
 * Drives the radio buttons, check box and combo box of a screen against a fake plant and checks
 * what reaches the controller, the journal and the variables. InputScreen binds the inputs to V0
 * to V4. A test usually sets variables with setVar(), starts the screen with run(), acts on a
 * widget, and calls tick() so that the refresh and the writes take place. Values written by the
 * inputs are read back with var(), while setVar() plays the plant, so a test that wants the plant
 * to follow a write sets the variable itself. The common rule checked is that an operator's choice
 * is written after the controller agrees, while a change coming from the plant is merely shown.
 */
#include "tests/support/wemtest.h"

#include "core/classlogger.h"
#include "core/classregistry.h"
#include "core/filetext.h"
#include "tests/support/fakecardreader.h"
#include "tests/support/fakemessagestore.h"
#include "tests/support/indicatorscreen.h"
#include "tests/support/listkeys.h"
#include "tests/support/modalscript.h"
#include "tests/support/platformclick.h"
#include "visual/vischeckbox.h"
#include "visual/vischangeroutectrl.h"
#include "visual/viscombobox.h"
#include "visual/vispqmctrl.h"
#include "visual/visradiobutton.h"
#include "visual/visuniversalctrl.h"

#include <QSignalSpy>

namespace {

// Flattens a parameter map to texts of the form key=value, so that it can be compared with a plain
// string list and a failure prints readably. A map with Сушилка under 1 and Вкл under 2 gives
// "1=Сушилка" and "2=Вкл"; a key that is absent gives no entry, unlike a key with an empty text,
// which gives "1=".
QStringList visInputsMap(const UserActionParams &params)
{
    QStringList got;
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        got << QString::number(it.key()) + "=" + it.value();
    return got;
}

// Three radio buttons on V0 .. V2 of the page and a check box on V3 and a combo box on
// V4, all asking the recording controller.
struct InputScreen : IndicatorScreen
{
    // The position in the list equals the index of the variable: radios[2] is bound to V2 and
    // carries the text Режим 3.
    QList<VisRadioButton *> radios;
    VisCheckBox *check = new VisCheckBox;
    VisComboBox *combo = new VisComboBox;

    InputScreen()
    {
        for (int i = 0; i < 3; ++i) {
            auto *radio = add(new VisRadioButton, QStringLiteral("R%1").arg(i));
            radio->setText(QStringLiteral("Режим %1").arg(i + 1));
            bind(radio, i);
            radios << radio;
        }
        add(check, "Check");
        check->setText("Подсушка");
        bind(check, 3);
        add(combo, "Combo");
        // The position of an item is the value its variable holds: 0 for Авто, 1 for Ручной, 2 for
        // Наладка.
        combo->setItems({"Авто", "Ручной", "Наладка"});
        bind(combo, 4);
    }
    // The three radio buttons share one variable set, which is how a click on one of them can put
    // zeros in the variables of the other two.
    void bind(VisVarInputBase *input, int index)
    {
        input->setEqVarSet(WemLink(vars));
        input->setVarIndex(index);
        input->setController(WemLink(controller));
    }
    // Puts the controller in the group and makes it the check box's controller; the
    // journal goes to the store.
    void bindCheckTo(UserActionController *ctrl, const QString &name, FakeMessageStore *store)
    {
        // The store has to be given to the plant's controller for records to arrive in it; the
        // empty file names mean that this set-up names no files.
        plant.controller.setUp(QString(), QString(), store);
        ctrl->setObjectName(name);
        if (!group->addChild(ctrl))
            qFatal("InputScreen: the controller does not fit in the group");
        // Replaces the recording controller that bind() linked in the constructor, so
        // controller->confirmed and controller->done no longer tell anything about the check box.
        check->setController(WemLink(ctrl));
    }
    // The last value written to variable i, -1 when none was.
    int var(int i) const
    {
        const QString name = QStringLiteral("Line.V%1").arg(i);
        const QList<FakeTagProvider::Write> &writes = plant.provider.writes();
        // Runs from the newest write back, so with 0 and then 1 written to the same tag the answer
        // is 1. Letter case is ignored in the tag name.
        for (int w = writes.size() - 1; w >= 0; --w) {
            if (writes.at(w).name.compare(name, Qt::CaseInsensitive) == 0)
                return writes.at(w).value.toInt();
        }
        return -1;
    }
};

} // namespace

class TestVisInputs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerComponentClasses(); }

    void aRadioButtonWritesOneAndZeroToItsSiblings()
    {
        InputScreen screen;
        // V0 at 1 makes the first radio button the marked one when the screen starts, so the click
        // on the third has a mark to take over.
        screen.setVar(0, 1);
        screen.run();
        QVERIFY(screen.radios[0]->radioWdg()->isChecked());
        screen.radios[2]->radioWdg()->click();
        screen.tick();
        // One click leads to three writes: 1 to the button's own variable and 0 to both siblings,
        // the one that was already 0 included. The controller is nevertheless asked once and told
        // once.
        QCOMPARE(screen.var(0), 0);
        QCOMPARE(screen.var(1), 0);
        QCOMPARE(screen.var(2), 1);
        QCOMPARE(screen.controller->confirmed.size(), 1);
        QCOMPARE(screen.controller->done.size(), 1);
        // Plays the plant's answer by putting the written values in the variables. The marks on
        // the screen follow the variables at the next refresh.
        screen.setVar(0, 0);
        screen.setVar(2, 1);
        screen.tick();
        QVERIFY(!screen.radios[0]->radioWdg()->isChecked());
        QVERIFY(screen.radios[2]->radioWdg()->isChecked());
        // The check box and the combo box are no siblings of a radio button.
        QCOMPARE(screen.var(3), -1);
        QCOMPARE(screen.var(4), -1);
    }

    void aCheckedRadioButtonClickedAgainStillWrites()
    {
        InputScreen screen;
        screen.setVar(1, 1);
        screen.setVar(2, 1); // a second mark set from elsewhere
        screen.run();
        QVERIFY(screen.radios[1]->radioWdg()->isChecked());
        // The click takes the mark off on the screen, yet it is a choice.
        screen.radios[1]->radioWdg()->click();
        QVERIFY(!screen.radios[1]->radioWdg()->isChecked());
        screen.tick();
        // The click is handled as choosing this button, whatever mark the widget shows afterwards:
        // V1 gets 1 again and V2, the second mark, gets 0.
        QCOMPARE(screen.var(0), 0);
        QCOMPARE(screen.var(1), 1);
        QCOMPARE(screen.var(2), 0);
        // V1 still holds 1, so V2 is the one variable that has to follow the writes before the
        // refresh restores the right marks.
        screen.setVar(2, 0);
        screen.tick();
        QVERIFY(screen.radios[1]->radioWdg()->isChecked());
        QVERIFY(!screen.radios[2]->radioWdg()->isChecked());
    }

    void aRefusedRadioButtonTouchesNothing()
    {
        InputScreen screen;
        screen.setVar(0, 1);
        // The recorder now refuses in confirmAction, and that has to stop the zeros for the
        // siblings as well as the button's own 1.
        screen.controller->confirms = false;
        screen.run();
        screen.radios[1]->radioWdg()->click();
        screen.tick();
        QVERIFY(screen.plant.provider.writes().isEmpty());
        QVERIFY(screen.controller->done.isEmpty());
        // The click had moved the mark on the screen; the refresh brings it back to what the
        // variables say.
        QVERIFY(screen.radios[0]->radioWdg()->isChecked());
        QVERIFY(!screen.radios[1]->radioWdg()->isChecked());
    }

    void uncheckingWritesZeroWithoutTheController()
    {
        InputScreen screen;
        screen.setVar(0, 1);
        screen.run();
        // Clears the mark through the component and not by a click. The 0 goes to the button's own
        // variable without the controller being asked.
        screen.radios[0]->setChecked(false);
        screen.tick();
        QCOMPARE(screen.var(0), 0);
        QVERIFY(screen.controller->confirmed.isEmpty());
    }

    void theControllerGetsTheMapOfTheTable_data()
    {
        // The text in ctrlInfo is split at the semicolons, and the kind of input decides which
        // field goes under which key of the map. The two last columns differ for a check box,
        // which does not go through confirmAction.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("ctrlInfo");
        QTest::addColumn<bool>("on"); // check box: ticked; combo box: item 1
        QTest::addColumn<QStringList>("confirmed");
        QTest::addColumn<QStringList>("done");
        // Without a separator the whole text is the object under key 1, and key 2 gets the default
        // Вкл.
        QTest::newRow("radio, no separator") << "radio" << "Сушилка" << true << QStringList{"1=Сушилка", "2=Вкл"}
                                             << QStringList{"1=Сушилка", "2=Вкл"};
        // An empty text is still treated as an object name: key 1 is present with an empty value.
        QTest::newRow("radio, empty") << "radio" << "" << true << QStringList{"1=", "2=Вкл"}
                                      << QStringList{"1=", "2=Вкл"};
        // With four fields a radio button passes them on unchanged, the first under key 0 and the
        // fourth under key 3.
        QTest::newRow("radio, four fields")
            << "radio" << "Режим;Сушилка;Сушка;Включить?" << true
            << QStringList{"0=Режим", "1=Сушилка", "2=Сушка", "3=Включить?"}
            << QStringList{"0=Режим", "1=Сушилка", "2=Сушка", "3=Включить?"};
        // The text of the chosen item takes key 2, here Ручной for item 1, which moves the third
        // field to key 3. The fourth field is dropped.
        QTest::newRow("combo, four fields") << "combo" << "Режим;Сушилка;Сменить?;лишнее" << true
                                            << QStringList{"0=Режим", "1=Сушилка", "2=Ручной", "3=Сменить?"}
                                            << QStringList{"0=Режим", "1=Сушилка", "2=Ручной", "3=Сменить?"};
        // Fields three and four are the texts for ticked and cleared, five and six the matching
        // state texts. Ticking picks Вкл for key 2 and Включено for key 3. The empty object field
        // leaves key 1 out altogether.
        QTest::newRow("check, ticked, empty object")
            << "check" << "Подсушка;;Вкл;Выкл;Включено;Выключено" << true << QStringList{}
            << QStringList{"0=Подсушка", "2=Вкл", "3=Включено"};
        // Clearing picks the fourth field, Выкл, for key 2. There are no state texts, so key 3 is
        // missing.
        QTest::newRow("check, cleared") << "check" << "Подсушка;;Вкл;Выкл" << false << QStringList{}
                                        << QStringList{"0=Подсушка", "2=Выкл"};
        // A single field becomes the object under key 1, and with no texts for the two states key
        // 2 carries the bare value, 1 for ticked.
        QTest::newRow("check, defaults") << "check" << "Подсушка" << true << QStringList{}
                                         << QStringList{"1=Подсушка", "2=1"};
    }
    void theControllerGetsTheMapOfTheTable()
    {
        QFETCH(QString, input);
        QFETCH(QString, ctrlInfo);
        QFETCH(bool, on);
        QFETCH(QStringList, confirmed);
        QFETCH(QStringList, done);
        InputScreen screen;
        // The box must start ticked for the click to clear it, and it takes its state from V3, so
        // the variable is set before the screen runs.
        if (input == "check" && !on)
            screen.setVar(3, 1);
        screen.run();
        if (input == "radio") {
            screen.radios[0]->setCtrlInfo(ctrlInfo);
            screen.radios[0]->radioWdg()->click();
        } else if (input == "combo") {
            screen.combo->setCtrlInfo(ctrlInfo);
            // Changing the index from outside while the screen runs counts as a choice, as if the
            // operator had picked item 1.
            screen.combo->comboWdg()->setCurrentIndex(1);
        } else {
            screen.check->setCtrlInfo(ctrlInfo);
            screen.check->checkWdg()->click();
        }
        QStringList gotConfirmed;
        for (const UserActionParams &p : qAsConst(screen.controller->confirmed))
            gotConfirmed << visInputsMap(p);
        QCOMPARE(gotConfirmed, confirmed);
        // The check box asks with doAction alone, the others with confirmAction and then
        // actionDone: the recorder keeps doAction and actionDone alike.
        QCOMPARE(screen.controller->done.size(), 1);
        QCOMPARE(visInputsMap(screen.controller->done.first()), done);
        screen.tick();
        if (input == "combo")
            QCOMPARE(screen.var(4), 1);
        if (input == "check")
            QCOMPARE(screen.var(3), on ? 1 : 0);
    }

    void aCheckBoxWritesOnlyOperatorChanges()
    {
        InputScreen screen;
        screen.run();
        // The change comes from the plant. Showing it must not be taken for an operator's tick, or
        // the box would write back the value it has just read; the second tick gives such an echo
        // time to appear.
        screen.setVar(3, 1);
        screen.tick();
        QVERIFY(screen.check->isChecked());
        screen.tick();
        QVERIFY(screen.controller->done.isEmpty());
        QVERIFY(screen.plant.provider.writes().isEmpty());
        // The operator clears it: that is written.
        screen.check->checkWdg()->click();
        screen.tick();
        QCOMPARE(screen.var(3), 0);
        QCOMPARE(screen.controller->done.size(), 1);
    }

    void aSignedCheckBoxChangeIsJournalledOnce()
    {
        InputScreen screen;
        FakeMessageStore store;
        // VisPQMCtrl keeps its record in the store, so exactly one saved text shows that the click
        // was not journalled once more at the write or the refresh.
        screen.bindCheckTo(new VisPQMCtrl, "Sign", &store);
        screen.check->setCtrlInfo("Подсушка;Сушилка 1;Вкл;Выкл");
        screen.run();
        screen.check->checkWdg()->click();
        screen.tick();
        QCOMPARE(screen.var(3), 1);
        QCOMPARE(store.savedTexts.size(), 1);
        // The box goes from cleared to ticked, so the third field of ctrlInfo is the one recorded.
        QCOMPARE(store.savedTexts.first().data, QStringLiteral("Вкл"));
    }

    void theRouteParametersJournalTheClickAfterACardWait_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("text");
        // The text is that of the state the click chooses, the opposite of `before`: from 0 the
        // box is ticked and the journal says On.
        QTest::newRow("ticked") << 0 << "On";
        QTest::newRow("cleared") << 1 << "Off";
    }
    void theRouteParametersJournalTheClickAfterACardWait()
    {
        // The user confirms route parameters by card; while the card is awaited the
        // refresh shows the box its variable, which still holds the state before the click.
        QFETCH(int, before);
        QFETCH(QString, text);
        InputScreen screen;
        FakeMessageStore store;
        screen.bindCheckTo(new VisChangeRouteCtrl, "Change", &store);
        screen.setVar(3, before);
        screen.run();
        // Turns the screen's current user into one who has to lay a card, so the click below opens
        // a modal wait instead of going through at once.
        makeCardUser(screen.screens.user(), QStringLiteral("Параметры"));
        QCOMPARE(screen.check->isChecked(), before == 1);
        bool shownBack = false;
        ModalScript modals;
        // Has to be prepared before the click, because click() does not return until the modal
        // wait is over. The lambda runs inside that wait and refreshes the screen there.
        modals.answer(layCardAfter(screen.reader, [&] {
            screen.tick();
            // True when the refresh has put the box back to the state before the click, which
            // shows that the test really met the situation it is about.
            shownBack = screen.check->isChecked() == (before == 1);
        }));
        screen.check->checkWdg()->click();
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY(shownBack);
        QCOMPARE(store.savedTexts.size(), 1);
        // No ctrlInfo is set, so the caption of the box serves as the object name and On or Off as
        // the data.
        QCOMPARE(store.savedTexts.first().objectName, QStringLiteral("Подсушка"));
        QCOMPARE(store.savedTexts.first().data, text);
        screen.tick();
        // Both journal and variable must follow the state clicked, not the one shown. With 0
        // before, the box shows cleared during the wait, yet On is recorded and 1 written.
        QCOMPARE(screen.var(3), before == 1 ? 0 : 1);
    }

    // The list shows a long item cut to the display bound; the journal takes the whole
    // choice.
    void aComboBoxJournalsTheWholeChoice_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("shownLength");
        // Shown whole, so this row needs three times maxQuoted to stay within maxCaption. It makes
        // sure that the shorter bound for quotes is not applied to the list.
        QTest::newRow("longer than a quote") << 3 * filetext::maxQuoted << 3 * filetext::maxQuoted;
        QTest::newRow("the display bound") << filetext::maxCaption << filetext::maxCaption;
        // The list keeps maxCaption characters of the item and adds one more to them, hence the +
        // 1.
        QTest::newRow("past the display bound") << 5 * filetext::maxCaption << filetext::maxCaption + 1;
    }
    void aComboBoxJournalsTheWholeChoice()
    {
        QFETCH(int, length);
        QFETCH(int, shownLength);
        InputScreen screen;
        // The different last letter makes a cut item distinguishable from the whole one, since the
        // cut would lose the y.
        const QString item = QString(length - 1, QLatin1Char('x')) + QLatin1Char('y');
        screen.combo->setItems({"Авто", item});
        screen.run();
        screen.combo->setCtrlInfo("Режим;Сушилка;Сменить?");
        const QString shown = screen.combo->comboWdg()->itemText(1);
        QCOMPARE(shown.size(), shownLength);
        QVERIFY(shown.startsWith(item.left(qMin(length, filetext::maxCaption))));
        screen.combo->comboWdg()->setCurrentIndex(1);
        QCOMPARE(screen.controller->done.size(), 1);
        // Key 2 is the chosen item for a combo box. It must hold the full item even though the
        // widget shows a shortened one.
        QVERIFY(visInputsMap(screen.controller->done.first()).contains("2=" + item));
        screen.tick();
        QCOMPARE(screen.var(4), 1);
        QCOMPARE(screen.combo->items().at(1), item);
    }

    void aComboBoxWritesOnlyOperatorChanges()
    {
        InputScreen screen;
        screen.run();
        screen.setVar(4, 2);
        screen.tick();
        QCOMPARE(screen.combo->comboWdg()->currentIndex(), 2);
        // New items on a running combo box reach nothing in the plant.
        screen.combo->setItems({"Один", "Два", "Три", "Четыре"});
        // The widget is refilled and its index restored to 2 by this point; neither step may pass
        // for a choice, so V4 stays unwritten.
        screen.tick();
        QCOMPARE(screen.var(4), -1);
        QVERIFY(screen.controller->confirmed.isEmpty());
        QCOMPARE(screen.combo->comboWdg()->currentIndex(), 2);
        QCOMPARE(screen.combo->items().size(), 4);
        // A value outside the list shows nothing and writes nothing.
        screen.setVar(4, 9);
        screen.tick();
        screen.tick();
        QCOMPARE(screen.var(4), -1);
        QVERIFY(screen.controller->confirmed.isEmpty());
        // After the value outside the list a real choice still goes through, so the box has not
        // been left in a state that swallows changes.
        screen.combo->comboWdg()->setCurrentIndex(3);
        screen.tick();
        QCOMPARE(screen.var(4), 3);
    }

    // A notch of the wheel over the combo box on a screen is no choice of the operator:
    // nothing is asked of the controller, nothing written to the plant.
    void theWheelOverAComboBoxWritesNothing_data()
    {
        QTest::addColumn<int>("notches");
        QTest::newRow("one notch down") << -1;
        QTest::newRow("one notch up") << 1;
        QTest::newRow("three notches down") << -3;
    }
    void theWheelOverAComboBoxWritesNothing()
    {
        QFETCH(int, notches);
        InputScreen screen;
        screen.run();
        // Item 1 has a neighbour on both sides, so a notch in either direction would have
        // somewhere to go if the box reacted to it.
        screen.setVar(4, 1);
        screen.tick();
        VisComboboxWdg *box = screen.combo->comboWdg();
        QCOMPARE(box->currentIndex(), 1);
        // The wheel event is sent by way of the platform, which needs a window on the screen to
        // deliver it to.
        box->window()->show();
        wemtest::platformWheel(box, notches);
        screen.tick();
        QCOMPARE(box->currentIndex(), 1);
        QVERIFY(screen.controller->confirmed.isEmpty());
        QCOMPARE(screen.var(4), -1);
        // It takes no focus from the wheel either: a later arrow key would choose.
        QVERIFY(box->focusPolicy() != Qt::WheelFocus);
    }

    // Every key with which the closed combo box would choose another item: nothing is
    // asked of the controller, nothing written to the plant, and the key goes on to the
    // screen (which pages or steps under it where it scrolls).
    void aKeyOnTheClosedComboBoxWritesNothingAndGoesToTheScreen_data() { listkeys::addBrowsingKeyRows(); }
    void aKeyOnTheClosedComboBoxWritesNothingAndGoesToTheScreen()
    {
        // The three columns are filled by listkeys::addBrowsingKeyRows().
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(bool, inputMethod);
        InputScreen screen;
        screen.run();
        screen.setVar(4, 1);
        screen.tick();
        VisComboboxWdg *box = screen.combo->comboWdg();
        QCOMPARE(box->currentIndex(), 1);
        box->window()->show();
        // The list must be closed and the box focused: an open list handles the same keys
        // differently, as aChoiceInTheOpenComboBoxWrites shows.
        QVERIFY(listkeys::focusClosed(box));
        // Listens on the parent widget, where a key ends up when the combo box does not accept it.
        auto *screenKeys = new listkeys::KeysArriving(box->parentWidget());

        listkeys::press(box, key, text, inputMethod);
        screen.tick();
        QCOMPARE(box->currentIndex(), 1);
        QVERIFY(screen.controller->confirmed.isEmpty());
        QCOMPARE(screen.var(4), -1);
        // A composed text is no key: it goes nowhere else.
        QCOMPARE(screenKeys->keys, inputMethod ? QList<int>() : QList<int>{key});
    }

    // The operator's choice in the open list still writes: a click on an item, or Enter
    // on the item the arrows walked to in the open list.
    void aChoiceInTheOpenComboBoxWrites_data()
    {
        QTest::addColumn<bool>("click");
        QTest::addColumn<int>("item");
        QTest::newRow("a click on Наладка") << true << 2;
        QTest::newRow("a click on Авто") << true << 0;
        QTest::newRow("Enter on Наладка") << false << 2;
        QTest::newRow("Enter on Авто") << false << 0;
    }
    void aChoiceInTheOpenComboBoxWrites()
    {
        QFETCH(bool, click);
        QFETCH(int, item);
        InputScreen screen;
        screen.run();
        // Starting at item 1 makes both tried items, 0 and 2, a real change of the index.
        screen.setVar(4, 1);
        screen.tick();
        VisComboboxWdg *box = screen.combo->comboWdg();
        box->window()->show();
        QVERIFY(click ? listkeys::clickItem(box, item) : listkeys::enterItem(box, item));
        QVERIFY(!box->view()->isVisible());
        QCOMPARE(box->currentIndex(), item);
        screen.tick();
        // A single question to the controller: the items that the arrows pass on the way to the
        // choice must not be asked about or written.
        QCOMPARE(screen.controller->confirmed.size(), 1);
        QCOMPARE(screen.var(4), item);
    }

    void withoutAnIndexNothingIsShownAndWritesAreDropped()
    {
        InputScreen screen;
        // The inputs were bound by the constructor, so the test takes the index away from the
        // first radio button and both index and controller from the check box.
        screen.radios[0]->setVarIndex(-1);
        screen.check->setVarIndex(-1);
        screen.check->setController(WemLink());
        screen.setVar(3, 1);
        screen.run();
        // V3 holds 1, but with index -1 the box no longer looks at it.
        QVERIFY(!screen.check->isChecked());
        screen.check->checkWdg()->click();
        screen.radios[0]->radioWdg()->click();
        screen.tick();
        // Only the siblings' variables are written.
        QCOMPARE(screen.plant.provider.writes().size(), 2);
        QCOMPARE(screen.var(1), 0);
        QCOMPARE(screen.var(2), 0);
        // The tick stays on the screen, because no variable is there to set it back at the
        // refresh.
        QVERIFY(screen.check->isChecked());
    }

    void theScriptRunsBeforeTheVariableIsShown()
    {
        InputScreen screen;
        // The first line builds the caption from a variable, "Шаг " and the 4 in V5. The second
        // sets a mark that contradicts V3 to find out which of the two has the last word.
        screen.check->setScript({"cbx.text = 'Шаг ' + obj.getVar(5);", "cbx.checked = true;"});
        screen.run();
        screen.setVar(5, 4);
        screen.tick();
        QCOMPARE(screen.check->text(), QString("Шаг 4"));
        // The variable (0) wins over the script's mark, and nothing is written.
        QVERIFY(!screen.check->isChecked());
        QVERIFY(screen.controller->done.isEmpty());
    }

    void aControllerThatAnswersNoBlocksAndIsLogged()
    {
        // The universal controller answers confirmAction false: a radio button or combo
        // box bound to it never writes, and the log says which.
        InputScreen screen;
        auto *universal = new VisUniversalCtrl;
        universal->setObjectName("Uni");
        QVERIFY(screen.group->addChild(universal));
        screen.radios[1]->setController(WemLink(universal));
        screen.combo->setController(WemLink(universal));
        initClassLogger(QString());
        // Done before the clicks, since it is these messages that are wanted. The sender is the
        // common base of the inputs, so one entry covers the radio button and the combo box.
        classLogger()->addSender("VisVarInputBase", InfoMessage);
        QSignalSpy logged(classLogger(), &ClassLogger::saveToLog);
        screen.run();
        screen.radios[1]->radioWdg()->click();
        screen.combo->comboWdg()->setCurrentIndex(2);
        screen.tick();
        QVERIFY(screen.plant.provider.writes().isEmpty());
        QStringList lines;
        // The first argument of the signal is the text of the log line.
        for (const QList<QVariant> &entry : logged)
            lines << entry.at(0).toString();
        const QString all = lines.join("\n");
        // The log has to name both refused inputs and the controller that refused, so that a
        // screen set up this way can be put right.
        QVERIFY2(all.contains("R1") && all.contains("Uni") && all.contains("Combo"), qPrintable(all));
    }

    void aLinkToSomethingElseRefusesTheChange()
    {
        InputScreen screen;
        // The link is not empty, but its object is a variable set that cannot be asked for
        // consent. The change must then be refused, not written without asking.
        screen.check->setController(WemLink(screen.vars));
        screen.run();
        screen.check->checkWdg()->click();
        screen.tick();
        QCOMPARE(screen.var(3), -1);
    }

    void aCopyTakesTextsLinksAndIndex()
    {
        InputScreen screen;
        screen.combo->setCtrlInfo("a;b");
        VisComboBox copy;
        screen.combo->copyContentTo(&copy);
        QCOMPARE(copy.items(), screen.combo->items());
        // The copy keeps the index 4 and the link to the variable set given by bind(), so it
        // points at the same variable as its source.
        QCOMPARE(copy.varIndex(), 4);
        QCOMPARE(copy.ctrlInfo(), QString("a;b"));
        QCOMPARE(copy.eqVarSet().object(), screen.vars);
        VisRadioButton radio;
        screen.radios[2]->copyContentTo(&radio);
        QCOMPARE(radio.text(), QString("Режим 3"));
        QCOMPARE(radio.varIndex(), 2);
    }
};

WEM_TEST_MAIN(TestVisInputs)
#include "tst_visinputs.moc"
