#pragma once

#include "tests/support/equipmentplant.h"
#include "tests/support/fakeprocessclient.h"

#include "thermo/eqtermombst5.h"
#include "thermo/eqtermosk.h"

#include <QStringList>

// A silo "S1" with one version-5 module under the tag path "TA" on the fake provider:
// suspension p reads (20 + p) degrees on every sensor but suspension 1's sensor 3, an
// open circuit, which flags that suspension's maximum. The controller reaches its
// working state once the client asks for work.
//
//     ThermoSiloPlant silo({"P1", "P2"});
//     visual.setEqTermoSK(WemLink(silo.silo));
//     visual.start(&silo.plant.controller);   // before run(): the refresh is connected there
//     silo.run(true);
//     QVERIFY(silo.waitWorking());
struct ThermoSiloPlant
{
    EquipmentPlant plant;
    FakeProcessClient client;
    EqTermoSK *silo = plant.addToFolder(new EqTermoSK, QStringLiteral("S1"));
    EqTermoMbST5 *module = new EqTermoMbST5;

    explicit ThermoSiloPlant(const QStringList &names)
    {
        module->setObjectName(QStringLiteral("A"));
        module->setTagPath(QStringLiteral("TA"));
        module->setNames(names);
        if (!silo->addChild(module))
            qFatal("ThermoSiloPlant: the module does not fit in the silo");
        for (int p = 0; p < EqTermoMbST5::suspensionCount; ++p) {
            for (int s = 0; s < EqTermoMbST5::sensorsPerSuspension; ++s)
                plant.provider.addTag(QStringLiteral("TA.PDV%1.T%2").arg(p).arg(s), IWemCurrentTag::TagInt,
                                      p == 1 && s == 3 ? 1201 : 200 + 10 * p);
            plant.provider.addTag(QStringLiteral("TA.PDV%1.Time").arg(p), IWemCurrentTag::TagInt, 0);
        }
        plant.provider.addTag(QStringLiteral("TA.SYSTEM.ErrorFlag"), IWemCurrentTag::TagInt, 0);
    }
    // Tenths of a degree on one sensor's tag.
    void setRaw(int pdv, int sensor, int tenths)
    {
        plant.provider.setValue(QStringLiteral("TA.PDV%1.T%2").arg(pdv).arg(sensor), tenths);
    }
    void run(bool work)
    {
        client.active = work;
        plant.controller.addClient(&client);
        plant.run();
    }
    bool waitWorking()
    {
        for (int i = 0; i < 10 && plant.controller.state() != ProcessController::Working; ++i)
            plant.tick();
        plant.tick();
        return plant.controller.state() == ProcessController::Working;
    }
};
