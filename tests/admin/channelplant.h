#pragma once

#include "core/processcontroller.h"
#include "core/wemlink.h"
#include "equipment/eqdynamicparameter.h"
#include "equipment/eqmchb.h"
#include "equipment/equipmentgroup.h"
#include "equipment/equipmentproject.h"
#include "equipment/equipmentunit.h"
#include "tests/support/faketagprovider.h"

// A started project with two machines on the fake provider: "Нория 1" in the project
// and "Нория 2" in a folder of a folder. Each machine's two control channels are tags
// "Line.MCHB_<name>_Channel1/2" that wire() packs with a module and a terminal.
struct ChannelPlant
{
    FakeTagProvider provider;
    EquipmentProject project;
    ProcessController controller;
    EquipmentUnit *first = new EquipmentUnit;
    EquipmentGroup *outer = new EquipmentGroup;
    EquipmentGroup *inner = new EquipmentGroup;
    EquipmentUnit *second = new EquipmentUnit;

    ChannelPlant()
    {
        project.setObjectName("Plant");
        project.setTagPath("Line");
        project.setDataProvider(WemLink(&provider));
        first->setObjectName("U1");
        first->setTitle("Нория 1");
        second->setObjectName("U2");
        second->setTitle("Нория 2");
        outer->setObjectName("F1");
        inner->setObjectName("F2");
        project.addChild(first);
        project.addChild(outer);
        outer->addChild(inner);
        inner->addChild(second);
        addMachine(first, "K1");
        addMachine(second, "K2");
        // Started as the project root does: the devices compose their tag names.
        project.start(&controller);
    }
    void addMachine(EquipmentUnit *unit, const QString &name)
    {
        provider.addTag("Line.MCHB_" + name + "_Channel1", IWemCurrentTag::TagInt, 0);
        provider.addTag("Line.MCHB_" + name + "_Channel2", IWemCurrentTag::TagInt, 0);
        auto *machine = new EqMCHB;
        machine->setObjectName(name);
        machine->setProperty("tagName", name);
        unit->addChild(machine);
    }
    void wire(const QString &machine, int module1, int channel1, int module2, int channel2)
    {
        provider.setValue("Line.MCHB_" + machine + "_Channel1", EqDynamicParameter::packChannel(module1, channel1, true));
        provider.setValue("Line.MCHB_" + machine + "_Channel2", EqDynamicParameter::packChannel(module2, channel2, true));
    }
};
