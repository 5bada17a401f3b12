// What the indicators and the scheme label show, and how they are placed, copied,
// renamed, searched and saved.

#include "tests/support/wemtest.h"

#include "core/classlogger.h"
#include "core/classregistry.h"
#include "core/componentfilexml.h"
#include "tests/support/indicatorscreen.h"
#include "visual/visframedlabel.h"
#include "visual/visindicator.h"
#include "visual/visindicflow.h"
#include "visual/visindicvalue.h"
#include "visual/visindicweigh.h"
#include "visual/vislabel.h"
#include "visual/vismsgcase.h"

#include <QSignalSpy>
#include <limits>
#include <memory>

namespace {

// Colours the indicators have to show by themselves. green is the pure 0, 255, 0 that the colour
// maps call lime and Qt calls Qt::green; working is the darker green of a running weighing block,
// and teal the background some classes start with.
const QColor red(255, 0, 0);
const QColor green(0, 255, 0);
const QColor teal(0, 128, 128);
const QColor working(0, 128, 0);
const QColor grey(119, 119, 119);

// Variables 0 to 5 of the screen's set; -1 leaves a variable at 0.
void setVars(IndicatorScreen &screen, const QList<int> &values)
{
    // Only the variables the list reaches are set: {42} touches variable 0 and leaves 1 to 5 as
    // they were.
    for (int i = 0; i < values.size(); ++i)
        screen.setVar(i, values.at(i));
}

} // namespace

// Where a test needs live values it sets up the visual and its variables first and then calls
// screen.run(), which starts the work and makes the first refresh; tick() makes further ones. The
// tests of copying, renaming, searching and saving stay outside the work and do without run().
class TestIndicators : public QObject
{
    Q_OBJECT
private slots:
    // The rows name classes as strings, and createComponent() needs them registered first.
    void initTestCase() { registerComponentClasses(); }

