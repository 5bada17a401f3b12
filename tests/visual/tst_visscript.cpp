// The scripts of the scheme visuals: one engine per class with "obj" and the widget's
// global, globals shared within a class only, the data slots, the start and stop of
// work, and the watchdog and error reports as the visuals see them.

#include "tests/support/wemtest.h"

#include "core/classlogger.h"
#include "core/classregistry.h"
#include "core/scriptwatchdog.h"
#include "tests/support/indicatorscreen.h"
#include "visual/visframedlabel.h"
#include "visual/visindicator.h"
#include "visual/vislabel.h"

#include <QScriptEngine>
#include <QSignalSpy>

namespace {

// The time a script may run before the watchdog stops it, in milliseconds. It is kept short
// because an endless loop holds its case until the budget is used up.
constexpr int testBudgetMs = 40;

QStringList lines(const QString &text)
{
    return text.split(QLatin1Char('\n'));
}

// Log entries of the scripts (the watchdog's and the visuals' reports).
struct ScriptLog
{
    // Collects the saveToLog signals from construction on, so a ScriptLog has to be declared
    // before the screen runs its scripts.
    QSignalSpy spy;
    // The comma operator makes sure that initClassLogger() has run before classLogger() is
    // evaluated for the spy.
    ScriptLog()
        : spy((initClassLogger(QString()), classLogger()), &ClassLogger::saveToLog)
    {
        classLogger()->addSender("VisScript", WarningMessage);
        classLogger()->addSender("VisMsgCase", WarningMessage);
    }
    // The first argument of the signal is the text of the entry; the others are dropped.
    QStringList entries() const
    {
        QStringList all;
        for (const QList<QVariant> &entry : spy)
            all << entry.at(0).toString();
        return all;
    }
};

} // namespace

