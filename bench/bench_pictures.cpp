// One refresh tick of a mimic page full of equipment pictures: 1,000 machine pictures
// (VisMCHA, four 24 x 24 bitmaps each) and 500 sensor symbols (VisMdta) on one shown page,
// bound to test machines and sensors on the fake tag provider. Every tick a tenth of the
// devices changes state (some sensors into the blinking states). One iteration is the
// controller's tick - the equipment reads its tags, then every picture refreshes - and the
// repaint of the page: the paint of what changed (argument 0) or a full render of the
// page (argument 1). The blink timers of the sensors are not part of it: on the station
// each fires on its own, between the ticks.

#include "app/wemimagebox.h"
#include "bench/benchmain.h"
#include "core/classregistry.h"
#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "core/wemlink.h"
#include "equipment/equipmentgroup.h"
#include "equipment/equipmentunit.h"
#include "tests/support/faketagprovider.h"
#include "tests/support/testequipment.h"
#include "visual/vismcha.h"
#include "visual/vismdta.h"
#include "visual/vismdtawidget.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

const int machineCount = 1000;
const int sensorCount = 500;
const int devicesPerUnit = 20;
const int columns = 50;
const int cell = 32;

class PaintCounter : public QObject
{
public:
    long count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

struct Page
{
    QTemporaryDir images;
    FakeTagProvider provider;
    EquipmentGroup group;
    ProcessController controller;
    QWidget page;
    PaintCounter paints;
    std::vector<QString> machineTags;
    std::vector<QString> sensorTags;
    // Gone before the page that their widgets lie on.
    std::vector<std::unique_ptr<VisMCHA>> machinePictures;
    std::vector<std::unique_ptr<VisMdta>> sensorPictures;
    int tickNumber = 0;

    Page()
    {
        imagesPath = images.path() + "/";
        const QColor colours[] = {Qt::blue, Qt::green, Qt::red, Qt::magenta};
        for (int i = 0; i < 4; ++i) {
            QImage image(24, 24, QImage::Format_RGB32);
            image.fill(colours[i]);
            image.save(images.path() + QStringLiteral("/motor_%1.bmp").arg(i + 1), "BMP");
        }

        group.setTagPath("Plant");
        group.setDataProvider(WemLink(&provider));
        page.resize(columns * cell, ((machineCount + sensorCount) / columns + 1) * cell);
        EquipmentUnit *unit = nullptr;
        for (int i = 0; i < machineCount + sensorCount; ++i) {
            if (i % devicesPerUnit == 0) {
                unit = new EquipmentUnit;
                unit->setObjectName(QStringLiteral("U%1").arg(i / devicesPerUnit));
                group.addChild(unit);
            }
            const QString name = QStringLiteral("D%1").arg(i);
            const QPoint at((i % columns) * cell, (i / columns) * cell);
            if (i < machineCount) {
                auto *machine = new TestMachine;
                machine->setObjectName(name);
                machine->setTagName(name);
                unit->addChild(machine);
                machineTags.push_back("Plant.TEST_" + name + "_Sost");
                provider.addTag(machineTags.back(), IWemCurrentTag::TagInt, i % 2);
                provider.addTag("Plant.TEST_" + name + "_Control", IWemCurrentTag::TagInt, 0);
                provider.addTag("Plant.TEST_" + name + "_Channel1", IWemCurrentTag::TagInt, 0);
                auto visual = std::make_unique<VisMCHA>();
                visual->setImageName("motor");
                visual->setEquipment(WemLink(machine));
                place(visual.get(), at);
                machinePictures.push_back(std::move(visual));
            } else {
                auto *sensor = new TestSensor;
                sensor->setObjectName(name);
                sensor->setTagName(name);
                unit->addChild(sensor);
                sensorTags.push_back("Plant.TESTS_" + name + "_Sost");
                provider.addTag(sensorTags.back(), IWemCurrentTag::TagInt, i % 2);
                auto visual = std::make_unique<VisMdta>();
                visual->setSize(QSize(16, 16));
                visual->setStyle(VisMdta::Ellipse);
                visual->setEquipment(WemLink(sensor));
                place(visual.get(), at);
                sensorPictures.push_back(std::move(visual));
            }
        }
        page.show();
        group.start(&controller);
        for (auto &visual : machinePictures)
            visual->start(&controller);
        for (auto &visual : sensorPictures)
            visual->start(&controller);
        controller.start();
        // The look-ups and the first paint of every picture.
        tick();
    }
    ~Page() { controller.stop(); }

    void place(VisSubUnit *visual, QPoint at)
    {
        visual->widget()->setParent(&page);
        visual->setPos(at);
        visual->widget()->installEventFilter(&paints);
        visual->widget()->show();
    }

    // The test clock stands still: the controller's timer and the blink timers do not
    // fire, the tick is called as the timer would.
    void tick()
    {
        controller.tick();
        QCoreApplication::processEvents();
    }

    // A tenth of the devices takes a new state: another tenth every tick.
    void changeStates()
    {
        const int share = tickNumber % 10;
        for (int i = share; i < machineCount; i += 10)
            provider.setValue(machineTags[size_t(i)], (tickNumber + i) % 6);
        for (int i = share; i < sensorCount; i += 10)
            provider.setValue(sensorTags[size_t(i)], (tickNumber + i) % 6);
        ++tickNumber;
    }

    int blinking() const
    {
        int n = 0;
        for (const auto &visual : sensorPictures)
            n += visual->sensorWidget()->isBlinking() ? 1 : 0;
        return n;
    }
};

void BM_PicturesRefreshTick(benchmark::State &state)
{
    const bool fullRender = state.range(0) == 1;
    Page page;
    // Into the steady state: every share has changed once.
    for (int i = 0; i < 10; ++i) {
        page.changeStates();
        page.tick();
    }
    const long paintsBefore = page.paints.count;
    long pixels = 0;
    double refreshMs = 0.0;
    double paintMs = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        page.changeStates();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        page.controller.tick();
        const auto t1 = std::chrono::steady_clock::now();
        if (fullRender)
            pixels += page.page.grab().width();
        else
            QCoreApplication::processEvents();
        const auto t2 = std::chrono::steady_clock::now();
        refreshMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        paintMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    benchmark::DoNotOptimize(pixels);
    // The two halves of a tick: the refresh of equipment and pictures, and the repaint.
    state.counters["refresh_ms"] = refreshMs / double(state.iterations());
    state.counters["paint_ms"] = paintMs / double(state.iterations());
    state.counters["pictures"] = machineCount + sensorCount;
    state.counters["changed_per_tick"] = (machineCount + sensorCount) / 10;
    state.counters["blinking"] = page.blinking();
    state.counters["paints_per_tick"] = double(page.paints.count - paintsBefore) / double(state.iterations());
}

} // namespace

BENCHMARK(BM_PicturesRefreshTick)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerComponentClasses();
    WemClock::useTestClock();
    return benchsupport::runBenchmarks(argc, argv);
}
