// The administration pages over a large plant: 2,000 equipment units of five machines each
// (20,000 channel settings on the fake tag provider) and a controller server of 10,000
// channel tags that no setting uses.
//  - BM_TagTableReady: the tag table page from its load to "Ready"; counter "stallMs" is
//    the GUI thread's longest stall meanwhile.
//  - BM_TagTableFloor: the same rows collected and sorted in one bare loop on one thread.
//  - BM_AddressChange: one change of the address table page's module address over those
//    units (each unit's settings read again).
//  - BM_TagServerRefresh: one 500 ms refresh of the tag-server page with 10,000 live tags,
//    filtered to about a tenth of them and sorted by value.
// Goal: "Ready" within 1.5 times the floor and no stall over 50 ms; the address change
// under 100 ms; the refresh under 50 ms. Real clock.

#include "bench/benchmain.h"
#include "bench/benchsupport.h"

#include "admin/equipmentunits.h"
#include "admin/tagplatemodel.h"
#include "admin/tagplaterow.h"
#include "admin/visaeaddreditorwdg.h"
#include "admin/visaekvbusmodel.h"
#include "admin/visaekvbuswdg.h"
#include "admin/visaetagtblwdg.h"
#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "core/wemtimer.h"
#include "equipment/eqdynamicparameter.h"
#include "equipment/eqmchb.h"
#include "equipment/equipmentproject.h"
#include "equipment/equipmentunit.h"
#include "providers/comm/kvbusclient.h"
#include "providers/comm/kvbustag.h"
#include "providers/comm/kvbusthread.h"
#include "providers/comm/tnsvrtcpclient.h"
#include "providers/comm/tnsvrthread.h"
#include "tests/support/faketagprovider.h"
#include "tests/support/stallmeter.h"
#include "tools/kvbussim/kvbussimserver.h"
#include "tools/tnsvrsim/tnsvrsimserver.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTableView>

#include <algorithm>
#include <memory>

namespace {

const int unitCount = 2000;
const int machinesPerUnit = 5;
const int serverTagCount = 10000;

using benchsupport::runEventsUntil;

// The started plant: each machine's two control channels packed with a module and a
// place, some places used twice.
struct LargePlant
{
    FakeTagProvider provider;
    EquipmentProject project;
    ProcessController controller;

    LargePlant()
    {
        project.setObjectName("Plant");
        project.setTagPath("Line");
        project.setDataProvider(WemLink(&provider));
        int channel = 0;
        for (int u = 0; u < unitCount; ++u) {
            auto *unit = new EquipmentUnit;
            unit->setObjectName(QStringLiteral("U%1").arg(u));
            unit->setTitle(QStringLiteral("Агрегат %1").arg(u));
            project.addChild(unit);
            for (int m = 0; m < machinesPerUnit; ++m) {
                const QString name = QStringLiteral("M%1_%2").arg(u).arg(m);
                for (int k = 1; k <= 2; ++k, ++channel)
                    provider.addTag(QStringLiteral("Line.MCHB_%1_Channel%2").arg(name).arg(k), IWemCurrentTag::TagInt,
                                    EqDynamicParameter::packChannel(1 + (channel / 64) % 250, channel % 64, true));
                auto *machine = new EqMCHB;
                machine->setObjectName(name);
                machine->setProperty("tagName", name);
                unit->addChild(machine);
            }
        }
        project.start(&controller);
    }
};

// The controller server with its channel tags, and a client that has read them.
struct ChannelServer
{
    TnSvrSimServer sim;
    TnSvrTcpClient client;

