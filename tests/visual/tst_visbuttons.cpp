/*
 * Drives the plant's screen buttons, the tool label and the level bar through a fake tag provider,
 * a recording controller and a test clock, and checks what they write, show and ask. The usual
 * path is to build a screen, link the visual to its equipment and controller, run it, click, tick,
 * and then read the provider's writes or the widget's face. Ticks matter because tag values and
 * button states move only with the refresh cycle, so a click and its effect are often checked on
 * either side of one. Modal dialogs are answered by a script queued before the click that opens
 * them. Most cases come from data tables, and the two screen fixtures at the top hold the shared
 * wiring.
 */
#include "tests/support/wemtest.h"

#include "app/wemglobaloptions.h"
#include "app/wemtoolspanel.h"
#include "core/classlogger.h"
#include "core/classregistry.h"
#include "core/filetext.h"
#include "core/wemclock.h"
#include "equipment/eqbutton.h"
#include "tests/support/fakemessagestore.h"
#include "tests/support/fbtestdb.h"
#include "tests/support/indicatorscreen.h"
#include "tests/support/modalscript.h"
#include "tests/support/stdoutcapture.h"
#include "visual/visbutton.h"
#include "visual/visbuttonext.h"
#include "visual/vislevel.h"
#include "visual/vislevelwdg.h"
#include "visual/visseqcbutton.h"
#include "visual/vistoollabel.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// The screen of IndicatorScreen with a button tag "B1" on Line.BTN_K1_Input (0) and a
// button bound to it and to the recording controller.
struct ButtonScreen : IndicatorScreen
{
    // Both objects are created before the constructor body runs, so the body can link one to the
    // other. The constructor then hands them to the plant folder and to the screen.
    EqButton *tag = new EqButton;
    VisButton *button = new VisButton;

    ButtonScreen()
    {
        // The tag name K1 leads to the provider tag Line.BTN_K1_Input, so the two strings have to
        // be changed together; K2 in a later test follows the same pattern.
        tag->setTagName("K1");
        plant.provider.addTag("Line.BTN_K1_Input", IWemCurrentTag::TagInt, 0);
        plant.addToFolder(tag, "B1");
        button->setEquipment(WemLink(tag));
        button->setController(WemLink(controller));
        button->setCtrlInfo("Пуск;Нория 1");
        // 7 differs from the tag's start value 0 and from the -1 of written(), so a write by the
        // button can't be mistaken for either.
        button->setIValue(7);
        add(button, "Btn");
    }
    // The last value written to the tag, -1 when none was.
    int written() const
    {
        // The empty check comes first because last() may not be called on an empty list.
        const QList<FakeTagProvider::Write> &writes = plant.provider.writes();
        return writes.isEmpty() ? -1 : writes.last().value.toInt();
    }
};

// A screen with the route set "SEQC" (slots under Line.SEQC, a routes database that is
// not there: a load is refused with the reason) and a sequence button "Seqc" for slot R1 on it,
// asking the recording controller. The user may start routes (right 3); the journal goes
// to the fake message store.
struct SeqcButtonScreen : IndicatorScreen
{
    // The plant controller gets the address of this store in the constructor, so the store has to
    // live as long as clicks can add journal entries.
    FakeMessageStore store;
    EqSEQCSet *set = new EqSEQCSet;
    VisSEQCButton *button;

    // A test can pass its own subclass of the button and still get the full wiring; without an
    // argument a plain sequence button is made.
    explicit SeqcButtonScreen(VisSEQCButton *visual = new VisSEQCButton)
        : button(visual)
    {
        const QDir dir(wemtest::workDir());
        set->setGetPath(dir.filePath("no-routes.fdb"));
        plant.addToFolder(set, "SEQC");
        plant.provider.addTag("Line.SEQC_R1_Sost", IWemCurrentTag::TagInt, 0);
        plant.provider.addTag("Line.SEQC_R1_Current", IWemCurrentTag::TagInt, 0);
        plant.provider.addTag("Line.SEQC_R1_Code", IWemCurrentTag::TagInt, 3);
        // Creates twelve tags, from Line.SEQC_R1_Address0 to Line.SEQC_R1_Delays3. They start at 7
        // and the code tag at 3, values that clearing the route does not write, so its 65535 and 0
        // stand out.
        for (int k = 0; k < 4; ++k) {
            for (const char *kind : {"_Address", "_ModeFlags", "_Delays"})
                plant.provider.addTag(QStringLiteral("Line.SEQC_R1%1%2").arg(kind).arg(k), IWemCurrentTag::TagInt, 7);
        }
        button->setEquipment(WemLink(set));
        button->setController(WemLink(controller));
        // Without a ";" the whole text goes to the controller under key 1 and the button's caption
        // under key 2, which the controller test below relies on.
        button->setCtrlInfo("Маршрут 1");
        button->setTextUnselected("Очистить");
        button->setTagPath("R1");
        // Clearing is the default command because it leaves visible traces, two tag writes and one
        // journal entry. Tests can thus tell a click that went through from one that was stopped.
        button->setCmd(VisSEQCButton::ClearRoute);
        add(button, "Seqc");
        screens.user()->setClassic(QStringLiteral("Иванов"), 5, {3, 4});
        plant.controller.setUp(dir.filePath("seqc.project.ini"), dir.filePath("wemadmin.ini"), &store);
    }
    void runAndRead()
    {
        // The start alone is not enough: two cycles pass before a test clicks the button or breaks
        // one of its links.
        run();
        tick(2);
    }
    QStringList writes() const
    {
        // Gives each write as name=value in the order it was made, so comparing the list checks
        // the order and also rules out extra writes.
        QStringList done;
        for (const FakeTagProvider::Write &w : plant.provider.writes())
            done << w.name + "=" + w.value.toString();
        return done;
    }
};