// In these cases screen.run() already brings one refresh and tick() brings the next, so a counting
// script shows 1 after run() and 2 after the first tick().
class TestVisScript : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerComponentClasses(); }
    // Set anew before each case, so the budget does not depend on which cases ran earlier.
    void init() { ScriptWatchdog::setBudgetMs(testBudgetMs); }

    // First of all: no VisIndicator engine may exist before this case.
    void aBlankScriptMakesNoEngine()
    {
        // Qt Test runs the slots in the order of their declaration. This one must stay above the
        // cases that give a VisIndicator a real script, or the class would already have its
        // engine.
        QVERIFY(!VisScript::engine("VisIndicator"));
        IndicatorScreen screen;
        auto *indicator = screen.add(new VisIndicator, "I1");
        indicator->setEquipment(WemLink(screen.vars));
        // Three lines of nothing but white space: the script is blank although the list is not
        // empty.
        indicator->setScript({"", "   ", "\t"});
        screen.run();
        screen.tick(2);
        QVERIFY(!indicator->scriptRunner().isPresent());
        QVERIFY(!VisScript::engine("VisIndicator"));
        // With a variable set and no script the indicator keeps its text.
        QCOMPARE(indicator->labelWidget()->text(), QString("0.0"));
    }

    void theScriptSeesItsVisualAndWidget()
    {
        IndicatorScreen screen;
        auto *label = screen.add(new VisLabel, "L1");
        label->setEqVarSet(WemLink(screen.vars));
        label->setEqParameters(WemLink(screen.params));
        // The first statement runs over two lines of the list, so it works only if the lines are
        // joined into one program with their breaks. The empty style sheet call checks that "lbl"
        // offers the slots of the widget too.
        label->setScript(lines("lbl.text = obj.objectName + ':' + obj.getVar(1) + ':' +\n"
                               "    obj.getParameterValue(1);\n"
                               "lbl.setStyleSheet('');"));
        screen.setVar(1, 17);
        screen.run();
        // 17 is the variable set above and 125 the value of parameter 1 on the test screen. No
        // tick is needed for the first text.
        QCOMPARE(label->text(), QString("L1:17:125"));
        screen.setVar(1, 18);
        screen.tick();
        QCOMPARE(label->text(), QString("L1:18:125"));
    }

    void dataSlotsAnswer_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a variable") << "obj.getVar(2)" << "7";
        QTest::newRow("the last variable") << "obj.getVar(5)" << "9";
        // Indexes outside the set, 6 and -1, answer 0 and raise no script error. The same holds
        // below for a parameter that is offline, is a heading or does not exist.
        QTest::newRow("one past the last") << "obj.getVar(6)" << "0";
        QTest::newRow("a negative index") << "obj.getVar(-1)" << "0";
        QTest::newRow("a parameter") << "obj.getParameterValue(2)" << "1";
        QTest::newRow("an offline parameter") << "obj.getParameterValue(3)" << "0";
        QTest::newRow("a heading") << "obj.getParameterValue(0)" << "0";
        QTest::newRow("no such parameter") << "obj.getParameterValue(40)" << "0";
        QTest::newRow("two decimals") << "obj.FloatToStr(3.14159, 2)" << "3.14";
        QTest::newRow("no decimals") << "obj.FloatToStr(2, 0)" << "2";
        QTest::newRow("rounded") << "obj.FloatToStr(-0.125, 1)" << "-0.1";
        // As QString::number gives it: a negative count is its default of six places.
        QTest::newRow("negative places: six") << "obj.FloatToStr(2.5, -1)" << "2.500000";
    }
    void dataSlotsAnswer()
    {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        IndicatorScreen screen;
        auto *label = screen.add(new VisLabel, "L1");
        label->setEqVarSet(WemLink(screen.vars));
        label->setEqParameters(WemLink(screen.params));
        // The empty string in front turns the result into text inside the script, so the
        // comparison sees what the script would show for the value.
        label->setScript({"lbl.text = '' + " + expression + ";"});
        // Variables 2 and 5 get different values, so a slot that is off by one or reads a fixed
        // index gives a wrong text.
        screen.setVar(2, 7);
        screen.setVar(5, 9);
        screen.run();
        QCOMPARE(label->text(), expected);
    }

    void withoutLinksTheSlotsGiveZero()
    {
        IndicatorScreen screen;
        auto *label = screen.add(new VisLabel, "L1");
        // Links of the wrong class count as none.
        label->setEqVarSet(WemLink(screen.params));
        label->setEqParameters(WemLink(screen.vars));
        label->setScript({"lbl.text = obj.getVar(0) + '/' + obj.getParameterValue(1);"});
        // Variable 0 is not zero in the real set, so the "0" expected below cannot come from
        // reading it.
        screen.setVar(0, 3);
        screen.run();
        QCOMPARE(label->text(), QString("0/0"));
    }

    void aScriptColoursItsLabel()
    {
        IndicatorScreen screen;
        auto *label = screen.add(new VisLabel, "L1");
        // A number is read as 0xRRGGBB: 0xFF0000 is pure red and 0x00FF00 pure green.
        label->setScript({"obj.setTextColor(0xFF0000); obj.setBackgroundColor(0x00FF00);"});
        screen.run();
        QCOMPARE(label->textColor(), QColor(255, 0, 0));
        // The property, read through the meta-object system, must agree with the getter.
        QCOMPARE(label->property("textColor").value<QColor>(), QColor(255, 0, 0));
        QCOMPARE(label->backgroundColor(), QColor(0, 255, 0));
        // The alpha byte of a number is no transparency.
        label->setTextColor(0x00123456u);
        // Read as ARGB, the leading 00 would make the colour fully transparent. The expected
        // colour is opaque, and QColor compares the alpha value as well.
        QCOMPARE(label->textColor(), QColor(0x12, 0x34, 0x56));
    }

    void globalsAreSharedWithinAClassOnly()
    {
        IndicatorScreen screen;
        // Reading an undeclared global would throw, hence the typeof test, which makes the first
        // run give 1. An engine stays after a stop, so a global name shared with another case
        // could start from an old value; "counter" is used in this case alone.
        const QString counting = "counter = (typeof counter == 'undefined' ? 0 : counter) + 1; lbl.text = counter;";
        auto *first = screen.add(new VisLabel, "L1");
        auto *second = screen.add(new VisLabel, "L2");
        auto *indicator = screen.add(new VisIndicator, "I1");
        first->setScript({counting});
        second->setScript({counting});
        indicator->setScript({"lbl.text = typeof counter;"});
        screen.run();
        // One refresh runs both labels, in the order of the page.
        QCOMPARE(first->text(), QString("1"));
        QCOMPARE(second->text(), QString("2"));
        // The second refresh goes on from the shared value 2: the first label makes it 3 and the
        // second makes it 4.
        screen.tick();
        QCOMPARE(first->text(), QString("3"));
        QCOMPARE(second->text(), QString("4"));
        // The typeof operator gives "undefined" for a name the engine does not know, so the count
        // of the labels has not reached the indicator's engine.
        QCOMPARE(indicator->labelWidget()->text(), QString("undefined"));
        QVERIFY(VisScript::engine("VisLabel"));
        QVERIFY(VisScript::engine("VisIndicator"));
        QVERIFY(VisScript::engine("VisLabel") != VisScript::engine("VisIndicator"));
    }

    void nothingRunsAfterTheStop()
    {
        IndicatorScreen screen;
        auto *label = screen.add(new VisLabel, "L1");
        label->setScript({"runs = (typeof runs == 'undefined' ? 0 : runs) + 1; lbl.text = runs;"});
        screen.run();
        // The text is kept for comparison: one more run of the script would raise the number.
        const QString afterRun = label->text();
        screen.stop();
        // The controller still ticks and still reaches the label.
        screen.tick(3);
        // Besides the ticks the label is refreshed directly, so the script must be held back by
        // the label's own state and not by a missing call.
        label->refreshState();
        QCOMPARE(label->text(), afterRun);
        // The stop of one label does not take away the engine, which belongs to the class.
        QVERIFY(VisScript::engine("VisLabel"));

        // The next start runs it again, with the wrappers of that start.
        label->setObjectName("Renamed");
        label->setScript({"lbl.text = obj.objectName;"});
        // Only the label is started again, on the controller that is still ticking. The new name
        // in the text shows that "obj" answers for the renamed label.
        label->start(&screen.plant.controller);
        label->refreshState();
        QCOMPARE(label->text(), QString("Renamed"));
    }

    void errorsAreLoggedOncePerStart_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("error");
        // The first line is valid and the second is not, so the reported line must be that of the
        // mistake and not the start of the script.
        QTest::newRow("parse error") << "lbl.text = 'a';\nlbl.text = (;" << 2 << "SyntaxError";
        QTest::newRow("thrown") << "\n\nthrow 'Нет данных';" << 3 << "Нет данных";
        QTest::newRow("unknown slot") << "obj.noSuchSlot();" << 1 << "TypeError";
        // The script finds no callable deleteLater on its objects, so the call itself is a
        // TypeError and nothing is scheduled for deletion.
        QTest::newRow("deletes its widget") << "lbl.deleteLater();" << 1 << "TypeError";
        QTest::newRow("deletes itself") << "obj.deleteLater();" << 1 << "TypeError";
        // The recursion ends as an ordinary script error. The line is 1, where the function calls
        // itself, not 2, where the first call stands.
        QTest::newRow("recurses deeply") << "function down(n) { return down(n + 1); }\ndown(0);" << 1 << "RangeError";
    }
    void errorsAreLoggedOncePerStart()
    {
        QFETCH(QString, script);
        QFETCH(int, line);
        QFETCH(QString, error);
        ScriptLog log;
        IndicatorScreen screen;
        auto *label = screen.add(new VisLabel, "L1");
        label->setScript(lines(script));
        screen.run();
        screen.tick(3);
        // run() and three ticks are four refreshes of a failing script, yet there is one entry.
        QCOMPARE(log.entries().size(), 1);
        const QString entry = log.entries().first();
        QVERIFY2(entry.contains("Screens/Page/L1"), qPrintable(entry));
        QVERIFY2(entry.contains(QStringLiteral("строке %1").arg(line)), qPrintable(entry));
        QVERIFY2(entry.contains(error), qPrintable(entry));

        // A script cannot take the screen's objects away.
        QPointer<QWidget> widget = label->widget();
        // Delivers pending deletions now. Had a deleteLater() from the script taken effect, the
        // guarded pointer would be null after this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(widget);

        // A new start may log it once more.
        screen.stop();
        screen.run();
        screen.tick();
        QCOMPARE(log.entries().size(), 2);
    }

    void aRunawayScriptStopsOnlyItsVisual()
    {
        ScriptLog log;
        IndicatorScreen screen;
        auto *runaway = screen.add(new VisLabel, "Spin");
        auto *steady = screen.add(new VisLabel, "Steady");
        auto *indicator = screen.add(new VisIndicator, "Temp");
        // The first line has a visible effect and the second never ends, so the text tells whether
        // the script ran up to the loop.
        runaway->setScript({"lbl.text = 'started';", "while (true) {}"});
        steady->setScript({"n = (typeof n == 'undefined' ? 0 : n) + 1; lbl.text = n;"});
        indicator->setEquipment(WemLink(screen.sensor));
        indicator->setScript({"obj.setAutoFillBackground(false);", "for (;;) {}"});
        screen.sensor->setValuePointPos(1);
        // With one decimal place set above, the raw 215 is shown as 21.5.
        screen.plant.provider.setValue("Line.MDTA_T1_Value", 215);
        screen.run();

        // What ran before the stop stays; the rest of the refresh went on.
        QCOMPARE(runaway->text(), QString("started"));
        QCOMPARE(steady->text(), QString("1"));
        QCOMPARE(indicator->labelWidget()->text(), QString("21.5"));
        // The script's call before its loop has taken effect, though the script was broken off
        // afterwards.
        QVERIFY(!indicator->autoFillBackground());
        QVERIFY(runaway->scriptRunner().isHalted());
        QVERIFY(indicator->scriptRunner().isHalted());
        const QStringList entries = log.entries();
        // One entry for each of the two visuals that were stopped, in the order of the page;
        // "прерван" means "interrupted".
        QCOMPARE(entries.size(), 2);
        QVERIFY2(entries.at(0).contains("Screens/Page/Spin") && entries.at(0).contains("прерван"),
                 qPrintable(entries.at(0)));
        QVERIFY(entries.at(1).contains("Screens/Page/Temp"));

        // Until the next start they run no more; the others go on.
        runaway->setText("idle");
        // The new value reaches the indicator's text although its script is halted: the visual's
        // own refresh goes on without the script.
        screen.plant.provider.setValue("Line.MDTA_T1_Value", 220);
        screen.tick();
        // A further run of the script would have put "started" back.
        QCOMPARE(runaway->text(), QString("idle"));
        QCOMPARE(steady->text(), QString("2"));
        QCOMPARE(indicator->labelWidget()->text(), QString("22.0"));
        QCOMPARE(log.entries().size(), 2);

        // A stop and a new start lift the halt, and the replaced script then runs normally.
        screen.stop();
        runaway->setScript({"lbl.text = 'again';"});
        screen.run();
        QCOMPARE(runaway->text(), QString("again"));
        QVERIFY(!runaway->scriptRunner().isHalted());
    }

    void aScriptIsNotRunInsideItself()
    {
        ScriptLog log;
        IndicatorScreen screen;
        auto *label = screen.add(new VisLabel, "L1");
        auto *other = screen.add(new VisLabel, "L2");
        // The label refreshes itself and the other label of its class from its script.
        connect(label, &VisBase::activated, other, &VisLabel::refreshState);
        // The first call enters the label's own script again. The second emits the signal
        // connected above, which refreshes the other label while the engine they share is still
        // running. Both must be refused and the script must still reach its last statement.
        label->setScript({"obj.refreshState(); obj.activated(); lbl.text = 'done';"});
        other->setScript({"lbl.text = 'other';"});
        screen.run();
        QCOMPARE(label->text(), QString("done"));
        screen.tick(2);
        // The other label ran in its own turn of the refresh; the nested calls did not.
        QCOMPARE(other->text(), QString("other"));
        const QStringList entries = log.entries();
        // Three refreshes with refused calls leave two entries, one per label. "занят" means
        // "busy", and L1 comes first because its own refresh is the first nested call.
        QCOMPARE(entries.size(), 2);
        QVERIFY(entries.at(0).contains("Screens/Page/L1") && entries.at(0).contains("занят"));
        QVERIFY(entries.at(1).contains("Screens/Page/L2") && entries.at(1).contains("занят"));
    }

    void aScriptWhoseVisualGoesMeanwhile()
    {
        IndicatorScreen screen;
        auto *indicator = screen.add(new VisIndicator, "I1");
        // The indicator is deleted during run(), so the raw pointer must not be used after that;
        // the guarded one tells that it is gone.
        QPointer<VisIndicator> watched(indicator);
        indicator->setEquipment(WemLink(screen.sensor));
        // The statement after activated() is reached when both the indicator and its label no
        // longer exist.
        indicator->setScript({"obj.activated(); lbl.text = 'after';"});
        // Something the click leads to deletes the indicator while its script runs.
        connect(indicator, &VisBase::activated, indicator, [indicator] { delete indicator; });
        screen.run();
        QVERIFY(watched.isNull());
        // One more refresh of the page, which must cope with the indicator having gone.
        screen.tick();
    }
};

WEM_TEST_MAIN(TestVisScript)
#include "tst_visscript.moc"
