#pragma once

#include "providers/comm/kvbusclient.h"
#include "providers/comm/kvbustag.h"
#include "providers/comm/kvbusthread.h"
#include "tests/support/equipmentplant.h"
#include "tools/kvbussim/kvbussimserver.h"

#include <QtTest>
#include <atomic>
#include <memory>

// An equipment plant whose provider is a KvBus client of the simulator, both on
// loopback. The controller and the client's cycles run on the test clock; between two
// controller ticks the client's thread gets the real time its cycle needs. The test adds
// the simulator's tags, then connect(), plant.run() and tick().
struct KvBusPlant
{
    KvBusSimServer sim;
    std::unique_ptr<KvBusClient> client;
    EquipmentPlant plant;
    std::atomic_int cycles{0};

    ~KvBusPlant()
    {
        plant.controller.stop();
        plant.group.setDataProvider(WemLink());
        client.reset();
        sim.stop();
    }

    // Starts the simulator, connects the client and makes it the plant's provider; the
    // client is ready when this answers true.
    bool connect()
    {
        const int port = sim.start(0);
        if (port <= 0)
            return false;
        client.reset(new KvBusClient);
        client->setObjectName(QStringLiteral("kvbus"));
        client->setHostName(QStringLiteral("127.0.0.1"));
        client->setHostPort(port);
        QObject::connect(client->thread(), &ProviderThread::dataChanged, [this] { ++cycles; });
        client->connectToHost();
        plant.group.setDataProvider(WemLink(client.get()));
        return client->isReady();
    }

    // One controller tick, then real time for the client's cycle that the same clock step
    // woke. Answers whether that cycle ran.
    bool tick()
    {
        const int before = cycles;
        EquipmentPlant::tick();
        return QTest::qWaitFor([&] { return cycles > before; }, 10000);
    }
};