// A recording controller that refuses every action.
struct RefusingController : RecordingController
{
    bool doAction(QObject *, UserActionParams params) override
    {
        // The request is recorded before it is refused, so a test can tell a button that asked and
        // got a no from one that never asked.
        done << params;
        return false;
    }
};

// Counts the refreshes a sequence button gets from its controller.
struct RefreshCountingSeqcButton : VisSEQCButton
{
    int refreshes = 0;
    // Replaces the button's own refresh instead of extending it, so a counting button does not
    // update its state from the controller.
    void refreshState() override { ++refreshes; }
};

// Paints the bar at its size and says which rows of column 5 are in the level colour.
QList<int> levelRows(VisLevelWdg *bar)
{
    QImage image(bar->size(), QImage::Format_ARGB32);
    // A new QImage has undefined pixels. The white fill gives rows the bar leaves unpainted a
    // known colour.
    image.fill(Qt::white);
    bar->render(&image);
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        // Building a QColor from the pixel value drops its alpha, so the comparison is between
        // opaque colours and needs an exact match.
        if (QColor(image.pixel(5, y)) == bar->levelColor())
            rows << y;
    }
    return rows;
}

// Counts the bar's paint events.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the event go on to the bar; true would swallow the paint that is
        // being counted.
        return false;
    }
};

} // namespace