    bool connect()
    {
        QVector<TnSvrSimServer::Tag> tags(serverTagCount + 1);
        tags[0].name = QStringLiteral("Zero");
        for (int i = 1; i <= serverTagCount; ++i) {
            tags[i].name = QStringLiteral("Srv.Pump%1_Chnl").arg(i);
            tags[i].value = ((i % 200) << 8) | (i % 64);
        }
        sim.setTags(tags);
        if (!sim.listen(0))
            return false;
        client.setObjectName("TnSvr");
        client.thread()->connectTo(QStringLiteral("127.0.0.1"), sim.port(), QStringLiteral("*"));
        client.thread()->startWork();
        return runEventsUntil([this] { return client.thread()->isOnline() && client.tagCount() == serverTagCount + 1; });
    }
};

LargePlant &plant()
{
    static LargePlant instance;
    return instance;
}

ChannelServer *channelServer()
{
    static ChannelServer instance;
    static const bool connected = instance.connect();
    return connected ? &instance : nullptr;
}

void BM_TagTableReady(benchmark::State &state)
{
    ChannelServer *server = channelServer();
    if (!server) {
        state.SkipWithError("the controller server's client did not connect");
        return;
    }
    VisAETagTblwdg page;
    page.setup(&plant().project, &server->client);
    // On the screen, as in the dialog: showing it runs the first load, which is waited for.
    page.resize(1000, 700);
    page.show();
    if (!runEventsUntil([&] { return page.statusLabel()->text() == QLatin1String("Ready") && !page.isLoading(); })) {
        state.SkipWithError("the first load did not end");
        return;
    }
    double worstStall = 0;
    int rows = 0;
    for (auto _ : state) {
        StallMeter meter;
        QElapsedTimer timer;
        timer.start();
        page.loadChannels();
        const bool ready = runEventsUntil([&] { return !page.isLoading(); });
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        worstStall = std::max(worstStall, double(meter.longestMs()));
        meter.stop();
        if (!ready || page.statusLabel()->text() != QLatin1String("Ready")) {
            state.SkipWithError("the table did not get ready");
            return;
        }
        rows = page.model()->rowCount();
    }
    state.counters["stallMs"] = worstStall;
    state.counters["rows"] = rows;
}

// The same rows on one thread, without the page and its pool: the units' channel settings,
// the server's unused channel tags, both lists sorted, the boards' separator and gap rows
// added, each step the page's own.
void BM_TagTableFloor(benchmark::State &state)
{
    ChannelServer *server = channelServer();
    if (!server) {
        state.SkipWithError("the controller server's client did not connect");
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QList<QPointer<EquipmentUnit>> units;
        collectEquipmentUnits(&plant().project, units);
        const std::atomic_bool neverCancelled{false};
        QList<TagPlateRow> equipment = VisAETagTblwdg::equipmentRows(units, neverCancelled);
        QList<TagPlateRow> serverRows =
            VisAETagTblwdg::serverRows(VisAETagTblwdg::serverChannelTags(&server->client), equipment);
        sortTagPlateRows(equipment);
        addBoardSeparatorsAndGaps(equipment);
        sortTagPlateRows(serverRows);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        rows = equipment.size() + serverRows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}

void BM_AddressChange(benchmark::State &state)
{
    VisAEAddrEditorwdg page;
    page.setup(&plant().project, nullptr);
    page.load_channels();
    int address = 1;
    int records = 0;
    for (auto _ : state) {
        address = address % 250 + 1;
        QElapsedTimer timer;
        timer.start();
        page.addressBox()->setValue(address);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        records = page.records().size();
    }
    // The channels of the last module shown (64 or 128: the places wrap round 250 modules).
    state.counters["records"] = records;
}

void BM_TagServerRefresh(benchmark::State &state)
{
    KvBusSimServer sim;
    for (int i = 0; i < serverTagCount; ++i)
        sim.addTag(QStringLiteral("TAG%1").arg(i, 5, 10, QLatin1Char('0')), KvBusTag::ttINT, (i * 7919) % 100000);
    const int port = sim.start(0);
    KvBusClient client;
    client.setObjectName("TagServer");
    client.thread()->connectTo(QStringLiteral("127.0.0.1"), port, QStringLiteral("*"), false);
    client.thread()->startWork();
    if (port <= 0 || !runEventsUntil([&] { return client.thread()->isReady() && client.tagCount() == serverTagCount; })) {
        state.SkipWithError("the tag-server client did not connect");
        return;
    }
    VisAEKvBusWdg page;
    page.setup(&client, nullptr, QStringLiteral("Admin/TagServer"), nullptr);
    page.resize(800, 600);
    page.show();
    page.filterEdit()->setText(QStringLiteral("TAG00*"));
    page.table()->sortByColumn(1, Qt::DescendingOrder);
    QCoreApplication::processEvents();
    // The page's own timer would tick in the middle of the measured ones: each refresh is
    // its tick, run here.
    WemTimer *tick = page.model()->findChild<WemTimer *>();
    if (!tick) {
        state.SkipWithError("the page has no refresh timer");
        return;
    }
    tick->stop();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        emit tick->timeout();
        QCoreApplication::processEvents();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
    state.counters["shown"] = page.proxy()->rowCount();
    page.hide();
    sim.stop();
}

} // namespace

BENCHMARK(BM_TagTableReady)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TagTableFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AddressChange)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TagServerRefresh)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    WemClock::useRealClock();
    return benchsupport::runBenchmarks(argc, argv);
}
