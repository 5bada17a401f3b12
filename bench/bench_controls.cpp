// One refresh of a mimic page of operator controls: 300 buttons and inputs (75 each of
// push buttons on button tags, radio buttons, check boxes and combo boxes on variable
// sets) and 100 level bars whose scripts set the level from a variable, on 40 variable
// sets of six variables and 75 button tags of the fake tag provider. Every refresh a
// tenth of the values changes.
//
// BM_ControlPageRefresh: the controller's tick (the equipment reads its tags, then every
// visual refreshes) and the repaint that follows.
// BM_ControlPageFloor: the same equipment tick and repaint, the same widgets set directly
// from the values instead of by their visuals (and the level scripts).

#include "bench/benchmain.h"
#include "core/classregistry.h"
#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "core/wemlink.h"
#include "equipment/eqbutton.h"
#include "equipment/equipmentgroup.h"
#include "equipment/eqvarset.h"
#include "tests/support/faketagprovider.h"
#include "visual/visbutton.h"
#include "visual/vischeckbox.h"
#include "visual/viscombobox.h"
#include "visual/vislevel.h"
#include "visual/vislevelwdg.h"
#include "visual/visradiobutton.h"

#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

const int controlSetCount = 40;
const int controlsEach = 75;
const int levelCount = 100;
const int controlColumns = 25;
const QSize controlCell(50, 25);

// Members are destroyed in reverse order, so the visuals go while the page holding their widgets
// and the controller, group and provider they are bound to still exist. Keep visuals below those
// members.
struct ControlPage
{
    FakeTagProvider provider;
    EquipmentGroup group;
    ProcessController controller;
    QWidget page;
    std::vector<EqVarSet *> sets;
    std::vector<EqButton *> tags;
    std::vector<QString> tagNames;
    // Owns the visuals; the three lists below only point into it. Its order, push button, radio
    // button, check box and combo box per round and then the levels, also decides the places on
    // the page.
    std::vector<std::unique_ptr<VisBase>> visuals;
    std::vector<VisButton *> buttons;
    std::vector<VisVarInputBase *> inputs;
    std::vector<VisLevel *> levels;
    int tickNumber = 0;

    // With direct false the visuals run; otherwise they are only placed, and the
    // widgets are set by setDirectly.
    explicit ControlPage(bool direct)
    {
        registerComponentClasses();
        group.setTagPath("Plant");
        group.setDataProvider(WemLink(&provider));
        for (int s = 0; s < controlSetCount; ++s) {
            auto *set = new EqVarSet;
            set->setObjectName(QStringLiteral("Set%1").arg(s));
            QStringList names;
            for (int v = 0; v < 6; ++v) {
                names << QStringLiteral("S%1_V%2").arg(s).arg(v);
                tagNames.push_back(QStringLiteral("Plant.S%1_V%2").arg(s).arg(v));
                // Starting values lie in 0..2, as many as the combo boxes have items: set 1,
                // variable 2 gives (37 + 22) % 3 = 2.
                provider.addTag(tagNames.back(), IWemCurrentTag::TagInt, (s * 37 + v * 11) % 3);
            }
            set->setVarNames(names);
            group.addChild(set);
            sets.push_back(set);
        }
        for (int b = 0; b < controlsEach; ++b) {
            auto *tag = new EqButton;
            tag->setObjectName(QStringLiteral("B%1").arg(b));
            tag->setTagName(QStringLiteral("B%1").arg(b));
            tagNames.push_back(QStringLiteral("Plant.BTN_B%1_Input").arg(b));
            provider.addTag(tagNames.back(), IWemCurrentTag::TagInt, b % 2);
            group.addChild(tag);
            tags.push_back(tag);
        }
        for (int i = 0; i < controlsEach; ++i) {
            auto button = std::make_unique<VisButton>();
            button->setEquipment(WemLink(tags[size_t(i)]));
            buttons.push_back(button.get());
            visuals.push_back(std::move(button));
            const WemLink set(sets[size_t(i % controlSetCount)]);
            auto radio = std::make_unique<VisRadioButton>();
            auto check = std::make_unique<VisCheckBox>();
            auto combo = std::make_unique<VisComboBox>();
            combo->setItems({"Стоп", "Авто", "Ручной"});
            for (VisVarInputBase *input : {static_cast<VisVarInputBase *>(radio.get()),
                                           static_cast<VisVarInputBase *>(check.get()),
                                           static_cast<VisVarInputBase *>(combo.get())}) {
                input->setEqVarSet(set);
                // The size is read before the push, so it is this input's own index. With three
                // inputs a round, even rounds take variables 0, 1, 2 and odd rounds 3, 4, 5.
                input->setVarIndex(int(inputs.size() % 6));
                inputs.push_back(input);
            }
            // Moved only now, since the loop above still reads the three smart pointers. The
            // pointers in inputs stay good because a move changes the owner, not the object's
            // address.
            visuals.push_back(std::move(radio));
            visuals.push_back(std::move(check));
            visuals.push_back(std::move(combo));
        }
        for (int i = 0; i < levelCount; ++i) {
            auto level = std::make_unique<VisLevel>();
            level->setEqVarSet(WemLink(sets[size_t(i % controlSetCount)]));
            // Values 0, 1 and 2 give 0, 40 and 80 percent. setDirectly repeats both the factor and
            // the i % 6 choice, so a change here must be made there too.
            level->setScript({QStringLiteral("lbl.setPercent(obj.getVar(%1) * 40);").arg(i % 6)});
            levels.push_back(level.get());
            visuals.push_back(std::move(level));
        }
        int n = 0;
        for (auto &visual : visuals) {
            QWidget *w = visual->widget();
            w->setParent(&page);
            w->resize(controlCell);
            w->move((n % controlColumns) * controlCell.width(), (n / controlColumns) * controlCell.height());
            w->show();
            ++n;
        }
        page.resize(controlColumns * controlCell.width(),
                    (n / controlColumns + 1) * controlCell.height());
        page.show();
        // The equipment starts first, then the visuals unless the widgets are set directly, then
        // the controller. The tick that ends the constructor fills the widgets, which keeps the
        // first refresh out of the timed loop.
        group.start(&controller);
        if (!direct) {
            for (auto &visual : visuals)
                visual->start(&controller);
        }
        controller.start();
        tick(direct);
    }
    ~ControlPage() { controller.stop(); }

