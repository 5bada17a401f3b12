// The click on an indicator or a scheme label: the guard, the rights check or the
// controller's confirmation, the parameters-and-messages pop-up with its window and its
// value entry, the change text for the controller, and a stop while it is open.

#include "tests/support/wemtest.h"

#include "core/classlogger.h"
#include "core/classregistry.h"
#include "equipment/parametertablewindow.h"
#include "equipment/parametervalueeditor.h"
#include "messages/graphwdg.h"
#include "messages/visgraphcontroller.h"
#include "tests/support/indicatorscreen.h"
#include "tests/support/modalscript.h"
#include "visual/visframedlabel.h"
#include "visual/visindicator.h"
#include "visual/visindicflow.h"
#include "visual/visindicvalue.h"
#include "visual/visindicweigh.h"
#include "visual/visinternalparameditor.h"
#include "visual/vislabel.h"
#include "visual/vismsgcase.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTextEdit>
#include <functional>
#include <memory>

namespace {

// Both texts are compared letter for letter with what the message box shows, so a change of
// wording in the program has to be repeated here.
const QString noRight = QStringLiteral("Недостаточно прав на выполнение операции!");
const QString notFound = QStringLiteral("Параметр не найден!");

// Sends the release alone, without a press, since the release is what the label passes on as a
// click. The pop-ups run inside this call: a test queues its answers in ModalScript first, and
// finds the writes and the controller's record complete when click() returns.
void click(VisIndicatorBase *visual)
{
    QTest::mouseRelease(visual->labelWidget(), Qt::LeftButton);
}

// Types the text into a line entry and presses OK.
std::function<int(QDialog *)> enter(const QString &text, QString *preset = nullptr)
{
    // The text is captured by value, but preset stays a plain pointer, so the variable behind it
    // has to live until the click is over.
    return [text, preset](QDialog *d) {
        auto *line = d->findChild<QLineEdit *>("valueLine");
        // The editor has a line and a choice, and the hidden one is not in use. A dialog of
        // another kind, or an editor in choice mode, is rejected, so nothing is written and the
        // caller's checks fail.
        if (!qobject_cast<ParameterValueEditor *>(d) || !line || line->isHidden())
            return int(QDialog::Rejected);
        // Read before the new text goes in: this is the value the editor offered, such as 12.5 for
        // a raw 125.
        if (preset)
            *preset = line->text();
        line->setText(text);
        return int(QDialog::Accepted);
    };
}

// Chooses the entry of a choice and presses OK.
std::function<int(QDialog *)> choose(const QString &entry, QStringList *offered = nullptr)
{
    return [entry, offered](QDialog *d) {
        auto *choice = d->findChild<QComboBox *>("valueChoice");
        if (!choice || choice->isHidden())
            return int(QDialog::Rejected);
        // Records the items in their order and then the selected one, before the selection is
        // moved: 0=Выкл and 1=Вкл with a raw 1 give Выкл, Вкл, selected:Вкл.
        if (offered) {
            for (int i = 0; i < choice->count(); ++i)
                *offered << choice->itemText(i);
            *offered << QStringLiteral("selected:") + choice->currentText();
        }
        // An entry that is not offered gives index -1, which clears the selection.
        choice->setCurrentIndex(choice->findText(entry));
        return int(QDialog::Accepted);
    };
}

// Runs the check in the window and closes it.
std::function<int(QDialog *)> inWindow(std::function<void(ParameterTableWindow *)> check)
{
    // The check runs while the window is open and refreshes still reach it. If another dialog
    // comes up the check is skipped, so a test has to judge by something the check itself sets.
    return [check](QDialog *d) {
        auto *window = qobject_cast<ParameterTableWindow *>(d);
        if (!window)
            return int(QDialog::Rejected);
        check(window);
        return int(QDialog::Rejected);
    };
}

// The visual edits parameter `index` of the screen's set, confirmed by its controller.
template <class Visual>
Visual *editing(IndicatorScreen &screen, Visual *visual, int index)
{
    // The links are set before the work starts, as the start resolves them. An index of 0 or more
    // leads the click to that one parameter, -1 to the window with the whole set.
    visual->setEqParameters(WemLink(screen.params));
    visual->setParameterIndex(index);
    visual->setController(WemLink(screen.controller));
    return visual;
}

VisIndicatorBase *makeVisual(const QString &className)
{
    // The cast gives null for a class that is no VisIndicatorBase, and the callers use the result
    // unchecked, so a data row has to name an indicator class.
    return qobject_cast<VisIndicatorBase *>(createComponent(qPrintable(className)));
}

} // namespace

