// One refresh of a mimic page of indicators: 200 scripted visuals (100 scheme labels,
// 100 scripted indicators, each script 5 to 10 lines that read variables and set a text
// and a colour) and 200 unscripted indicators (50 each of the flow, weighing-block, value
// and message-case indicators), bound to 40 variable sets of six variables on the fake tag
// provider. Every refresh a tenth of the variables changes.
//
// BM_IndicatorPageRefresh: the controller's tick (the variable sets read their tags, then
// every visual refreshes); counters: the scripted and unscripted halves.
// BM_ScriptFloor: the same 200 scripts in a bare QScriptEngine over the same visuals, the
// globals set as the visuals set them: argument 0 evaluates the script texts (the text
// compiled every time), argument 1 programs compiled once (what the visuals do).

#include "bench/benchmain.h"
#include "core/classregistry.h"
#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "core/wemlink.h"
#include "equipment/equipmentgroup.h"
#include "equipment/eqvarset.h"
#include "tests/support/faketagprovider.h"
#include "visual/visindicator.h"
#include "visual/visindicflow.h"
#include "visual/visindicvalue.h"
#include "visual/visindicweigh.h"
#include "visual/vislabel.h"
#include "visual/vismsgcase.h"

#include <QApplication>
#include <QScriptEngine>
#include <QScriptProgram>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

const int setCount = 40;
const int scriptedEach = 100;
const int plainEach = 50;
const int columns = 20;
const QSize cell(60, 24);

// A label's script: a level with its state, coloured by range.
QStringList labelScript(int n)
{
    // The state is tested first, so state 2 gives red whatever the level; otherwise 801 gives
    // yellow and 800 green. The number n makes each label's script a different text, while the
    // scripted indicators all share one.
    return {
        "var level = obj.getVar(0);",
        "var state = obj.getVar(1);",
        QStringLiteral("lbl.text = 'S%1 ' + obj.FloatToStr(level / 10.0, 1);").arg(n),
        "if (state == 2)",
        "    obj.setBackgroundColor(0xFF0000);",
        "else if (level > 800)",
        "    obj.setBackgroundColor(0xFFFF00);",
        "else",
        "    obj.setBackgroundColor(0x00FF00);",
    };
}

// An indicator's script: a temperature and its alarm, the colour through the label's
// style only when it changes.
QStringList indicatorScript()
{
    // The readings lie in 0..999, so t can be negative; 700 gives red and exactly 600 teal. The
    // style sheet is compared first because setting one makes Qt parse it and style the widget
    // again, so a steady colour costs only the comparison.
    return {
        "var t = obj.getVar(2) - obj.getVar(3);",
        "lbl.text = obj.FloatToStr(t / 10.0, 1);",
        "var colour = t > 600 ? 'red' : 'teal';",
        "if (lbl.styleSheet != 'background: ' + colour)",
        "    lbl.styleSheet = 'background: ' + colour;",
    };
}

// Members are destroyed in reverse order: the visuals go before the page holding their widgets and
// before the controller, group and provider, so the two visual lists must stay below those.
struct Page
{
    FakeTagProvider provider;
    EquipmentGroup group;
    ProcessController controller;
    QWidget page;
    std::vector<EqVarSet *> sets;
    std::vector<QString> tags;
    std::vector<std::unique_ptr<VisIndicatorBase>> scripted;
    std::vector<std::unique_ptr<VisIndicatorBase>> plain;
    int tickNumber = 0;

    Page()
    {
        registerComponentClasses();
        group.setTagPath("Plant");
        group.setDataProvider(WemLink(&provider));
        for (int s = 0; s < setCount; ++s) {
            auto *set = new EqVarSet;
            set->setObjectName(QStringLiteral("Set%1").arg(s));
            QStringList names;
            for (int v = 0; v < 6; ++v) {
                names << QStringLiteral("S%1_V%2").arg(s).arg(v);
                tags.push_back(QStringLiteral("Plant.S%1_V%2").arg(s).arg(v));
                provider.addTag(tags.back(), IWemCurrentTag::TagInt, (s * 37 + v * 101) % 1000);
            }
            set->setVarNames(names);
            group.addChild(set);
            sets.push_back(set);
        }
        page.resize(columns * cell.width(), (2 * (scriptedEach + 2 * plainEach) / columns + 1) * cell.height());
        for (int i = 0; i < scriptedEach; ++i) {
            auto label = std::make_unique<VisLabel>();
            label->setEqVarSet(WemLink(sets[size_t(i % setCount)]));
            label->setScript(labelScript(i));
            scripted.push_back(std::move(label));
            auto indicator = std::make_unique<VisIndicator>();
            // Shifted by seven so that the label and the indicator of one round read different
            // sets: round 0 uses Set0 and Set7, round 35 uses Set35 and Set2.
            indicator->setEquipment(WemLink(sets[size_t((i + 7) % setCount)]));
            indicator->setScript(indicatorScript());
            scripted.push_back(std::move(indicator));
        }
        for (int i = 0; i < plainEach; ++i) {
            const WemLink set(sets[size_t(i % setCount)]);
            auto flow = std::make_unique<VisIndicFlow>();
            flow->setEqVarSet(set);
            plain.push_back(std::move(flow));
            auto weigh = std::make_unique<VisIndicWeigh>();
            weigh->setEqVarSet(set);
            weigh->setOptions(VisIndicWeigh::ShowOptions(i % 3));
            plain.push_back(std::move(weigh));
            auto value = std::make_unique<VisIndicValue>();
            value->setEqVarSet(set);
            value->setVarIndex(i % 6);
            // The factor brings 0..999 to 0..99.9, the span of the colour map below: 450 becomes
            // 45, in the 30 to 70 band.
            value->setMultiplier(0.1f);
            value->setPrecision(1);
            value->setColorMap({"0;30;black;#00ff00", "30;70;black;yellow", "70;100;white;#ff0000"});
            plain.push_back(std::move(value));
            auto rules = std::make_unique<VisMsgCase>();
            rules->setEqVarSet(set);
            // The rules test for 2, 1 and 0 while the values run up to 999, so for most values no
            // rule holds.
            rules->setMessageRules({"1||=||2||Авария||white||red", "1||=||1||Работа||black||lime",
                                    "1||=||0||Стоп||black||gray"});
            plain.push_back(std::move(rules));
        }
        // n runs on over both lists: the scripted visuals fill rows 0 to 9, the plain ones rows 10
        // to 19.
        int n = 0;
        for (auto *list : {&scripted, &plain}) {
            for (auto &visual : *list) {
                QWidget *w = visual->widget();
                w->setParent(&page);
                w->resize(cell);
                w->move((n % columns) * cell.width(), (n / columns) * cell.height());
                w->show();
                ++n;
            }
        }
        page.show();
        group.start(&controller);
        for (auto *list : {&scripted, &plain})
            for (auto &visual : *list)
                visual->start(&controller);
        controller.start();
        tick();
    }
    // Runs before the members are destroyed, so the controller stops while the equipment and
    // visuals started on it still exist.
    ~Page() { controller.stop(); }