    // What the visuals do, straight on their widgets.
    void setDirectly()
    {
        // buttons and tags are filled in the same order, so equal indexes belong together.
        for (size_t i = 0; i < buttons.size(); ++i)
            buttons[i]->button()->setChecked(tags[i]->value() != 0);
        for (size_t i = 0; i < inputs.size(); ++i) {
            auto *set = qobject_cast<EqVarSet *>(inputs[i]->eqVarSet().object());
            const int v = set->value(inputs[i]->varIndex());
            // Radio buttons and check boxes show 1 and 2 alike as on; the combo box gets the
            // number itself.
            if (auto *radio = qobject_cast<VisRadioButton *>(inputs[i]))
                radio->radioWdg()->setChecked(v > 0);
            else if (auto *check = qobject_cast<VisCheckBox *>(inputs[i]))
                check->checkWdg()->showValue(v > 0);
            else if (auto *combo = qobject_cast<VisComboBox *>(inputs[i]))
                combo->comboWdg()->showValue(v);
        }
        for (size_t i = 0; i < levels.size(); ++i) {
            auto *set = qobject_cast<EqVarSet *>(levels[i]->eqVarSet().object());
            levels[i]->levelWdg()->setPercent(set->value(int(i % 6)) * 40);
        }
    }

    void tick(bool direct)
    {
        // The equipment has to read its tags first, because setDirectly takes the values from it.
        // Events come last, so that repaints requested on either path fall within this call.
        controller.tick();
        if (direct)
            setDirectly();
        QCoreApplication::processEvents();
    }

    void changeValues()
    {
        // With 315 tags a call sets 31 or 32, and ten calls in a row reach them all. By a tag's
        // next turn tickNumber has grown by 10, which shifts its value by 1 modulo 3, so it
        // differs from the last one: tag 10 gets 70 % 3 = 1, then 80 % 3 = 2.
        const int share = tickNumber % 10;
        for (size_t i = size_t(share); i < tagNames.size(); i += 10)
            provider.setValue(tagNames[i], int((i * 7 + size_t(tickNumber)) % 3));
        ++tickNumber;
    }
};

void runControlPage(benchmark::State &state, bool direct)
{
    ControlPage page(direct);
    // Ten rounds give each tag a value from changeValues; after that every setValue in the timed
    // loop is a real change.
    for (int i = 0; i < 10; ++i) {
        page.changeValues();
        page.tick(direct);
    }
    for (auto _ : state) {
        state.PauseTiming();
        page.changeValues();
        state.ResumeTiming();
        page.tick(direct);
    }
}

void BM_ControlPageRefresh(benchmark::State &state)
{
    runControlPage(state, false);
}
BENCHMARK(BM_ControlPageRefresh)->Unit(benchmark::kMillisecond);

// The equipment tick and the repaint are in both benchmarks, so the refresh time less this one is
// what the visuals and level scripts cost beyond plain setter calls.
void BM_ControlPageFloor(benchmark::State &state)
{
    runControlPage(state, true);
}
BENCHMARK(BM_ControlPageFloor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come before
    // it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    WemClock::useTestClock();
    return benchsupport::runBenchmarks(argc, argv);
}