// Qt Test runs each slot as a test, and a slot with a twin ending in _data once for each row of
// that table. The tests build their own screens and visuals, but the test clock and the class
// logger are shared by the whole run.
class TestVisButtons : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Runs before the first test because the caption test creates its buttons by class name,
        // which needs the classes to be registered.
        registerComponentClasses();
        // The route set of the sequence buttons tries its (absent) routes database.
        FbTestDb::prepareEngine();
        // With the clock set to 09:15:30 the texts that show the time can be predicted and do not
        // depend on when the tests run.
        WemClock::useTestClock(QDateTime(QDate(2026, 3, 2), QTime(9, 15, 30)));
    }

    void aButtonHandsItsControllerTheMapOfItsCtrlInfo_data()
    {
        // The table fixes how ctrlInfo is split. With separators the fields get keys from 0 and an
        // empty field is left out, so "Пуск;;Вкл" gives keys 0 and 2. Without a separator the text
        // gets key 1 and the caption, here the default "Off", key 2.
        QTest::addColumn<QString>("ctrlInfo");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no separator") << "Нория" << QStringList{"1=Нория", "2=Off"};
        QTest::newRow("empty") << "" << QStringList{"1=", "2=Off"};
        QTest::newRow("empty middle") << "Пуск;;Вкл" << QStringList{"0=Пуск", "2=Вкл"};
        // Only four fields are passed on: the fifth, "e", is dropped.
        QTest::newRow("five fields") << "a;b;c;d;e" << QStringList{"0=a", "1=b", "2=c", "3=d"};
    }
    void aButtonHandsItsControllerTheMapOfItsCtrlInfo()
    {
        QFETCH(QString, ctrlInfo);
        QFETCH(QStringList, expected);
        ButtonScreen screen;
        // Replaces the text set by the fixture, so that the row's value is the one in force when
        // the screen starts.
        screen.button->setCtrlInfo(ctrlInfo);
        screen.run();
        screen.button->button()->click();
        QCOMPARE(screen.controller->done.size(), 1);
        const UserActionParams params = screen.controller->done.first();
        QStringList got;
        // The entries are compared as a list, so the expected rows have to name their keys in
        // ascending order.
        for (auto it = params.constBegin(); it != params.constEnd(); ++it)
            got << QString::number(it.key()) + "=" + it.value();
        QCOMPARE(got, expected);
    }

    void aButtonWritesOnlyOnItsControllersYes()
    {
        ButtonScreen screen;
        screen.run();
        QPushButton *push = screen.button->button();
        QCOMPARE(push->text(), QString("Off"));

        // The controller says yes: the value goes out at the tag's next refresh, and the
        // plant reports it back.
        push->click();
        // The button shows pressed as soon as it is clicked, before anything has been written; the
        // write is checked only after the tick.
        QVERIFY(push->isChecked());
        screen.tick();
        QCOMPARE(screen.written(), 7);
        screen.plant.provider.setValue("Line.BTN_K1_Input", 7);
        // The button refreshes straight from the controller, before the equipment reads:
        // it shows a value one cycle later.
        screen.tick(2);
        QVERIFY(push->isChecked());
        QCOMPARE(push->text(), QString("On"));

        // A release sends nothing; the refresh shows the tag pressed again.
        push->click();
        QVERIFY(!push->isChecked());
        // Taken after the release click, so the comparison below shows that the refresh asks the
        // controller nothing. It does not cover the release click itself.
        const int before = screen.controller->done.size();
        screen.tick();
        QCOMPARE(screen.controller->done.size(), before);
        QCOMPARE(screen.plant.provider.writes().size(), 1);
        // The tag still holds 7, so the refresh overrides the release made on the screen: the
        // plant's value decides the state, not the last click.
        QVERIFY(push->isChecked());

        // The tag goes to 0 in the plant: the refresh shows the button released.
        screen.plant.provider.setValue("Line.BTN_K1_Input", 0);
        screen.tick(2);
        QVERIFY(!push->isChecked());
        QCOMPARE(push->text(), QString("Off"));
    }

    void aRefusingControllerKeepsTheTag()
    {
        ButtonScreen screen;
        auto *refusing = new RefusingController;
        refusing->setObjectName("No");
        // The controller is put into the group before the button is linked to it, and the test
        // stops here if the group does not take it.
        QVERIFY(screen.group->addChild(refusing));
        screen.button->setController(WemLink(refusing));
        screen.run();
        screen.button->button()->click();
        screen.tick();
        // One request and no write show that the button asked and obeyed the no.
        QCOMPARE(refusing->done.size(), 1);
        QCOMPARE(screen.written(), -1);
        // The next refresh shows the tag again.
        QVERIFY(!screen.button->button()->isChecked());
    }

    void aLinkToSomethingElseRefusesTheClick()
    {
        ButtonScreen screen;
        // A variable set is a valid object but no controller. Such a link has to block the click,
        // unlike an empty link, which lets it through as the next test shows.
        screen.button->setController(WemLink(screen.vars));
        initClassLogger(QString());
        // The sender is enabled at warning level and the spy attached before the screen starts, so
        // that no warning from the start or the click is missed.
        classLogger()->addSender("VisControllerLink", WarningMessage);
        QSignalSpy logged(classLogger(), &ClassLogger::saveToLog);
        screen.run();
        screen.button->button()->click();
        screen.tick();
        QCOMPARE(screen.written(), -1);
        QStringList lines;
        // The first argument of the signal is the logged text. The check below wants both the
        // button's name and the refusal in it, so that a maintainer can find the wrong link.
        for (const QList<QVariant> &entry : logged)
            lines << entry.at(0).toString();
        QVERIFY2(lines.join("\n").contains("Btn") && lines.join("\n").contains("нажатие отклонено"),
                 qPrintable(lines.join("\n")));
    }

    void withoutAControllerTheButtonWritesAtOnce()
    {
        ButtonScreen screen;
        // An empty link means that nobody has to be asked, so the value 7 goes out at the next
        // tick.
        screen.button->setController(WemLink());
        screen.run();
        screen.button->button()->click();
        screen.tick();
        QCOMPARE(screen.written(), 7);
    }

    void captionsShowOnlyInTheirState()
    {
        VisButton button;
        button.setTextSelected("Вкл");
        // Setting the pressed caption must not touch the face while the button is released, so the
        // default text stays.
        QCOMPARE(button.button()->text(), QString("Off"));
        button.setTextUnselected("Выкл");
        QCOMPARE(button.button()->text(), QString("Выкл"));
        // The caption follows the checked state even when code sets it and no click takes place.
        button.button()->setChecked(true);
        QCOMPARE(button.button()->text(), QString("Вкл"));
        QVERIFY(button.button()->size() == QSize(50, 25));
    }

    // A caption is cut only where it would slow the paint, not where a message cuts a
    // quote; both captions, in both states, of each kind of button.
    void captionsAreCutOnlyPastTheDisplayBound_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("shownLength");
        // The rows are built from the limits themselves, so they stay right if a limit changes. A
        // cut caption has the first maxCaption characters and an ellipsis, so its length is the
        // bound plus one.
        const int bound = filetext::maxCaption;
        for (const QString &kind : QStringList{"VisButton", "VisButtonExt", "VisSEQCButton"}) {
            QTest::newRow(qPrintable(kind + ", past a quote's length")) << kind << 3 * filetext::maxQuoted
                                                                          << 3 * filetext::maxQuoted;
            QTest::newRow(qPrintable(kind + ", the bound")) << kind << bound << bound;
            // At this length a cut and an uncut caption are equally long, so the row checks only
            // the length and the first characters. The ellipsis is checked for the megabyte row
            // alone, where 1048576 characters shrink to the bound plus one.
            QTest::newRow(qPrintable(kind + ", one past the bound")) << kind << bound + 1 << bound + 1;
            QTest::newRow(qPrintable(kind + ", a megabyte")) << kind << (1 << 20) << bound + 1;
        }
    }
    void captionsAreCutOnlyPastTheDisplayBound()
    {
        QFETCH(QString, kind);
        QFETCH(int, length);
        QFETCH(int, shownLength);
        // Creating the button by name lets one test body serve the three kinds; from here on it
        // uses only the common base, the push button and named properties.
        std::unique_ptr<Component> made(createComponent(qPrintable(kind)));
        QVERIFY(made);
        auto *visual = qobject_cast<VisBase *>(made.get());
        QVERIFY(visual);
        auto *face = qobject_cast<QPushButton *>(visual->widget());
        QVERIFY(face);
        // A sequence button is not checkable by default, and Qt ignores setChecked on such a
        // button, so its pressed caption could not be reached without this.
        face->setCheckable(true);
        // The two captions use different letters, so showing the wrong one is noticed even though
        // their lengths are equal.
        const QString off(length, QLatin1Char('o'));
        const QString on(length, QLatin1Char('n'));
        QVERIFY(made->setProperty("textUnselected", off));
        QVERIFY(made->setProperty("textSelected", on));
        for (const bool checked : {false, true}) {
            face->setChecked(checked);
            const QString &caption = checked ? on : off;
            const QString shown = face->text();
            QCOMPARE(shown.size(), shownLength);
            QCOMPARE(shown.left(filetext::maxCaption), caption.left(filetext::maxCaption));
            // Looks for the ellipsis only where text was really lost.
            if (shownLength < length)
                QCOMPARE(shown.back(), QChar(0x2026));
        }
        // The property keeps the whole caption: a save writes it back as it was read.
        QCOMPARE(made->property("textSelected").toString(), on);
    }

    void aSequenceButtonDispatchesItsCode_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("trace");
        QTest::addColumn<bool>("dialog");
        const QStringList none;
        // Starting a route leaves a journal entry and a trace but no tag write, so the table has a
        // column for each kind of effect.
        QTest::newRow("1 start") << 1 << none << "Пуск: слот R1" << "attempt to start route" << false;
        QTest::newRow("2 stop") << 2 << none << "" << "stop_route(int&) with idx 0" << false;
        QTest::newRow("8 select") << 8 << none << "" << "" << true;
        QTest::newRow("16 clear") << 16 << QStringList{"Line.SEQC_R1_Address0=65535", "Line.SEQC_R1_Code=0"}
                                  << "Очистка: слот R1" << "" << false;
        // Codes outside the four commands do nothing. 3 and 24 are the sums 1+2 and 8+16, so these
        // rows also show that a code is compared as a whole and not taken as a set of bits.
        QTest::newRow("0") << 0 << none << "" << "" << false;
        QTest::newRow("3") << 3 << none << "" << "" << false;
        QTest::newRow("24") << 24 << none << "" << "" << false;
    }
    void aSequenceButtonDispatchesItsCode()
    {
        QFETCH(int, cmd);
        QFETCH(QStringList, writes);
        QFETCH(QString, journal);
        QFETCH(QString, trace);
        QFETCH(bool, dialog);
        SeqcButtonScreen screen;
        // The cast lets the table pass numbers that are no named command, which the last three
        // rows need.
        screen.button->setCmd(VisSEQCButton::Cmd(cmd));
        screen.runAndRead();
        ModalScript modals;
        // The answer has to be queued before the click, because a modal dialog holds up the click
        // until it is closed.
        if (dialog)
            modals.answer(QDialog::Rejected);
        // Capturing starts after the screen has run, so only output made by the click is searched
        // for the trace lines.
        StdoutCapture out;
        screen.button->button()->click();
        const QString traced = out.text();
        // The controller is asked for every code in the table, including those that then do
        // nothing.
        QCOMPARE(screen.controller->done.size(), 1);
        QCOMPARE(modals.pending(), 0);
        QCOMPARE(modals.seen().size(), dialog ? 1 : 0);
        if (dialog) {
            QCOMPARE(modals.seen().first().className, QString("VisMessageDialog"));
            QVERIFY(modals.seen().first().text.contains(EqSEQCSet::noRoutesDbText()));
        }
        QCOMPARE(screen.writes(), writes);
        QCOMPARE(screen.store.savedTexts.size(), journal.isEmpty() ? 0 : 1);
        if (!journal.isEmpty())
            QVERIFY2(screen.store.savedTexts.first().data.startsWith(journal),
                     qPrintable(screen.store.savedTexts.first().data));
        // Each of the two lines must appear exactly when the row names it, so a row with an empty
        // trace demands that neither is printed.
        for (const QString &line : {QString("attempt to start route"), QString("stop_route(int&) with idx 0")})
            QCOMPARE(traced.contains(line), line == trace);
        // The button is one-shot: it never stays pressed.
        QVERIFY(!screen.button->button()->isChecked());
    }

    void aSequenceButtonShowsItsTwoAlarms_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("alarm");
        const QString noSet = "Нет ссылки на источник SEQC элементов";
        // Three different faults end in the same alarm because in each of them the button has no
        // route set. The last row keeps the set but names a slot that is not in it.
        QTest::newRow("no route set") << "empty link" << noSet;
        QTest::newRow("link to a variable set") << "variable set" << noSet;
        QTest::newRow("after the stop of work") << "stopped" << noSet;
        QTest::newRow("tagPath changed during work") << "renamed" << "В SEQC нет доступных SEQC элементов";
    }
    void aSequenceButtonShowsItsTwoAlarms()
    {
        QFETCH(QString, fault);
        QFETCH(QString, alarm);
        SeqcButtonScreen screen;
        // Wrong links are set before the start, while the other two faults are made on a running
        // screen, since they are about losing something that worked.
        if (fault == "empty link")
            screen.button->setEquipment(WemLink());
        else if (fault == "variable set")
            screen.button->setEquipment(WemLink(screen.vars));
        screen.runAndRead();
        if (fault == "stopped")
            screen.stop();
        else if (fault == "renamed")
            screen.button->setTagPath("R2");
        // Separates the two alarms by their cause: only the renamed slot leaves the button with a
        // route set.
        QCOMPARE(screen.button->routeSet() != nullptr, fault == "renamed");
        ModalScript modals;
        modals.answer(0);
        screen.button->button()->click();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().text, alarm);
        // The alarm comes before anything else, so the controller is not even asked and neither a
        // tag nor the journal is touched.
        QVERIFY(screen.controller->done.isEmpty());
        QVERIFY(screen.writes().isEmpty());
        QVERIFY(screen.store.savedTexts.isEmpty());
    }

    void aSequenceButtonAsksItsControllerFirst_data()
    {
        QTest::addColumn<QString>("controller");
        QTest::addColumn<bool>("sent");
        QTest::newRow("agrees") << "recording" << true;
        QTest::newRow("refuses") << "refusing" << false;
        QTest::newRow("link to a variable set") << "variable set" << false;
        QTest::newRow("none") << "" << true;
    }
    void aSequenceButtonAsksItsControllerFirst()
    {
        QFETCH(QString, controller);
        QFETCH(bool, sent);
        SeqcButtonScreen screen;
        // Points to whichever controller should get the request, so the checks at the end serve
        // both the agreeing and the refusing one.
        RecordingController *asked = screen.controller;
        if (controller == "refusing") {
            asked = new RefusingController;
            asked->setObjectName("No");
            QVERIFY(screen.group->addChild(asked));
            screen.button->setController(WemLink(asked));
        } else if (controller == "variable set") {
            screen.button->setController(WemLink(screen.vars));
        } else if (controller.isEmpty()) {
            screen.button->setController(WemLink());
        }
        initClassLogger(QString());
        classLogger()->addSender("VisControllerLink", WarningMessage);
        QSignalSpy logged(classLogger(), &ClassLogger::saveToLog);
        screen.runAndRead();
        screen.button->button()->click();
        // A click that goes through makes the two writes of the clear command, the slot's address
        // 0 and its code. A refused one makes none.
        QCOMPARE(screen.writes().size(), sent ? 2 : 0);
        QCOMPARE(screen.store.savedTexts.size(), sent ? 1 : 0);
        if (controller == "recording" || controller == "refusing") {
            // The map of a ctrlInfo without ";": the whole text and the caption.
            QCOMPARE(asked->done.size(), 1);
            QCOMPARE(asked->done.first().value(1), QString("Маршрут 1"));
            QCOMPARE(asked->done.first().value(2), QString("Очистить"));
        }
        if (controller == "variable set") {
            QStringList lines;
            for (const QList<QVariant> &entry : logged)
                lines << entry.at(0).toString();
            QVERIFY2(lines.join("\n").contains("Seqc") && lines.join("\n").contains("нажатие отклонено"),
                     qPrintable(lines.join("\n")));
        }
    }

    void aSequenceButtonIsAButtonOfItsOwnKind()
    {
        // Its controller's refresh reaches it while it works.
        auto *counting = new RefreshCountingSeqcButton;
        SeqcButtonScreen screen(counting);
        screen.runAndRead();
        // runAndRead() ticks twice, so at least two refreshes are expected. A count of zero would
        // mean that the controller does not know this kind of button.
        QVERIFY(counting->refreshes >= 2);
        // The set learnt the slot name at the start.
        QVERIFY(screen.set->hasVarName("R1"));

        // The captions and the value of the two-state button; not checkable.
        VisSEQCButton button;
        QCOMPARE(button.textSelected(), QString("On"));
        QCOMPARE(button.button()->text(), QString("Off"));
        QCOMPARE(button.iValue(), 1);
        QCOMPARE(button.cmd(), VisSEQCButton::NoCommand);
        // Not being checkable makes the button one-shot: a click triggers its command and leaves
        // no pressed state behind.
        QVERIFY(!button.button()->isCheckable());
        QVERIFY(button.button()->size() == QSize(50, 25));
        // Every click is reported, even one that only shows the missing route set.
        QSignalSpy activated(&button, &VisBase::activated);
        // This button has no equipment, so its click opens the alarm; without a queued answer the
        // test would hang on it.
        ModalScript modals;
        modals.answer(0);
        button.button()->click();
        QCOMPARE(activated.size(), 1);
        QCOMPARE(modals.seen().size(), 1);
    }

    void aSequenceButtonCopiesAsTheButtonDoes()
    {
        SeqcButtonScreen screen;
        VisSEQCButton *source = screen.button;
        source->setTextSelected("Идёт");
        // 5 differs from the default 1, so the later check can tell a value that was left out from
        // one that was copied.
        source->setIValue(5);
        source->setPos(QPoint(30, 40));
        source->setSize(QSize(120, 30));
        VisSEQCButton copy;
        source->copyContentTo(&copy);
        QCOMPARE(copy.pos(), QPoint(30, 40));
        QCOMPARE(copy.size(), QSize(120, 30));
        QCOMPARE(copy.textSelected(), QString("Идёт"));
        QCOMPARE(copy.textUnselected(), QString("Очистить"));
        // The copy's face has to follow too, not just the stored property.
        QCOMPARE(copy.button()->text(), QString("Очистить"));
        // The copied links point to the same set and controller as the source; the objects
        // themselves are not duplicated. The cast gives both sides of the comparison the same
        // type.
        QCOMPARE(copy.equipment().object(), static_cast<Component *>(screen.set));
        QCOMPARE(copy.controller().object(), static_cast<Component *>(screen.controller));
        QCOMPARE(copy.ctrlInfo(), QString("Маршрут 1"));
        // Neither the value nor the slot and its command.
        QCOMPARE(copy.iValue(), 1);
        QCOMPARE(copy.cmd(), VisSEQCButton::NoCommand);
        QCOMPARE(copy.tagPath(), QString());
    }

    void aSequenceButtonIsFoundByItsCaptionsAndName_data()
    {
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("result");
        // A whole match gives 1 and a partial one 2, both without regard to case.
        QTest::newRow("caption whole, any case") << 2 << "ОЧИСТИТЬ" << 1;
        QTest::newRow("caption part") << 2 << "чист" << 2;
        QTest::newRow("pressed caption") << 2 << "On" << 1;
        // The options are numbers and not bit masks: 6 searches the name only, although 6 contains
        // the bit of 2, the option for captions.
        QTest::newRow("caption without its option") << 6 << "Очистить" << 0;
        QTest::newRow("name") << 6 << "seqc" << 1;
        QTest::newRow("name without its option") << 2 << "Seqc" << 0;
    }
    void aSequenceButtonIsFoundByItsCaptionsAndName()
    {
        QFETCH(int, flag);
        QFETCH(QString, pattern);
        QFETCH(int, result);
        SeqcButtonScreen screen;
        ComponentSearchFlags flags;
        flags.setFlag(flag);
        // The search reports through this argument, so it starts at 0, the value the rows expect
        // for no match.
        int found = 0;
        screen.button->matchSearch(pattern, flags, found);
        QCOMPARE(found, result);
    }

    void theToolLabelSubstitutesItsNames_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("shown");
        QTest::newRow("time") << "[Time]" << "%now";
        QTest::newRow("project") << "Проект [ProjectName]" << "Проект Элеватор";
        QTest::newRow("twice") << "[Time]-[Time]" << "%now-%now";
        QTest::newRow("unknown name removed") << "a[Cow]b" << "ab";
        QTest::newRow("no closing bracket") << "a[Time" << "a[Time";
        QTest::newRow("closing before opening") << "]Time[" << "]Time[";
        // A name runs from the first opening bracket to the next closing one. Here it is "a[Time",
        // which is unknown, so the whole text is removed.
        QTest::newRow("nested opening") << "[a[Time]" << "";
    }
    void theToolLabelSubstitutesItsNames()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, shown);
        QObject root;
        // The project name is taken from the root object's name, which turns "Проект
        // [ProjectName]" into "Проект Элеватор".
        root.setObjectName("Элеватор");
        WemGlobalOptions options;
        options.projectRoot = &root;
        // The global pointer now refers to a local object, so it has to be reset before that
        // object goes out of scope.
        WemGlobalOptions::setInstance(&options);
        // The table only marks the place of the time, because rows are built before the test runs.
        // The actual text comes from the same clock the label reads.
        shown.replace("%now", WemClock::now().time().toString("hh:mm:ss"));
        QCOMPARE(VisToolLabel::substitute(pattern), shown);
        WemGlobalOptions::setInstance(nullptr);
    }

    void aValueHoldingBracketsIsNotScannedAgain()
    {
        QObject root;
        // The value looks like a placeholder itself. Scanning the result again would replace it
        // once more, so the text has to be built in a single pass.
        root.setObjectName("[ProjectName]");
        WemGlobalOptions options;
        options.projectRoot = &root;
        WemGlobalOptions::setInstance(&options);
        QCOMPARE(VisToolLabel::substitute("<[ProjectName]>"), QString("<[ProjectName]>"));
        WemGlobalOptions::setInstance(nullptr);
        // Without options there is no project to name, and the placeholder turns into question
        // marks instead of vanishing like an unknown name.
        QCOMPARE(VisToolLabel::substitute("[ProjectName]"), QString("???"));
    }

    void theToolLabelTicksEverySecond()
    {
        IndicatorScreen screen;
        auto *tools = new WemToolsPanel;
        tools->setObjectName("Tools");
        QVERIFY(screen.screens.addChild(tools));
        auto *clock = new VisToolLabel;
        clock->setObjectName("Clock");
        // A page does not accept a tool label, only the tools panel does. The refused label is
        // still the caller's and can be added to the panel next.
        QVERIFY(!screen.page->addChild(clock));
        QVERIFY(tools->addChild(clock));
        clock->setText("[Time]");
        // The property keeps the pattern while the widget shows the result, so the time can be
        // worked out afresh at each tick.
        QCOMPARE(clock->text(), QString("[Time]"));
        const QTime at = WemClock::now().time();
        QCOMPARE(clock->label()->text(), at.toString("hh:mm:ss"));
        // Plain text keeps Qt from reading a substituted value as markup.
        QCOMPARE(clock->label()->textFormat(), Qt::PlainText);
        screen.run();
        screen.tick();
        QCOMPARE(clock->label()->text(), WemClock::now().time().toString("hh:mm:ss"));
        // Guards the check above: if the tick did not move the clock to another second, a label
        // that never refreshed would pass too.
        QVERIFY(clock->label()->text() != at.toString("hh:mm:ss"));
    }

    void theLevelBarPaintsItsGeometry_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("top"); // first row in the level colour, -1 for none
        QTest::newRow("0") << 0 << -1;
        // The bar is 50 rows high, so half of it starts at row 25, and 100 percent at row 0.
        QTest::newRow("50") << 50 << 25;
        QTest::newRow("100") << 100 << 0;
        QTest::newRow("150 as 100") << 150 << 0;
        QTest::newRow("-20 as 0") << -20 << -1;
    }
    void theLevelBarPaintsItsGeometry()
    {
        QFETCH(int, percent);
        QFETCH(int, top);
        VisLevel level;
        auto *bar = qobject_cast<VisLevelWdg *>(level.widget());
        QVERIFY(bar);
        QCOMPARE(bar->size(), QSize(20, 50));
        level.setPercent(percent);
        // The value is stored as given, 150 or -20; only the painting limits it to the range from
        // 0 to 100.
        QCOMPARE(level.percent(), percent);
        const QList<int> rows = levelRows(bar);
        if (top < 0) {
            QVERIFY2(rows.isEmpty(), qPrintable(QString::number(rows.size())));
            return;
        }
        // The fill runs down to y 48; its top edge is the frame's outline.
        QVERIFY(!rows.isEmpty());
        // The row given in the table belongs to the outline, so the fill starts one row lower. For
        // 50 percent the outline is at row 25 and the fill covers rows 26 to 48.
        QCOMPARE(rows.first(), top + 1);
        QCOMPARE(rows.last(), 48);
        QCOMPARE(QColor(bar->grab().toImage().pixel(5, top)), bar->frameColor());
    }

    void theLevelBarRepaintsOnlyOnAChange()
    {
        VisLevel level;
        QWidget *bar = level.widget();
        bar->show();
        // The counter is installed only once the window is exposed, and an exposed window is
        // needed because Qt does not paint hidden widgets.
        QVERIFY(QTest::qWaitForWindowExposed(bar));
        PaintCounter counter;
        bar->installEventFilter(&counter);
        level.setPercent(70);
        // A repaint is only posted by the setter, so the event loop has to run before the counter
        // can see it.
        QCoreApplication::processEvents();
        QCOMPARE(counter.paints, 1);
        level.setPercent(70);
        QCoreApplication::processEvents();
        // The count stays at 1 because setting the same 70 again asks for no repaint.
        QCOMPARE(counter.paints, 1);
        bar->hide();
    }

    void theLevelBarFollowsItsScript()
    {
        IndicatorScreen screen;
        auto *level = screen.add(new VisLevel, "Silo");
        level->setEqVarSet(WemLink(screen.vars));
        // In the script lbl is the bar and obj the linked variable set. Each refresh copies
        // variable 2 into the percentage, so 40 and then 95 arrive without any call from the test.
        level->setScript({"lbl.setPercent(obj.getVar(2));"});
        QSignalSpy clicks(level, &VisBase::activated);
        screen.run();
        screen.setVar(2, 40);
        screen.tick();
        QCOMPARE(level->percent(), 40);
        screen.setVar(2, 95);
        screen.tick();
        QCOMPARE(level->percent(), 95);
        // The bar reports clicks through the same signal as the buttons do.
        QTest::mouseClick(level->widget(), Qt::LeftButton);
        QCOMPARE(clicks.size(), 1);
    }

    void theExtendedButtonGeneratesItsFace()
    {
        // Each channel loses 28 and stops at 0: 100 becomes 72, 255 becomes 227, and 20 becomes 0
        // instead of -8.
        QCOMPARE(VisButtonExt::darker(QColor(20, 100, 255)), QColor(0, 72, 227));
        VisButtonExt button;
        const QString face = button.button()->styleSheet();
        // White darkened by 28 is #e3e3e3. The style holds this gradient and its reverse, so both
        // directions are looked for.
        QVERIFY(face.contains("stop: 0 #ffffff, stop: 1 #e3e3e3"));
        QVERIFY(face.contains("stop: 0 #e3e3e3, stop: 1 #ffffff"));
        QVERIFY(face.contains("color: #000000"));
        QCOMPARE(face, VisButtonExt::generatedStyle(Qt::white, Qt::black));
        button.setBackgroundColor(QColor(20, 100, 255));
        // The same colours as above in hexadecimal: 20, 100, 255 is #1464ff and its darker partner
        // 0, 72, 227 is #0048e3.
        QVERIFY(button.button()->styleSheet().contains("stop: 0 #1464ff, stop: 1 #0048e3"));

        button.setStyleSheet({"QPushButton {", "color: red; }"});
        // The lines are joined by line breaks, and a style given by hand replaces the generated
        // one completely.
        QCOMPARE(button.button()->styleSheet(), QString("QPushButton {\ncolor: red; }"));
        // Lines without text count as no style. The generated face comes back with the background
        // colour set earlier, so that colour survived the style given by hand.
        button.setStyleSheet({"", ""});
        QVERIFY(button.styleSheet().isEmpty());
        QCOMPARE(button.button()->styleSheet(), VisButtonExt::generatedStyle(QColor(20, 100, 255), Qt::black));
        QCOMPARE(button.button()->text(), QString("Off"));
        QVERIFY(button.button()->isCheckable());
    }

    void theExtendedButtonFollowsAndWritesItsTag()
    {
        IndicatorScreen screen;
        auto *tag = new EqButton;
        tag->setTagName("K2");
        // 5 is neither of the two values the button sends, and the button is still expected to
        // show pressed. Its state therefore does not hang on equality with valSelected.
        screen.plant.provider.addTag("Line.BTN_K2_Input", IWemCurrentTag::TagInt, 5);
        screen.plant.addToFolder(tag, "B2");
        auto *button = screen.add(new VisButtonExt, "Ext");
        button->setEquipment(WemLink(tag));
        button->setController(WemLink(screen.controller));
        button->setCtrlInfo("Режим");
        button->setValSelected(3);
        button->setValUnselected(9);
        button->setTextSelected("Авто");
        screen.run();
        screen.tick();
        QVERIFY(button->button()->isChecked());
        QCOMPARE(button->button()->text(), QString("Авто"));
        button->button()->click(); // unchecks: valUnselected
        screen.tick();
        // Unlike the two-state button, whose release sends nothing, this one writes a value for
        // the release as well.
        QCOMPARE(screen.plant.provider.writes().last().value.toInt(), 9);
        QCOMPARE(screen.controller->done.size(), 1);
        QCOMPARE(screen.controller->done.first().value(1), QString("Режим"));
        // The controller gets the caption as it is after the click has toggled the button, so
        // "Off" and not "Авто".
        QCOMPARE(screen.controller->done.first().value(2), QString("Off"));
    }

    void theExtendedButtonRunsItsScriptsOnAVariableSet()
    {
        IndicatorScreen screen;
        auto *button = screen.add(new VisButtonExt, "Ext");
        button->setEquipment(WemLink(screen.vars));
        // In these scripts btn is the button and obj its equipment. The refresh script turns
        // variable 1 into the pressed state, and the command script sees the state after the
        // click.
        button->setRefreshScript({"btn.checked = obj.getVar(1) == 2;"});
        button->setCmdScript({"obj.setVar(0, btn.checked ? 11 : 22);"});
        // This button has a command script but no equipment, so it has nothing to act on; its 33
        // would show up as a write if the script ran.
        auto *loose = screen.add(new VisButtonExt, "Loose");
        loose->setCmdScript({"obj.setVar(0, 33);"});
        auto *refusing = new RefusingController;
        refusing->setObjectName("No");
        QVERIFY(screen.group->addChild(refusing));
        auto *refused = screen.add(new VisButtonExt, "Refused");
        refused->setEquipment(WemLink(screen.vars));
        refused->setController(WemLink(refusing));
        // 44 differs from the values of the other scripts, so an unwanted write could be traced to
        // this button.
        refused->setCmdScript({"obj.setVar(0, 44);"});
        screen.run();
        screen.setVar(1, 2);
        screen.tick(2);
        QVERIFY(button->button()->isChecked());
        button->button()->click();
        screen.tick();
        // The value set through screen.setVar() does not count as a write, so the single entry
        // comes from the command script. The click released the button, which selects 22 and not
        // 11.
        QCOMPARE(screen.plant.provider.writes().size(), 1);
        QCOMPARE(screen.plant.provider.writes().last().value.toInt(), 22);
        // Without equipment and behind a refusal the command script does not run.
        loose->button()->click();
        refused->button()->click();
        screen.tick();
        // The count is unchanged after both clicks and a further cycle, so nothing was merely
        // delayed.
        QCOMPARE(screen.plant.provider.writes().size(), 1);
        // A plain toggle falls back to unchecked at every refresh.
        QVERIFY(!loose->button()->isChecked());
    }
};

// The test class is declared in a source file, so the code Qt's moc generates for its Q_OBJECT has
// to be included here, after the class.
WEM_TEST_MAIN(TestVisButtons)
#include "tst_visbuttons.moc"