// The tests follow one pattern: the screen is built and linked, run() resolves the links, the
// ModalScript gets its answers, then comes the click. Afterwards they check the dialogs seen, the
// writes to the plant and the controller's two lists, confirmed and done.
class TestIndicatorActivation : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the first test. The data rows name classes as strings, and the visuals can
    // be created by name only after this registration.
    void initTestCase() { registerComponentClasses(); }

    void aTrendControllerGetsTheVariablesInsteadOfThePopup_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<bool>("handsOver");
        QTest::newRow("value indicator") << "VisIndicValue" << true;
        QTest::newRow("message case") << "VisMsgCase" << true;
        QTest::newRow("scheme label") << "VisLabel" << true;
        // The plain form has no variable set to hand over: it confirms and opens the pop-up.
        QTest::newRow("plain indicator") << "VisIndicator" << false;
    }

    // With a VisGraphController as the controller, the click on a class that knows a variable set
    // opens no pop-up: the variables go to the trend window instead. The plain indicator still
    // opens its own window.
    void aTrendControllerGetsTheVariablesInsteadOfThePopup()
    {
        QFETCH(QString, className);
        QFETCH(bool, handsOver);
        IndicatorScreen screen;
        auto *trends = new VisGraphController;
        trends->setObjectName("Trends");
        QVERIFY(screen.group->addChild(trends));
        VisIndicatorBase *visual = screen.add(makeVisual(className), "X");
        visual->setController(WemLink(trends));
        // Entries are split at the comma, each a variable number with an optional number after the
        // slash, 1 if left out. So 0 becomes Line.V0/1, 2/10 becomes Line.V2/10, and variable 1 is
        // not listed and stays out.
        visual->setCtrlInfo("0,2/10");
        // The classes do not share one property for their variables, so the link goes in under
        // both names. On a class that lacks the name, setProperty() only makes a dynamic property.
        visual->setProperty("equipment", QVariant::fromValue(WemLink(screen.vars)));
        visual->setProperty("eqVarSet", QVariant::fromValue(WemLink(screen.vars)));
        visual->setEqParameters(WemLink(screen.params));
        visual->setProperty("eqMessages", QVariant::fromValue(WemLink(screen.alarms)));
        // A user without any right: the trend asks for none.
        screen.screens.user()->setClassic(QStringLiteral("Петров"), 5, {});
        screen.run();
        ModalScript modals;
        // No answer is queued for the hand-over, since no dialog may come up there.
        if (!handsOver)
            modals.answer(QDialog::Rejected);
        click(visual);
        QCOMPARE(modals.seen().size(), handsOver ? 0 : 1);
        QCOMPARE(trends->window() != nullptr, handsOver);
        if (handsOver) {
            // The set reads the variables under the path they are read live, from the folder.
            QCOMPARE(trends->window()->setNames(), QStringList{"Line"});
            QCOMPARE(trends->window()->setFields("Line").value(0), QString("Line.V0/1;Line.V2/10"));
            QCOMPARE(trends->window()->setFields("Line").value(1), QString("V0;V2;"));
            // Unlike a pop-up, the trend window is still there after the click, so the test
            // deletes it itself.
            delete trends->window();
        }
    }

    // An indicator opens only with something to show. For the three plain classes that is the
    // parameter set, and messages do not count; for the other three either the parameters or the
    // messages are enough.
    void theGuardStopsAClick_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<bool>("withParameters");
        QTest::addColumn<bool>("withMessages");
        QTest::addColumn<bool>("opens");
        for (const char *plain : {"VisIndicator", "VisIndicFlow", "VisIndicWeigh"}) {
            QTest::addRow("%s without parameters", plain) << plain << false << true << false;
            QTest::addRow("%s with parameters", plain) << plain << true << false << true;
        }
        for (const char *withMessages : {"VisIndicValue", "VisMsgCase", "VisLabel"}) {
            QTest::addRow("%s with neither", withMessages) << withMessages << false << false << false;
            QTest::addRow("%s with messages only", withMessages) << withMessages << false << true << true;
            QTest::addRow("%s with parameters only", withMessages) << withMessages << true << false << true;
        }
    }
    void theGuardStopsAClick()
    {
        QFETCH(QString, className);
        QFETCH(bool, withParameters);
        QFETCH(bool, withMessages);
        QFETCH(bool, opens);
        IndicatorScreen screen;
        VisIndicatorBase *visual = screen.add(makeVisual(className), "X");
        visual->setController(WemLink(screen.controller));
        visual->setProperty("equipment", QVariant::fromValue(WemLink(screen.vars)));
        if (withParameters)
            visual->setEqParameters(WemLink(screen.params));
        if (withMessages)
            visual->setProperty("eqMessages", QVariant::fromValue(WemLink(screen.alarms)));
        ModalScript modals;
        // Before the start nothing is resolved: no click does anything.
        click(visual);
        screen.run();
        if (opens)
            modals.answer(QDialog::Rejected);
        click(visual);
        QCOMPARE(modals.seen().size(), opens ? 1 : 0);
        // The guard stands before the controller: a click it stops does not even ask for
        // confirmation. The cases that open are confirmed once, and as the pop-up is rejected
        // there is no change to report.
        QCOMPARE(screen.controller->confirmed.size(), opens ? 1 : 0);
        QVERIFY(screen.controller->done.isEmpty());
        // The open state belongs to the class and not to one indicator, so a pop-up that left it
        // set could block the clicks of later tests.
        QVERIFY(!VisInternalParamEditor::isOpen());
    }

    // Without a controller the user's rights decide, and right 4 is the one that counts here: with
    // 4 the window opens, with 3 the refusal comes in its place.
    void withoutAControllerTheRightIsChecked_data()
    {
        QTest::addColumn<QList<int>>("rights");
        QTest::addColumn<QStringList>("windows");
        QTest::newRow("held") << QList<int>{4} << QStringList{"Параметры и сообщения"};
        QTest::newRow("missing") << QList<int>{3} << QStringList{"WEM"};
    }
    void withoutAControllerTheRightIsChecked()
    {
        QFETCH(QList<int>, rights);
        QFETCH(QStringList, windows);
        IndicatorScreen screen;
        screen.screens.user()->setClassic("Петров", 6, rights);
        auto *value = screen.add(new VisIndicValue, "V1");
        value->setEqParameters(WemLink(screen.params));
        screen.run();
        ModalScript modals;
        // One answer serves both rows, as one dialog comes up either way: the window or the
        // refusal.
        modals.answer(QDialog::Rejected);
        click(value);
        QStringList titles;
        for (const ModalScript::Seen &seen : modals.seen())
            titles << seen.title;
        // Comparing the whole list also shows that the refusal is not followed by the window.
        QCOMPARE(titles, windows);
        if (windows.first() == "WEM")
            QCOMPARE(modals.seen().first().text, noRight);
    }

    // The panel stands outside the screen's tree, so the indicator finds no project above it. It
    // has parameters and would pass the guard; the missing project is what stops the click, and no
    // message is shown.
    void withoutAProjectAboveNothingHappens()
    {
        IndicatorScreen screen;
        VisPanel loose;
        auto *value = new VisIndicValue;
        QVERIFY(loose.addChild(value));
        value->setEqParameters(WemLink(screen.params));
        screen.run();
        // screen.run() does not reach a panel outside the tree, so the indicator is started by
        // hand. One that was not started would ignore the click anyway, and the test would prove
        // nothing.
        value->start(&screen.plant.controller);
        ModalScript modals;
        click(value);
        QVERIFY(modals.seen().isEmpty());
    }

    // ctrlInfo is split at the semicolons into a map keyed 0 to 3. A single word goes to key 1, an
    // empty field among several gets no key, and a fifth field is dropped: a;b;c;d;e gives 0=a,
    // 1=b, 2=c, 3=d. After a change, key 2 holds the change text.
    void theControllerGetsTheMap_data()
    {
        QTest::addColumn<QString>("ctrlInfo");
        QTest::addColumn<QString>("entered"); // empty: the entry is cancelled
        QTest::addColumn<QStringList>("confirmed");
        QTest::addColumn<QStringList>("done"); // empty: actionDone not called
        // An empty ctrlInfo counts as a single word without letters, so key 1 is there with no
        // text.
        QTest::newRow("empty ctrlInfo, cancelled") << "" << "" << QStringList{"1="} << QStringList{};
        QTest::newRow("one word, changed") << "Силос" << "13,5" << QStringList{"1=Силос"}
                                           << QStringList{"1=Силос", "2=Уставка = 13.5"};
        // Key 1 is missing because the middle field is empty. Key 2 carries the old text into the
        // confirmation and the change text into the report after the write.
        QTest::newRow("empty middle field") << "Уставка;;старое" << "7"
                                            << QStringList{"0=Уставка", "2=старое"}
                                            << QStringList{"0=Уставка", "2=Уставка = 7"};
        QTest::newRow("five fields") << "a;b;c;d;e" << "1" << QStringList{"0=a", "1=b", "2=c", "3=d"}
                                     << QStringList{"0=a", "1=b", "2=Уставка = 1", "3=d"};
    }
    void theControllerGetsTheMap()
    {
        QFETCH(QString, ctrlInfo);
        QFETCH(QString, entered);
        QFETCH(QStringList, confirmed);
        QFETCH(QStringList, done);
        IndicatorScreen screen;
        // A user without the right: the controller decides, not the right.
        screen.screens.user()->setClassic("Петров", 6, {});
        auto *indicator = editing(screen, screen.add(new VisIndicator, "I1"), 1);
        indicator->setCtrlInfo(ctrlInfo);
        screen.run();
        QVERIFY(indicator->hasController());
        ModalScript modals;
        if (entered.isEmpty())
            modals.answer(QDialog::Rejected);
        else
            modals.answer(enter(entered));
        click(indicator);
        // Turns the map into key=value lines, so that a missing or extra key shows up as well as a
        // wrong text.
        auto text = [](const UserActionParams &params) {
            QStringList got;
            for (auto it = params.constBegin(); it != params.constEnd(); ++it)
                got << QString::number(it.key()) + "=" + it.value();
            return got;
        };
        // Confirmation is asked even when the entry is cancelled afterwards, while actionDone
        // needs a change.
        QCOMPARE(screen.controller->confirmed.size(), 1);
        QCOMPARE(text(screen.controller->confirmed.first()), confirmed);
        QCOMPARE(screen.controller->done.size(), done.isEmpty() ? 0 : 1);
        if (!done.isEmpty())
            QCOMPARE(text(screen.controller->done.first()), done);
        QCOMPARE(VisInternalParamEditor::lastChange().isEmpty(), entered.isEmpty());
    }

    // The refusal comes before the pop-up: the controller is asked once, no dialog opens, and so
    // there is nothing to report back.
    void aControllerThatDoesNotConfirmStopsTheClick()
    {
        IndicatorScreen screen;
        screen.controller->confirms = false;
        auto *flow = screen.add(new VisIndicFlow, "F1");
        flow->setEqParameters(WemLink(screen.params));
        flow->setController(WemLink(screen.controller));
        screen.run();
        ModalScript modals;
        click(flow);
        QVERIFY(modals.seen().isEmpty());
        QCOMPARE(screen.controller->confirmed.size(), 1);
        QVERIFY(screen.controller->done.isEmpty());
    }

    // The tag holds tenths: the raw 125 is offered as 12.5, and entries of 12,5 and of 7 with
    // blanks around it are written as 125 and 70. Text that is no number, the empty text included,
    // is refused instead of being written as 0.
    void oneParameterIsEditedDirectly_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QVariant>("written"); // invalid: nothing written
        QTest::addColumn<QString>("told");     // what the operator is told, if anything
        QTest::newRow("decimal comma") << 1 << "12.5" << "12,5" << "Line.SetPoint" << QVariant(125) << "";
        QTest::newRow("blanks") << 1 << "12.5" << " 7 " << "Line.SetPoint" << QVariant(70) << "";
        QTest::newRow("no number") << 1 << "12.5" << "abc" << "Line.SetPoint" << QVariant()
                                   << "«abc» не подходит для параметра «Уставка»: значение не записано.";
        QTest::newRow("empty") << 1 << "12.5" << "" << "Line.SetPoint" << QVariant()
                               << "«» не подходит для параметра «Уставка»: значение не записано.";
        // Here the number is good and the tag is not: without a value from the plant the entry
        // opens empty, and OK ends in a message of its own.
        QTest::newRow("offline") << 3 << "" << "5" << "Line.Lost" << QVariant()
                                 << "Параметр «Потерян» недоступен: значение не записано.";
    }
    void oneParameterIsEditedDirectly()
    {
        QFETCH(int, index);
        QFETCH(QString, preset);
        QFETCH(QString, entered);
        QFETCH(QString, tag);
        QFETCH(QVariant, written);
        QFETCH(QString, told);
        IndicatorScreen screen;
        auto *value = editing(screen, screen.add(new VisIndicValue, "V1"), index);
        screen.run();
        ModalScript modals;
        QString shown;
        modals.answer(enter(entered, &shown));
        // A refused value brings up a second dialog with the reason, so it needs a second answer.
        if (!told.isEmpty())
            modals.answer(QDialog::Accepted);
        click(value);
        QCOMPARE(shown, preset);
        QCOMPARE(modals.seen().first().title, QString("Силос 1"));
        QVERIFY(modals.seen().first().text.contains(screen.params->parameterName(index)));
        // An invalid QVariant in the row means that nothing may be written; such rows go on to the
        // checks of the message below.
        if (written.isValid()) {
            QCOMPARE(screen.plant.provider.writes().size(), 1);
            QCOMPARE(screen.plant.provider.writes().first().name, tag);
            QCOMPARE(screen.plant.provider.writes().first().value, written);
            QCOMPARE(modals.seen().size(), 1);
            QCOMPARE(screen.controller->done.size(), 1);
            // In the parameter's units, as written.
            QCOMPARE(VisInternalParamEditor::lastChange(), "Уставка = " + entered.trimmed().replace(',', '.'));
            return;
        }
        QVERIFY(screen.plant.provider.writes().isEmpty());
        QCOMPARE(modals.seen().size(), 2);
        QCOMPARE(modals.seen().at(1).text, told);
        // lastChange() is kept by the class and not by one pop-up. An earlier row can have set it,
        // as the row with the blanks does with "Уставка = 7", so a refused entry has to leave it
        // empty.
        QVERIFY(VisInternalParamEditor::lastChange().isEmpty());
        QVERIFY(screen.controller->done.isEmpty());
    }

    // The journal names the value that went to the plant, not the text typed.
    void aTypedValueIsJournalledAsWritten_data()
    {
        // An int tag takes whole numbers: 12,7 is written as 13 and -2.5 as -3, the half going
        // away from zero. The change text then names 13, while a double tag keeps 12.7.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QString>("change");
        QTest::newRow("int tag, decimal comma") << int(IWemCurrentTag::TagInt) << "12,7" << QVariant(13) << "Счёт = 13";
        QTest::newRow("int tag, half rounds away") << int(IWemCurrentTag::TagInt) << "-2.5" << QVariant(-3) << "Счёт = -3";
        QTest::newRow("double tag") << int(IWemCurrentTag::TagDouble) << " 12,7 " << QVariant(12.7) << "Счёт = 12.7";
    }
    void aTypedValueIsJournalledAsWritten()
    {
        QFETCH(int, type);
        QFETCH(QString, entered);
        QFETCH(QVariant, written);
        QFETCH(QString, change);
        IndicatorScreen screen;
        // Replaces the screen's own set, with a heading first so that the edited parameter is
        // number 1. Its short name Count is read as Line.Count, the tag added below, and both are
        // in place before the start.
        screen.params->setParameters({testParameter("Режим", ""), testParameter("Счёт", "Count")});
        screen.plant.provider.addTag("Line.Count", type, 0);
        auto *value = editing(screen, screen.add(new VisIndicValue, "V1"), 1);
        screen.run();
        ModalScript modals;
        modals.answer(enter(entered));
        click(value);
        QCOMPARE(screen.plant.provider.writes().size(), 1);
        QCOMPARE(screen.plant.provider.writes().first().value, written);
        QCOMPARE(VisInternalParamEditor::lastChange(), change);
        QCOMPARE(screen.controller->done.size(), 1);
        // This test sets no ctrlInfo, and the change text still goes under key 2.
        QCOMPARE(screen.controller->done.first().value(2), change);
    }

    // Parameter 0 is a heading with no tag to write to. The set has four entries, 0 to 3, so 4 is
    // the first number past its end. All three rows end in the same message.
    void aMissingParameterIsToldOf_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("heading") << 0;
        QTest::newRow("past the end") << 4;
        QTest::newRow("far past") << 1000;
    }
    void aMissingParameterIsToldOf()
    {
        QFETCH(int, index);
        IndicatorScreen screen;
        auto *indicator = editing(screen, screen.add(new VisIndicWeigh, "W1"), index);
        screen.run();
        ModalScript modals;
        modals.answer(QDialog::Accepted);
        click(indicator);
        // The one dialog is the message itself: no editor opens for a parameter that cannot be
        // edited, and the controller hears of no change.
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().text, notFound);
        QVERIFY(screen.controller->done.isEmpty());
    }

    // An entry is a code and a text joined by an equals sign. The choice shows the text after the
    // first sign and writes the code before it, so 0=Выкл shows Выкл and writes 0.
    void aChoiceWritesTheCodeAndReportsTheText_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<int>("raw");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("offered"); // the items, then the one selected
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QString>("change");
        QTest::newRow("on to off") << QStringList{"0=Выкл", "1=Вкл"} << 1 << "Выкл"
                                   << QStringList{"Выкл", "Вкл", "selected:Вкл"} << QVariant(0) << "Привод = Выкл";
        // The sign may occur in the text: 2=a=b is offered as a=b and writes 2, while the change
        // text ends at the next sign and names only a.
        QTest::newRow("several equals") << QStringList{"0=x", "1=y", "2=a=b"} << 0 << "a=b"
                                        << QStringList{"x", "y", "a=b", "selected:x"} << QVariant(2) << "Привод = a";
        // An entry without the sign is all code: 7 is written, the item is empty, and nothing
        // follows the sign in the change text.
        QTest::newRow("an entry without equals") << QStringList{"0=x", "7"} << 0 << ""
                                                 << QStringList{"x", "", "selected:x"} << QVariant(7) << "Привод = ";
    }
    void aChoiceWritesTheCodeAndReportsTheText()
    {
        QFETCH(QStringList, values);
        QFETCH(int, raw);
        QFETCH(QString, chosen);
        QFETCH(QStringList, offered);
        QFETCH(QVariant, written);
        QFETCH(QString, change);
        IndicatorScreen screen;
        screen.params->setParameters({testParameter("Режим", ""),
                                      testParameter("Уставка", "SetPoint"),
                                      testParameter("Привод", "Drive", values)});
        // The raw value is set before the start, and it decides which item is selected when the
        // choice opens.
        screen.plant.provider.setValue("Line.Drive", raw);
        // The label has no controller, so this click has to pass the rights check with the
        // screen's default user.
        auto *label = screen.add(new VisLabel, "L1");
        label->setEqParameters(WemLink(screen.params));
        label->setParameterIndex(2);
        screen.run();
        ModalScript modals;
        QStringList seen;
        modals.answer(choose(chosen, &seen));
        QSignalSpy activated(label, &VisBase::activated);
        click(label);
        QCOMPARE(seen, offered);
        QCOMPARE(screen.plant.provider.writes().size(), 1);
        QCOMPARE(screen.plant.provider.writes().first().value, written);
        QCOMPARE(VisInternalParamEditor::lastChange(), change);
        // The label's click is the activation alone.
        QCOMPARE(activated.count(), 0);
    }

    void aChoiceWaitsForAnEntry()
    {
        ParameterValueEditor editor;
        editor.setup(QStringList{"0=Выкл", "1=Вкл"}, "Привод");
        auto *ok = editor.findChild<QPushButton *>("ok");
        QCOMPARE(editor.mode(), ParameterValueEditor::ListChoice);
        // setValue() looks for the text among the entries. Открыт is not one of them, so nothing
        // is selected, value() is empty and OK stays off; otherwise an empty code could be
        // confirmed.
        editor.setValue("Открыт");
        QVERIFY(!ok->isEnabled());
        QCOMPARE(editor.value(), QString());
        editor.setValue("Вкл");
        QVERIFY(ok->isEnabled());
        // value() gives the code to write and displayValue() the text for the operator.
        QCOMPARE(editor.value(), QString("1"));
        QCOMPARE(editor.displayValue(), QString("Вкл"));
        // A line entry may always be confirmed.
        editor.setup(QVariant(), "Уставка");
        // The same dialog changes its kind with setup(): without a list it becomes a line entry
        // that starts at 0, and the choice's rule for OK no longer applies.
        QCOMPARE(editor.mode(), ParameterValueEditor::LineEntry);
        QVERIFY(ok->isEnabled());
        QCOMPARE(editor.value(), QString("0"));
        QCOMPARE(editor.width(), 300);
        QVERIFY(editor.height() < 1024);
    }

    void theWindowShowsLiveRowsAndMessages()
    {
        IndicatorScreen screen;
        auto *msg = screen.add(new VisMsgCase, "M1");
        msg->setEqParameters(WemLink(screen.params));
        msg->setProperty("eqMessages", QVariant::fromValue(WemLink(screen.alarms)));
        screen.run();
        ModalScript modals;
        QStringList before;
        QStringList after;
        // A QCOMPARE that fails in here returns from the lambda only: the window is still closed,
        // and the test function goes on to compare the lists before and after.
        modals.answer(inWindow([&](ParameterTableWindow *window) {
            QTableWidget *table = window->table();
            QCOMPARE(window->windowTitle(), QString("Параметры и сообщения"));
            QVERIFY(window->isModal());
            QCOMPARE(window->size(), QSize(600, 400));
            QVERIFY(!window->messagesView()->isHidden());
            QCOMPARE(table->rowCount(), 4);
            QCOMPARE(table->horizontalHeaderItem(0)->text(), QString("Описание параметра"));
            QCOMPARE(table->horizontalHeaderItem(1)->text(), QString("Значение"));
            QCOMPARE(table->columnWidth(1), 100);
            QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
            QCOMPARE(table->item(0, 0)->text(), QString("Режим"));
            // A heading takes one cell across both columns, in bold. The parameters under it are
            // set in by four blanks.
            QCOMPARE(table->columnSpan(0, 0), 2);
            QCOMPARE(table->item(0, 0)->font().weight(), 75);
            QCOMPARE(table->item(1, 0)->text(), QString("    Уставка"));
            QCOMPARE(table->item(1, 1)->text(), QString("12.5"));
            QCOMPARE(table->item(2, 1)->text(), QString("Вкл"));
            QVERIFY(!table->isRowHidden(0));
            QVERIFY(!table->isRowHidden(1));
            // Row 3 is the parameter whose tag is offline. It is hidden and not removed, so row
            // numbers go on matching parameter indexes.
            QVERIFY(table->isRowHidden(3));
            before << window->messagesView()->toPlainText();

            // Live: the values and the messages of the next refresh.
            screen.plant.provider.setValue("Line.SetPoint", 300);
            screen.plant.provider.setValue("Line.Hot", 1);
            // The open window follows the screen's refresh: the raw 300 now reads 30.0, and the
            // alarm's text takes the place of the line that says there are no messages.
            screen.tick(2);
            after << table->item(1, 1)->text() << window->messagesView()->toPlainText();
        }));
        click(msg);
        QCOMPARE(before, QStringList{"Активных сообщений нет!"});
        QCOMPARE(after, (QStringList{"30.0", "Перегрев"}));
        QVERIFY(!VisInternalParamEditor::isOpen());
        // Closed, the window refreshes no more.
        screen.tick(3);
    }

    void aPlainIndicatorShowsNoMessages()
    {
        IndicatorScreen screen;
        auto *flow = screen.add(new VisIndicFlow, "F1");
        flow->setEqParameters(WemLink(screen.params));
        flow->setParameterIndex(-1);
        screen.run();
        ModalScript modals;
        // Starts as true, so that a check that did not run fails the test instead of passing it.
        bool messagesShown = true;
        modals.answer(inWindow([&](ParameterTableWindow *window) { messagesShown = !window->messagesView()->isHidden(); }));
        click(flow);
        QVERIFY(!messagesShown);
    }

    void aDoubleClickEditsTheRow()
    {
        IndicatorScreen screen;
        auto *value = screen.add(new VisIndicValue, "V1");
        value->setEqParameters(WemLink(screen.params));
        value->setController(WemLink(screen.controller));
        value->setCtrlInfo("Параметры;Силос 1");
        screen.run();
        ModalScript modals;
        // Both value editors open inside this answer, while the window is still up, and each emit
        // returns once its editor is closed. The answers are therefore used in the order window,
        // line entry, choice.
        modals.answer(inWindow([&](ParameterTableWindow *window) {
            // A double click makes its row the current one first.
            window->table()->setCurrentCell(1, 0);
            emit window->table()->cellDoubleClicked(1, 0);
            window->table()->setCurrentCell(2, 0);
            emit window->table()->cellDoubleClicked(2, 0);
        }));
        modals.answer(enter("20"));
        modals.answer(choose("Выкл"));
        click(value);
        QCOMPARE(modals.seen().size(), 3);
        // Two writes, yet one report: the change to 20 reaches the plant but not the controller.
        QCOMPARE(screen.plant.provider.writes().size(), 2);
        // The last change of the window goes to the journal.
        QCOMPARE(screen.controller->done.size(), 1);
        QCOMPARE(screen.controller->done.first().value(2), QString("Привод = Выкл"));
    }

    void aStopWhileThePopUpIsOpen_data()
    {
        QTest::addColumn<int>("index");     // -1 the window, else the value entry
        QTest::addColumn<QString>("what"); // what happens while it is open
        QTest::newRow("window, work stops") << -1 << "stop";
        QTest::newRow("window, indicator deleted") << -1 << "delete indicator";
        QTest::newRow("window, parameters deleted") << -1 << "delete parameters";
        QTest::newRow("entry, work stops") << 1 << "stop";
        QTest::newRow("entry, parameters deleted") << 1 << "delete parameters";
    }
    // Whatever disappears under an open pop-up, its OK must write nothing, report nothing and
    // leave the class free for the next pop-up.
    void aStopWhileThePopUpIsOpen()
    {
        QFETCH(int, index);
        QFETCH(QString, what);
        IndicatorScreen screen;
        // The indicator may be deleted within its own click, and the QPointer then turns null
        // instead of dangling. The click's own code is under the same rule: once the pop-up closes
        // it cannot count on its indicator still being there.
        QPointer<VisIndicValue> value = editing(screen, screen.add(new VisIndicValue, "V1"), index);
        value->setProperty("eqMessages", QVariant::fromValue(WemLink(screen.alarms)));
        if (index >= 0)
            value->setProperty("eqMessages", QVariant::fromValue(WemLink()));
        screen.run();
        // Called from the pop-up's answer, so the stop or the deletion comes while the click is
        // still on the stack.
        auto happen = [&] {
            if (what == "stop")
                screen.stop();
            else if (what == "delete indicator")
                delete value;
            else
                delete screen.params;
        };
        ModalScript modals;
        if (index < 0) {
            modals.answer([&](QDialog *d) {
                happen();
                // The window's refresh finds nothing to show and keeps quiet.
                screen.tick(2);
                // A double click at this point must open no editor; one that did would raise the
                // count of dialogs to 2.
                emit qobject_cast<ParameterTableWindow *>(d)->table()->cellDoubleClicked(1, 0);
                return int(QDialog::Accepted);
            });
        } else {
            modals.answer([&](QDialog *d) {
                // A good number is typed before the stop and OK is pressed after it, so only the
                // stop or the deletion can hold back the write.
                d->findChild<QLineEdit *>("valueLine")->setText("33");
                happen();
                return int(QDialog::Accepted);
            });
        }
        click(value);
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY(screen.plant.provider.writes().isEmpty());
        QVERIFY(VisInternalParamEditor::lastChange().isEmpty());
        QVERIFY(screen.controller->done.isEmpty());
        QVERIFY(!VisInternalParamEditor::isOpen());
        // Later refreshes must find nothing left of the pop-up to update.
        screen.tick(2);
    }

    void oneClickOpensOneWindow()
    {
        initClassLogger(QString());
        classLogger()->addSender("VisInternalParamEditor", WarningMessage);
        // The spy is in place before the clicks, and the logger is told to take this sender's
        // warnings, so that a refused pop-up can be counted.
        QSignalSpy logged(classLogger(), &ClassLogger::saveToLog);
        IndicatorScreen screen;
        auto *first = screen.add(new VisIndicValue, "V1");
        auto *second = screen.add(new VisIndicFlow, "F1");
        // The two pointers have different types, and the list in the loop needs a common one.
        for (VisIndicatorBase *visual : {static_cast<VisIndicatorBase *>(first), static_cast<VisIndicatorBase *>(second)})
            visual->setEqParameters(WemLink(screen.params));
        screen.run();
        ModalScript modals;
        modals.answer([&](QDialog *) {
            // Both clicks come while the first pop-up is open. The second click on the first
            // indicator is stopped without a warning, the one on the other indicator ends in a
            // warning, and neither opens a dialog.
            click(first);
            click(second);
            return int(QDialog::Rejected);
        });
        click(first);
        QCOMPARE(modals.seen().size(), 1);
        // The second indicator's click got as far as the pop-up, which said no.
        QCOMPARE(logged.count(), 1);
    }
};

WEM_TEST_MAIN(TestIndicatorActivation)
#include "tst_indicatoractivation.moc"