    void widgetsStartAsTheirClassWants_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("frame");
        QTest::addColumn<bool>("teal");
        // The expected flags are turned into int, so that the test column and the value read from
        // the widget have one plain type to compare.
        const int right = int(Qt::AlignRight | Qt::AlignVCenter);
        const int centre = int(Qt::AlignHCenter | Qt::AlignVCenter);
        const int panel = int(QFrame::Panel | QFrame::Sunken);
        QTest::newRow("scripted") << "VisIndicator" << "0.0" << right << panel << true;
        QTest::newRow("flow") << "VisIndicFlow" << "0.0" << right << panel << true;
        QTest::newRow("weighing block") << "VisIndicWeigh" << "0.0" << right << panel << true;
        QTest::newRow("value") << "VisIndicValue" << "0" << centre << panel << false;
        QTest::newRow("message case") << "VisMsgCase" << "TEXT" << centre << panel << false;
        QTest::newRow("label") << "VisLabel" << "TEXT" << centre << int(QFrame::Box | QFrame::Sunken) << false;
    }
    void widgetsStartAsTheirClassWants()
    {
        QFETCH(QString, className);
        QFETCH(QString, text);
        QFETCH(int, alignment);
        QFETCH(int, frame);
        QFETCH(bool, teal);
        // The visual has no parent, so the unique_ptr ends it. Its widget exists from construction
        // on and has no parent widget yet either.
        std::unique_ptr<Component> made(createComponent(qPrintable(className)));
        auto *visual = qobject_cast<VisIndicatorBase *>(made.get());
        QVERIFY(visual);
        VisFramedLabel *widget = visual->labelWidget();
        QCOMPARE(visual->widget(), static_cast<QWidget *>(widget));
        QVERIFY(!widget->parentWidget());
        QCOMPARE(widget->text(), text);
        QCOMPARE(int(widget->alignment()), alignment);
        QCOMPARE(widget->frameStyle(), frame);
        QVERIFY(widget->autoFillBackground());
        QCOMPARE(widget->textFormat(), Qt::PlainText);
        // -1 stands for no single parameter: a click then opens the window with the whole set.
        QCOMPARE(visual->parameterIndex(), -1);
        // The fetched flag hides the colour constant of the same name in this function, which is
        // why the colour is written out below.
        if (teal) {
            QCOMPARE(widget->size(), QSize(52, 20));
            QCOMPARE(widget->font().family(), QString("Verdana"));
            QCOMPARE(widget->font().pointSize(), 8);
            // All three groups are checked: colours set for the active group alone would be lost
            // once the window is inactive or the label disabled.
            for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                QCOMPARE(widget->palette().color(group, QPalette::WindowText), QColor(255, 255, 255));
                QCOMPARE(widget->palette().color(group, QPalette::Window), QColor(0, 128, 128));
            }
        }
        // The click is the label's: nothing goes on to the parent.
        QSignalSpy released(widget, &VisFramedLabel::mouseRelease);
        // The right button counts as well, and one release gives one signal.
        QTest::mouseRelease(widget, Qt::RightButton);
        QCOMPARE(released.count(), 1);
    }

    void flowIndicatorShows_data()
    {
        QTest::addColumn<QList<int>>("vars"); // variables 0 to 5
        QTest::addColumn<int>("valueIndex");
        QTest::addColumn<int>("options");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("background");
        // The value comes from the variable that valueIndex names. Variable 4 at 1 means no link
        // and wins over the rest; after it an error shows either variable 3, as Err-5, or variable
        // 2, as St-3, depending on the option. Both cases turn the background red.
        const int state = VisIndicFlow::State;
        const int code = VisIndicFlow::ErrorCode;
        QTest::newRow("value") << QList<int>{42} << 0 << state << "42" << green;
        QTest::newRow("another variable") << QList<int>{42, 17} << 1 << state << "17" << green;
        QTest::newRow("no link wins over the error") << QList<int>{42, 0, 3, 5, 1} << 0 << code << "ErrCon" << red;
        QTest::newRow("error as code") << QList<int>{42, 0, 3, 5, 0} << 0 << code << "Err-5" << red;
        QTest::newRow("error as state") << QList<int>{42, 0, 3, 5, 0} << 0 << state << "St-3" << red;
        // Only codes above 0 count: with -1 in variables 3 and 4 the value 42 stays on green, even
        // though variable 2 holds 3.
        QTest::newRow("negative codes count as none") << QList<int>{42, 0, 3, -1, -1} << 0 << code << "42" << green;
    }
    void flowIndicatorShows()
    {
        QFETCH(QList<int>, vars);
        QFETCH(int, valueIndex);
        QFETCH(int, options);
        QFETCH(QString, text);
        QFETCH(QColor, background);
        IndicatorScreen screen;
        auto *flow = screen.add(new VisIndicFlow, "F1");
        flow->setEqVarSet(WemLink(screen.vars));
        flow->setValueIndex(valueIndex);
        flow->setOptions(VisIndicFlow::ShowOptions(options));
        setVars(screen, vars);
        screen.run();
        QCOMPARE(flow->text(), text);
        QCOMPARE(flow->backgroundColor(), background);
        QCOMPARE(flow->textColor(), QColor(255, 255, 255));
    }

    // Without a variable set the value, the error and the link fault all read as 0, which comes
    // out as a 0 on green and not as a fault.
    void flowIndicatorWithoutAVariableSetShowsZero()
    {
        IndicatorScreen screen;
        auto *flow = screen.add(new VisIndicFlow, "F1");
        // Another text goes in first, so that the 0 is sure to come from the refresh.
        flow->setText("x");
        screen.run();
        QCOMPARE(flow->text(), QString("0"));
        QCOMPARE(flow->backgroundColor(), green);
    }

    void weighingBlockShows_data()
    {
        QTest::addColumn<int>("options");
        QTest::addColumn<QList<int>>("vars"); // weight, state, alarm code, link fault, low, high
        QTest::addColumn<bool>("withSet");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("background"); // invalid: left as it was (teal)
        const int out = VisIndicWeigh::Output;
        const int state = VisIndicWeigh::State;
        const int count = VisIndicWeigh::WeightCnt;
        // A link fault in variable 3 is shown before anything else in each of the three modes; the
        // weight, the state and the alarm code beside it do not matter.
        for (int mode : {out, state, count})
            QTest::addRow("no link, mode %d", mode) << mode << QList<int>{12345, 1, 7, 1} << true << "НЕТ_СВ" << red;
        // The raw weight counts thousandths and keeps its three places: 12345 becomes 12.345, and
        // -500 further down becomes -0.500.
        QTest::newRow("weight") << out << QList<int>{12345, 0} << true << "12.345" << green;
        // State 2 is the alarm. It takes the place of the weight and brings the code from variable
        // 2 with it.
        QTest::newRow("weight in alarm") << out << QList<int>{12345, 2, 7} << true << "Авр-7" << red;
        QTest::newRow("negative weight") << out << QList<int>{-500, 1} << true << "-0.500" << green;
        QTest::newRow("working") << state << QList<int>{0, 1} << true << "Работа" << working;
        QTest::newRow("alarm") << state << QList<int>{0, 2, 7} << true << "Авария! 7" << red;
        QTest::newRow("stopped") << state << QList<int>{0, 0} << true << "СТОП" << grey;
        // State 5 is none of the known three: the text changes to dashes but the background is not
        // touched, so the invalid colour here stands for the teal of the start.
        QTest::newRow("another state") << state << QList<int>{0, 5} << true << "---" << QColor();
        // The counter is put together as high * 65536 + low, cut to 32 bits, and shown in whole
        // thousands. High 1 and low 0 make 65536, shown as 65.
        QTest::newRow("counter high word") << count << QList<int>{0, 0, 0, 0, 0, 1} << true << "65" << green;
        // 65536 + 34464 = 100000, shown as 100; one word alone would give 65 or 34.
        QTest::newRow("counter both words") << count << QList<int>{0, 0, 0, 0, 34464, 1} << true << "100" << green;
        // 65536 * 65536 is 2 to the power of 32 and drops out of the 32 bits, which leaves the
        // 5000 of the low word, shown as 5.
        QTest::newRow("counter wraps") << count << QList<int>{0, 0, 0, 0, 5000, 65536} << true << "5" << green;
        // A low word of -1 is taken as the unsigned 4294967295 and not cut to 16 bits. In
        // thousands that is 4294967, where 65535 would have given 65.
        QTest::newRow("negative low word") << count << QList<int>{0, 0, 0, 0, -1, 0} << true << "4294967" << green;
        // Without a set the variables read 0, and each mode shows what it shows for zeros: 0.000,
        // stopped, and 0.
        QTest::newRow("no set, weight") << out << QList<int>{} << false << "0.000" << green;
        QTest::newRow("no set, state") << state << QList<int>{} << false << "СТОП" << grey;
        QTest::newRow("no set, counter") << count << QList<int>{} << false << "0" << green;
    }
    void weighingBlockShows()
    {
        QFETCH(int, options);
        QFETCH(QList<int>, vars);
        QFETCH(bool, withSet);
        QFETCH(QString, text);
        QFETCH(QColor, background);
        IndicatorScreen screen;
        auto *weigh = screen.add(new VisIndicWeigh, "W1");
        if (withSet)
            weigh->setEqVarSet(WemLink(screen.vars));
        weigh->setOptions(VisIndicWeigh::ShowOptions(options));
        setVars(screen, vars);
        // The spy stands before the start, so that it also catches the signal of the first
        // refresh.
        QSignalSpy changed(weigh, &VisIndicWeigh::textChanged);
        screen.run();
        QCOMPARE(weigh->text(), text);
        QCOMPARE(weigh->backgroundColor(), background.isValid() ? background : teal);
        QCOMPARE(weigh->textColor(), QColor(255, 255, 255));
        QCOMPARE(changed.count(), 1);
        // No variable changes before this refresh, and textChanged is still sent: the signal
        // follows each refresh, not a difference in the text.
        screen.tick();
        QCOMPARE(changed.count(), 2);
    }

    void weighingBlockWithAnUnknownModeChangesNothing()
    {
        IndicatorScreen screen;
        auto *weigh = screen.add(new VisIndicWeigh, "W1");
        weigh->setEqVarSet(WemLink(screen.vars));
        // 7 is none of the three modes. Variable 3 is set to 1 below, yet not even the link fault
        // shows: text and background stay as the class made them, and no signal is sent.
        weigh->setOptions(VisIndicWeigh::ShowOptions(7));
        setVars(screen, {1, 1, 1, 1});
        QSignalSpy changed(weigh, &VisIndicWeigh::textChanged);
        screen.run();
        QCOMPARE(weigh->text(), QString("0.0"));
        QCOMPARE(weigh->backgroundColor(), teal);
        QCOMPARE(changed.count(), 0);
    }

    void valueIndicatorScales_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<float>("offset");
        QTest::addColumn<float>("multiplier");
        QTest::addColumn<int>("precision");
        QTest::addColumn<QString>("text");
        // With offset 0 and multiplier 1 the integer is shown as it is, so the 7 gets no decimal
        // places although the precision is 3.
        QTest::newRow("plain value ignores the precision") << 7 << 0.0f << 1.0f << 3 << "7";
        QTest::newRow("offset") << 10 << 0.5f << 1.0f << 1 << "10.5";
        // 123 * 0.1 is 12.3, filled up to the two places of the precision.
        QTest::newRow("multiplier") << 123 << 0.0f << 0.1f << 2 << "12.30";
        // (10 + 2) * 3 = 36; with the multiplier applied first it would be 32.
        QTest::newRow("both, offset first") << 10 << 2.0f << 3.0f << 0 << "36";
        QTest::newRow("negative") << -5 << 0.0f << 0.5f << 1 << "-2.5";
    }
    void valueIndicatorScales()
    {
        QFETCH(int, value);
        QFETCH(float, offset);
        QFETCH(float, multiplier);
        QFETCH(int, precision);
        QFETCH(QString, text);
        IndicatorScreen screen;
        auto *indicator = screen.add(new VisIndicValue, "V1");
        indicator->setEqVarSet(WemLink(screen.vars));
        indicator->setVarIndex(3);
        indicator->setOffset(offset);
        indicator->setMultiplier(multiplier);
        indicator->setPrecision(precision);
        screen.setVar(3, value);
        screen.run();
        QCOMPARE(indicator->text(), text);
    }

    void valueIndicatorColours_data()
    {
        QTest::addColumn<QStringList>("colorMap");
        QTest::addColumn<int>("value");
        QTest::addColumn<QColor>("text");       // invalid: as before
        QTest::addColumn<QColor>("background"); // invalid: as before
        const QColor none;
        // A map line is low bound, high bound, text colour and background. 20 lies between 0 and
        // 50, so both colours are set; 60 in the next row lies outside, and the indicator keeps
        // the colours it had.
        QTest::newRow("one range") << QStringList{"0;50;black;lime"} << 20 << QColor(Qt::black) << QColor(Qt::green);
        QTest::newRow("outside") << QStringList{"0;50;black;lime"} << 60 << none << none;
        // 45 fits both 0 to 50 and 40 to 100. The later line overwrites the earlier one, the
        // opposite of the message rules, where the first that holds wins.
        QTest::newRow("the last matching line wins")
            << QStringList{"0;50;black;lime", "40;100;#ffffff;#ff0000"} << 45 << QColor(Qt::white) << red;
        // Both bounds belong to the range: 45 fits 45 to 50 here and 40 to 45 in the next row.
        QTest::newRow("low bound") << QStringList{"45;50;black;lime"} << 45 << QColor(Qt::black) << QColor(Qt::green);
        QTest::newRow("high bound") << QStringList{"40;45;black;lime"} << 45 << QColor(Qt::black) << QColor(Qt::green);
        // Without a fourth field the line is skipped whole, so even its valid text colour is not
        // used.
        QTest::newRow("three fields") << QStringList{"0;50;black"} << 20 << none << none;
        QTest::newRow("the default map") << QStringList{QString()} << 0 << none << none;
        // The range becomes 0 to 10 and takes in the value 0.
        QTest::newRow("a bound that is no number reads 0")
            << QStringList{"abc;10;black;lime"} << 0 << QColor(Qt::black) << QColor(Qt::green);
        // 1,5 reads as 1.5 and takes in the 1. If the comma made it no number, the bound would be
        // 0 and the 1 outside.
        QTest::newRow("decimal comma") << QStringList{"0;1,5;black;lime"} << 1 << QColor(Qt::black) << QColor(Qt::green);
        QTest::newRow("extra fields ignored")
            << QStringList{"0;50;black;lime;junk"} << 20 << QColor(Qt::black) << QColor(Qt::green);
        // Both lines fit, but neither colour of the second can be read, so the ones set by the
        // first stay.
        QTest::newRow("unknown colour names leave their colour")
            << QStringList{"0;50;black;lime", "0;50;nocolour;#12"} << 20 << QColor(Qt::black) << QColor(Qt::green);
    }
    void valueIndicatorColours()
    {
        QFETCH(QStringList, colorMap);
        QFETCH(int, value);
        QFETCH(QColor, text);
        QFETCH(QColor, background);
        IndicatorScreen screen;
        auto *indicator = screen.add(new VisIndicValue, "V1");
        indicator->setEqVarSet(WemLink(screen.vars));
        indicator->setColorMap(colorMap);
        // These two colours appear in none of the maps, so a colour that was left alone can be
        // told from one that was set.
        const QColor textBefore(1, 2, 3);
        const QColor backgroundBefore(4, 5, 6);
        indicator->setTextColor(textBefore);
        indicator->setBackgroundColor(backgroundBefore);
        screen.setVar(0, value);
        screen.run();
        QCOMPARE(indicator->textColor(), text.isValid() ? text : textBefore);
        QCOMPARE(indicator->backgroundColor(), background.isValid() ? background : backgroundBefore);
    }

    void valueIndicatorWithoutAVariableSetColoursItsZero()
    {
        IndicatorScreen screen;
        auto *indicator = screen.add(new VisIndicValue, "V1");
        indicator->setOffset(1.5f);
        indicator->setPrecision(1);
        // The map sees the scaled value, not the raw one: the missing set gives 0, the offset
        // makes it 1.5, and that fits 1 to 2. The raw 0 would not.
        indicator->setColorMap({"1;2;black;lime"});
        screen.run();
        QCOMPARE(indicator->text(), QString("1.5"));
        QCOMPARE(indicator->backgroundColor(), QColor(Qt::green));
        // A map changed during work applies at the next refresh.
        indicator->setColorMap({"1;2;black;#ff0000"});
        screen.tick();
        QCOMPARE(indicator->backgroundColor(), red);
    }

    void messageCaseShowsTheFirstHoldingRule_data()
    {
        QTest::addColumn<QStringList>("rules");
        QTest::addColumn<int>("variable"); // variable 0
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("textColor");
        QTest::addColumn<QColor>("background");
        // A rule is variable, operator, number and text, then an optional text colour and
        // background. Blanks around the text are kept, unlike those around the numbers and the
        // operator. With variable 0 at 1 the first rule holds, at 0 the second.
        const QStringList pair{"0||=||1|| Работает ||black||lime", "0||!=||1||Стоит"};
        // The test function sets the same two colours on the indicator before the start; the rows
        // and that code have to change together.
        const QColor startText(10, 20, 30);
        const QColor startBack(40, 50, 60);
        QTest::newRow("first rule") << pair << 1 << " Работает " << QColor(Qt::black) << QColor(Qt::green);
        QTest::newRow("second rule keeps the colours of the start") << pair << 0 << "Стоит" << startText << startBack;
        // 5 is at least 1 and at most 9, so both rules hold. The search ends at the first, and the
        // blue of the second is not used.
        QTest::newRow("both hold: the first") << QStringList{"0||>=||1||a||red", "0||<=||9||b||blue"} << 5 << "a"
                                              << QColor(Qt::red) << startBack;
        // When no rule holds nothing is touched: TEXT is the text the class starts with.
        QTest::newRow("none holds") << QStringList{"0||>=||10||a", "0||<=||-1||b"} << 5 << "TEXT" << startText
                                    << startBack;
        // The operator && holds when the two numbers share no bit: 6 & 1 is 0, so the text shows.
        // !&& is the reverse, as the next two rows show: 6 & 2 is 2 and holds, 6 & 1 is 0 and does
        // not.
        QTest::newRow("no bit in common") << QStringList{"0||&&||1||free"} << 6 << "free" << startText << startBack;
        QTest::newRow("a bit in common") << QStringList{"0||!&&||2||busy"} << 6 << "busy" << startText << startBack;
        QTest::newRow("no bit of it") << QStringList{"0||!&&||1||busy"} << 6 << "TEXT" << startText << startBack;
        // The first rule has no text field and is skipped although its condition is met; the
        // search goes on to the next.
        QTest::newRow("three fields are skipped") << QStringList{"0||=||6", "0||=||6||four"} << 6 << "four" << startText
                                                  << startBack;
        // The separator at the end makes a fourth field that is empty, so the rule is complete and
        // clears the text.
        QTest::newRow("an empty text shows") << QStringList{"0||=||6||"} << 6 << "" << startText << startBack;
        QTest::newRow("blanks around numbers and operator")
            << QStringList{" 0 || = || 6 ||x"} << 6 << "x" << startText << startBack;
        // Both words read as 0, so the rule compares variable 0 with 0, and that holds.
        QTest::newRow("no number reads 0") << QStringList{"zero||=||nothing||x"} << 0 << "x" << startText << startBack;
        // Variable 0 is 6 and variable 2 still 0, so the rule holds only if its first field really
        // picks the variable.
        QTest::newRow("another variable") << QStringList{"2||=||0||x"} << 6 << "x" << startText << startBack;
        // An operator the class does not know drops that one rule and not the whole list.
        QTest::newRow("unknown operator skipped")
            << QStringList{"0||==||6||bad", "0||=||6||good"} << 6 << "good" << startText << startBack;
        // The two colours are judged apart: the unknown name keeps the text colour, while the
        // background is still set.
        QTest::newRow("unknown colour leaves it") << QStringList{"0||=||6||x||nocolour||#00ff00"} << 6 << "x"
                                                  << startText << QColor(Qt::green);
        QTest::newRow("fields past the sixth ignored")
            << QStringList{"0||=||6||x||black||white||more"} << 6 << "x" << QColor(Qt::black) << QColor(Qt::white);
    }
    void messageCaseShowsTheFirstHoldingRule()
    {
        QFETCH(QStringList, rules);
        QFETCH(int, variable);
        QFETCH(QString, text);
        QFETCH(QColor, textColor);
        QFETCH(QColor, background);
        IndicatorScreen screen;
        auto *indicator = screen.add(new VisMsgCase, "M1");
        indicator->setEqVarSet(WemLink(screen.vars));
        indicator->setMessageRules(rules);
        indicator->setTextColor(QColor(10, 20, 30));
        indicator->setBackgroundColor(QColor(40, 50, 60));
        screen.setVar(0, variable);
        screen.run();
        QCOMPARE(indicator->text(), text);
        QCOMPARE(indicator->textColor(), textColor);
        QCOMPARE(indicator->backgroundColor(), background);
    }

    void messageCaseReadsItsRulesAtTheStart()
    {
        initClassLogger(QString());
        // The rules are read during the start, so the logger and the spy have to be ready before
        // run().
        classLogger()->addSender("VisMsgCase", WarningMessage);
        QSignalSpy logged(classLogger(), &ClassLogger::saveToLog);
        IndicatorScreen screen;
        auto *indicator = screen.add(new VisMsgCase, "M1");
        indicator->setEqVarSet(WemLink(screen.vars));
        // The middle rule has an unknown operator. It is dropped with one warning that names the
        // indicator's path and the operator, and the other two remain.
        indicator->setMessageRules({"0||=||0||ноль||black||white", "0||~||0||x", "0||=||1||один"});
        screen.run();
        QCOMPARE(indicator->rules().size(), 2);
        QCOMPARE(logged.count(), 1);
        QVERIFY(logged.at(0).at(0).toString().contains("Screens/Page/M1"));
        QVERIFY(logged.at(0).at(0).toString().contains("\"~\""));

        // Rules changed during work wait for the next start; the shown text stays.
        indicator->setMessageRules({"0||=||0||другое"});
        // The refresh works with the list that rules() gives, read from the messageRules texts at
        // the start. New texts therefore do not show yet, in contrast to the colour map of the
        // value indicator.
        screen.tick();
        QCOMPARE(indicator->text(), QString("ноль"));
        screen.stop();
        screen.run();
        QCOMPARE(indicator->text(), QString("другое"));
        QCOMPARE(indicator->rules().size(), 1);
    }

    void scriptedIndicatorShowsTheSensorValue_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("text");
        // The places say how far the point moves to the left: 1234 with 2 places is 12.34, and -5
        // with 1 place is -0.5.
        QTest::newRow("two places") << 1234 << 2 << "12.34";
        QTest::newRow("no places") << 1234 << 0 << "1234";
        QTest::newRow("negative places read as none") << 1234 << -1 << "1234";
        QTest::newRow("negative value") << -5 << 1 << "-0.5";
        QTest::newRow("ten places") << 1234 << 10 << "0.0000001234";
        // 1.234e3 moved by 2147483647 places has the exponent 3 - 2147483647 = -2147483644. No
        // double reaches that far down, so the text cannot come from a division in floating point.
        QTest::newRow("int maximum places") << 1234 << std::numeric_limits<int>::max() << "1.234e-2147483644";
    }
    void scriptedIndicatorShowsTheSensorValue()
    {
        QFETCH(int, value);
        QFETCH(int, places);
        QFETCH(QString, text);
        IndicatorScreen screen;
        auto *indicator = screen.add(new VisIndicator, "I1");
        // The equipment link may lead to a sensor or to a variable set. With the sensor in it,
        // sensor() gives the object and varSet() gives null.
        indicator->setEquipment(WemLink(screen.sensor));
        // The script's text gives way to the sensor's; its colour stays.
        indicator->setScript({"lbl.text = 'script'; lbl.styleSheet = 'color: red';"});
        screen.sensor->setValuePointPos(places);
        screen.plant.provider.setValue("Line.MDTA_T1_Value", value);
        screen.run();
        QCOMPARE(indicator->labelWidget()->text(), text);
        QCOMPARE(indicator->labelWidget()->styleSheet(), QString("color: red"));
        QCOMPARE(indicator->sensor(), screen.sensor);
        QVERIFY(!indicator->varSet());
    }

    void copiesStayWithinTheirClass_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("copiedText");
        // The classes that start in teal do not copy their text: the target keeps its 0.0. The
        // other three hand theirs on.
        QTest::newRow("scripted") << "VisIndicator" << "0.0";
        QTest::newRow("flow") << "VisIndicFlow" << "0.0";
        QTest::newRow("weighing block") << "VisIndicWeigh" << "0.0";
        QTest::newRow("value") << "VisIndicValue" << "shown";
        QTest::newRow("message case") << "VisMsgCase" << "shown";
        QTest::newRow("label") << "VisLabel" << "shown";
    }
    void copiesStayWithinTheirClass()
    {
        QFETCH(QString, className);
        QFETCH(QString, copiedText);
        IndicatorScreen screen;
        auto *source = qobject_cast<VisIndicatorBase *>(createComponent(qPrintable(className)));
        auto *target = qobject_cast<VisIndicatorBase *>(createComponent(qPrintable(className)));
        // A component of another class, to show that a copy into it changes nothing. It is not
        // added to the screen, so the unique_ptr ends it.
        std::unique_ptr<Component> foreign(createComponent(className == "VisLabel" ? "VisIndicator" : "VisLabel"));
        screen.add(source, "S");
        screen.add(target, "T");
        // Every stored property of the class gets a value of its own.
        source->labelWidget()->setText("shown");
        source->setPos(QPoint(7, 9));
        source->setSize(QSize(77, 33));
        source->setTextColor(QColor(1, 2, 3));
        source->setBackgroundColor(QColor(4, 5, 6));
        source->setAutoFillBackground(false);
        source->setShadow(QFrame::Raised);
        source->setShape(QFrame::WinPanel);
        source->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        source->setParameterIndex(3);
        source->setCtrlInfo("a;b");
        source->setEqParameters(WemLink(screen.params));
        source->setController(WemLink(screen.controller));
        // These go in by name because a class need not declare all of them. Where one is not
        // declared, setProperty() makes a dynamic property, which the loop over the meta-object
        // below does not see.
        source->setProperty("wordWrap", true);
        source->setProperty("script", QStringList{"lbl.text = 1;"});
        source->setProperty("equipment", QVariant::fromValue(WemLink(screen.sensor)));
        source->setProperty("eqVarSet", QVariant::fromValue(WemLink(screen.vars)));
        source->setProperty("eqMessages", QVariant::fromValue(WemLink(screen.alarms)));
        source->setProperty("valueIndex", 4);
        source->setProperty("options", 1);
        source->setProperty("varIndex", 2);
        source->setProperty("offset", 1.5f);
        source->setProperty("multiplier", 2.5f);
        source->setProperty("precision", 2);
        source->setProperty("colorMap", QStringList{"0;1;red;blue"});
        source->setProperty("messageRules", QStringList{"0||=||1||x"});

        source->copyContentTo(foreign.get());
        QCOMPARE(foreign->property("ctrlInfo").toString(), QString());

        source->copyContentTo(target);
        const QMetaObject *meta = source->metaObject();
        // Starts at propertyOffset(), so only the properties the class itself declares are
        // compared, not the inherited ones. A new property needs a value of its own above: left at
        // its default it would compare equal even if the copy forgot it.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            const QString name = QString::fromLatin1(property.name());
            const QVariant mine = property.read(source);
            const QVariant copied = property.read(target);
            // The text does not follow the same rule in all classes and is checked after the loop.
            if (name == "text")
                continue;
            // Two links are equal here when they lead to the same object; a QVariant cannot be
            // relied on to compare a custom type by its content.
            if (property.userType() == qMetaTypeId<WemLink>()) {
                QVERIFY2(mine.value<WemLink>().object() == copied.value<WemLink>().object(), qPrintable(name));
                continue;
            }
            QVERIFY2(mine == copied, qPrintable(name));
        }
        QCOMPARE(target->labelWidget()->text(), copiedText);
    }

    void renameReplacesInTheirTexts_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<bool>("inText");
        QTest::addColumn<bool>("inCtrlInfo");
        // The object name changes in all five classes; the two flags say whether the text and
        // ctrlInfo follow it.
        QTest::newRow("label") << "VisLabel" << true << true;
        QTest::newRow("message case") << "VisMsgCase" << true << true;
        QTest::newRow("scripted") << "VisIndicator" << false << true;
        QTest::newRow("value") << "VisIndicValue" << false << false;
        QTest::newRow("flow") << "VisIndicFlow" << false << false;
    }
    void renameReplacesInTheirTexts()
    {
        QFETCH(QString, className);
        QFETCH(bool, inText);
        QFETCH(bool, inCtrlInfo);
        std::unique_ptr<Component> made(createComponent(qPrintable(className)));
        auto *visual = qobject_cast<VisIndicatorBase *>(made.get());
        visual->setObjectName("Silo1_Temp");
        visual->labelWidget()->setText("Silo1 t");
        visual->setCtrlInfo("Параметры;Silo1");
        visual->replaceInName("Silo1", "Silo2", 0);
        QCOMPARE(visual->objectName(), QString("Silo2_Temp"));
        QCOMPARE(visual->labelWidget()->text(), QString(inText ? "Silo2 t" : "Silo1 t"));
        QCOMPARE(visual->ctrlInfo(), QString(inCtrlInfo ? "Параметры;Silo2" : "Параметры;Silo1"));

        // A part only in ctrlInfo changes ctrlInfo alone.
        visual->replaceInName("Параметры", "Уставки", 0);
        QCOMPARE(visual->objectName(), QString("Silo2_Temp"));
        // The name and the text have no match this time, and that must not keep the replacement
        // from ctrlInfo in the classes that make it.
        QVERIFY(visual->ctrlInfo().startsWith(inCtrlInfo ? "Уставки" : "Параметры"));
    }

    void searchFindsTextNameAndLinks_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QList<int>>("flags");
        QTest::addColumn<int>("result");
        // Each list holds the number of one search field. The result is 1 for a whole match, 2 for
        // a match in part and 0 for none.
        const QList<int> label{2};
        const QList<int> name{6};
        const QList<int> tags{4};
        const QList<int> equipment{7};
        // Case does not matter: the text set below begins with a capital letter and still counts
        // as a whole match.
        QTest::newRow("label text") << "VisLabel" << "температура" << label << 1;
        QTest::newRow("label text, part") << "VisLabel" << "темп" << label << 2;
        QTest::newRow("label text not asked") << "VisLabel" << "температура" << name << 0;
        QTest::newRow("label name") << "VisLabel" << "t1" << name << 1;
        QTest::newRow("label's variable tags") << "VisLabel" << "Line.V3" << tags << 1;
        QTest::newRow("label's parameter set") << "VisLabel" << "Params" << equipment << 1;
        QTest::newRow("label's message object") << "VisLabel" << "Alarms" << equipment << 1;
        QTest::newRow("message case text") << "VisMsgCase" << "Температура" << label << 1;
        // V4 is only a part of the tag Line.V4, hence 2, while the full Line.V3 above gives 1.
        QTest::newRow("message case variable tags") << "VisMsgCase" << "V4" << tags << 2;
        QTest::newRow("scripted: no text") << "VisIndicator" << "температура" << label << 0;
        QTest::newRow("scripted name") << "VisIndicator" << "T1" << name << 1;
        QTest::newRow("scripted equipment") << "VisIndicator" << "vars" << equipment << 1;
        QTest::newRow("scripted parameter tags") << "VisIndicator" << "Line.Drive" << tags << 1;
        // The value indicator is named T1 like the others, and still its name is not found.
        QTest::newRow("value indicator searches nothing") << "VisIndicValue" << "T1" << name << 0;
    }
    void searchFindsTextNameAndLinks()
    {
        QFETCH(QString, className);
        QFETCH(QString, pattern);
        QFETCH(QList<int>, flags);
        QFETCH(int, result);
        IndicatorScreen screen;
        auto *visual = qobject_cast<VisIndicatorBase *>(createComponent(qPrintable(className)));
        screen.add(visual, "T1");
        visual->labelWidget()->setText("Температура");
        // The scripted indicator keeps its variables under equipment, the label and the message
        // case under eqVarSet, so the link goes in under both names.
        visual->setProperty("eqVarSet", QVariant::fromValue(WemLink(screen.vars)));
        visual->setProperty("equipment", QVariant::fromValue(WemLink(screen.vars)));
        visual->setEqParameters(WemLink(screen.params));
        visual->setProperty("eqMessages", QVariant::fromValue(WemLink(screen.alarms)));
        ComponentSearchFlags on;
        for (int flag : flags)
            on.setFlag(flag);
        // matchSearch() puts its result in here, and the 0 has to stay where nothing is found.
        int found = 0;
        // Outside the work: the links are read as they are.
        visual->matchSearch(pattern, on, found);
        QCOMPARE(found, result);
    }

    void storedPropertiesSurviveTheProjectFile()
    {
        IndicatorScreen screen;
        auto *value = screen.add(new VisIndicValue, "V1");
        // 0.5 and 0.25 are exact in binary, so writing them as text and reading them back loses
        // nothing.
        value->setOffset(0.5f);
        value->setMultiplier(0.25f);
        value->setColorMap({"0;10;black;lime", "10;20;#ff0000;white"});
        value->setEqVarSet(WemLink(screen.vars));
        auto *rules = screen.add(new VisMsgCase, "M1");
        rules->setMessageRules({"0||=||1||a||black", "1||!&&||4||b"});
        rules->setWordWrap(true);
        rules->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        auto *label = screen.add(new VisLabel, "L1");
        label->setScript({"var a = 1;", "lbl.text = a;"});
        label->setShape(QFrame::StyledPanel);
        {
            // The block ends the writer before the same file is opened for reading.
            ComponentFileXml writer;
            QVERIFY(writer.save(QStringLiteral("page.xml"), screen.page, -1));
        }
        // The page is read into a second panel, so nothing compared below can be left over from
        // the first.
        VisPanel read;
        {
            ComponentFileXml reader;
            QVERIFY(reader.load(QStringLiteral("page.xml"), &read));
            // Links are resolved in a step of their own, after the components have been read.
            reader.resolveLinks();
        }
        // The children come back in the order they were added, which the casts below depend on: a
        // wrong order would give null.
        QCOMPARE(read.childCount(), 3);
        auto *valueBack = qobject_cast<VisIndicValue *>(read.child(0));
        auto *rulesBack = qobject_cast<VisMsgCase *>(read.child(1));
        auto *labelBack = qobject_cast<VisLabel *>(read.child(2));
        QVERIFY(valueBack && rulesBack && labelBack);
        QCOMPARE(valueBack->offset(), 0.5f);
        QCOMPARE(valueBack->multiplier(), 0.25f);
        QCOMPARE(valueBack->colorMap(), value->colorMap());
        QCOMPARE(rulesBack->messageRules(), rules->messageRules());
        QVERIFY(rulesBack->wordWrap());
        QCOMPARE(rulesBack->alignment(), Qt::AlignLeft | Qt::AlignBottom);
        QCOMPARE(labelBack->script(), label->script());
        QCOMPARE(labelBack->shape(), QFrame::StyledPanel);
    }
};

WEM_TEST_MAIN(TestIndicators)
#include "tst_indicators.moc"
