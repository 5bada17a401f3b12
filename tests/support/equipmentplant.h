#pragma once

#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "core/wemlink.h"
#include "equipment/equipmentgroup.h"
#include "equipment/equipmentunit.h"
#include "tests/support/faketagprovider.h"

#include <QtTest>

// A running plant for device tests: a folder with the tag path "Line" and the fake
// provider, a unit "Silo 4" in it, the devices the test adds, and the controller that
// refreshes them. The test fills the provider's tags, calls run() and moves the clock
// with tick().
//
//     EquipmentPlant plant;
//     auto *m = plant.add(new EqMCHB);
//     plant.provider.addTag("Line.MCHB_K1_Sost", IWemCurrentTag::TagInt, 1);
//     plant.run();
//     plant.tick();
struct EquipmentPlant
{
    // Destroyed last, after the controller and the equipment that read it.
    FakeTagProvider provider;
    EquipmentGroup group;
    EquipmentUnit *unit = new EquipmentUnit;
    ProcessController controller;

    EquipmentPlant()
    {
        group.setObjectName("Plant");
        group.setTagPath("Line");
        group.setDataProvider(WemLink(&provider));
        unit->setObjectName("U");
        unit->setTitle("Silo 4");
        if (!group.addChild(unit))
            qFatal("EquipmentPlant: the unit does not fit in the folder");
    }
    ~EquipmentPlant() { controller.stop(); }

    // Adds a device to the unit; the tag name "K1" unless the test names it otherwise.
    template <class Device>
    Device *add(Device *device, const QString &objectName = QStringLiteral("K1"))
    {
        device->setObjectName(objectName);
        device->setProperty("tagName", objectName);
        if (!unit->addChild(device))
            qFatal("EquipmentPlant: the device does not fit in the unit");
        return device;
    }
    // Adds an object that sits directly in the folder (buttons, cycle variables).
    template <class Object>
    Object *addToFolder(Object *object, const QString &objectName = QStringLiteral("B1"))
    {
        object->setObjectName(objectName);
        if (!group.addChild(object))
            qFatal("EquipmentPlant: the object does not fit in the folder");
        return object;
    }

    // Starts the equipment as the project root does: components first, then the cycle.
    void run()
    {
        group.start(&controller);
        controller.start();
    }
    // Controller cycles on the virtual clock.
    static void tick(int cycles = 1)
    {
        for (int i = 0; i < cycles; ++i)
            WemClock::advance(1000);
    }
};