    void tick()
    {
        controller.tick();
        QCoreApplication::processEvents();
    }

    void changeValues()
    {
        // Each call sets 24 of the 240 tags, and ten calls in a row reach them all. By a tag's
        // next turn tickNumber has grown by 10, which adds 170 modulo 1000, so the value always
        // changes: tag 12 gets 636 + 34 = 670 in call 2 and 636 + 204 = 840 in call 12.
        const int share = tickNumber % 10;
        for (size_t i = size_t(share); i < tags.size(); i += 10)
            provider.setValue(tags[i], int((i * 53 + size_t(tickNumber) * 17) % 1000));
        ++tickNumber;
    }
};

void BM_IndicatorPageRefresh(benchmark::State &state)
{
    Page page;
    for (int i = 0; i < 10; ++i) {
        page.changeValues();
        page.tick();
    }
    double refreshMs = 0;
    double scriptedMs = 0;
    double plainMs = 0;
    // An iteration makes two rounds of changes: the first, with the timer paused, is for the two
    // halves, the second for the timed controller tick. Repaints stay outside the timing in both.
    for (auto _ : state) {
        state.PauseTiming();
        page.changeValues();
        // The halves alone, on the values of this tick.
        page.controller.tick();
        // The tick above has already refreshed the visuals with these values, so the halves
        // measure a repeated refresh. They need not add up to refresh_ms, which also covers the
        // equipment's reading and the response to changed values.
        auto t0 = std::chrono::steady_clock::now();
        for (auto &visual : page.scripted)
            visual->refreshState();
        auto t1 = std::chrono::steady_clock::now();
        for (auto &visual : page.plain)
            visual->refreshState();
        auto t2 = std::chrono::steady_clock::now();
        scriptedMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        plainMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
        QCoreApplication::processEvents();
        page.changeValues();
        state.ResumeTiming();
        // Clock readings around the tick alone keep the cost of pausing and resuming the benchmark
        // timer out of refresh_ms.
        t0 = std::chrono::steady_clock::now();
        page.controller.tick();
        t1 = std::chrono::steady_clock::now();
        refreshMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["refresh_ms"] = refreshMs / n;
    state.counters["scripted_ms"] = scriptedMs / n;
    state.counters["unscripted_ms"] = plainMs / n;
}
BENCHMARK(BM_IndicatorPageRefresh)->Unit(benchmark::kMillisecond);

void BM_ScriptFloor(benchmark::State &state)
{
    const bool compiled = state.range(0) == 1;
    // The constructor makes the first tick and no other follows, so the scripts see the same
    // variable values in every iteration. Declared before the engine, the visuals also outlive
    // their script wrappers.
    Page page;
    QScriptEngine engine;
    struct Bound
    {
        QScriptValue obj;
        QScriptValue lbl;
        QString text;
        QScriptProgram program;
    };
    std::vector<Bound> bound;
    for (auto &visual : page.scripted) {
        // Read back by property name; a name that did not match would give an empty script, and
        // the loop would time nothing.
        const QStringList lines = visual->property("script").toStringList();
        const QString text = lines.join(QLatin1Char('\n'));
        // newQObject by default leaves ownership with the C++ side, so the page still owns the
        // visuals and widgets. Wrapping them here, once, keeps it out of the timed loop.
        bound.push_back({engine.newQObject(visual.get()), engine.newQObject(visual->widget()), text,
                         QScriptProgram(text)});
    }
    QScriptValue global = engine.globalObject();
    long failures = 0;
    for (auto _ : state) {
        for (const Bound &b : bound) {
            // All scripts share one global object, so obj and lbl must be set again before each.
            // The scripts' own variables become globals too, but each script assigns them before
            // reading.
            global.setProperty("obj", b.obj);
            global.setProperty("lbl", b.lbl);
            if (compiled)
                engine.evaluate(b.program);
            else
                engine.evaluate(b.text);
            // A script that throws stops early and would look fast, so the times are comparable
            // only when failures is 0.
            if (engine.hasUncaughtException()) {
                ++failures;
                engine.clearExceptions();
            }
        }
    }
    state.counters["failures"] = double(failures);
}
BENCHMARK(BM_ScriptFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The pages are built inside the benchmarks, so the clock is switched before any of them runs.
    WemClock::useTestClock();
    return benchsupport::runBenchmarks(argc, argv);
}
