/*
 * Builds a project tree in memory, sized by its arguments, and counts the components of a tree.
 * The build goes top down, each node named and attached to its parent through one helper, and the
 * provider lines come before the equipment because the units link to them.
 */
#pragma once

// The generated projects of the project-file and editor benchmarks.

#include "app/wemproject.h"
#include "core/component.h"
#include "core/dataprovidersgroup.h"
#include "core/wemlink.h"
#include "equipment/equipmentgroup.h"
#include "equipment/equipmentproject.h"
#include "equipment/equipmentunit.h"

#include <memory>

namespace {

const int providerLines = 4;

// The name is set before addChild, so the parent sees it when it decides. A refused child is
// deleted here and the caller gets null.
template<typename T>
T *addNamed(Component *parent, const QString &name)
{
    auto *child = new T;
    child->setObjectName(name);
    if (!parent->addChild(child)) {
        delete child;
        return nullptr;
    }
    return child;
}

// Project root { Providers { Line1..4 }, Equipment { groups { subgroups { units } } } };
// a third of the units take their provider from a line of the other page.
inline std::unique_ptr<WemProject> makeTreeProject(int groups, int subgroups, int units)
{
    auto project = std::make_unique<WemProject>();
    project->setObjectName(QStringLiteral("Plant"));
    auto *providers = addNamed<DataProvidersGroup>(project.get(), QStringLiteral("Providers"));
    QList<Component *> lines;
    for (int i = 1; i <= providerLines; ++i)
        lines << addNamed<DataProvidersGroup>(providers, QStringLiteral("Line%1").arg(i));
    project->setMessageStore(WemLink(lines.first()));
    auto *equipment = addNamed<EquipmentProject>(project.get(), QStringLiteral("Equipment"));
    equipment->setTagPath(QStringLiteral("PLANT"));
    // Runs on across groups and subgroups, so titles and tag paths differ through the whole
    // project, while names such as Unit0 recur in each subgroup.
    int counter = 0;
    for (int g = 0; g < groups; ++g) {
        auto *group = addNamed<EquipmentGroup>(equipment, QStringLiteral("Group%1").arg(g));
        group->setBeepTagName(QStringLiteral("BEEP_%1").arg(g));
        for (int s = 0; s < subgroups; ++s) {
            auto *subgroup = addNamed<EquipmentGroup>(group, QStringLiteral("Section%1").arg(s));
            for (int u = 0; u < units; ++u, ++counter) {
                auto *unit = addNamed<EquipmentUnit>(subgroup, QStringLiteral("Unit%1").arg(u));
                unit->setTitle(QStringLiteral("Конвейер %1").arg(counter));
                unit->setTagPath(QStringLiteral("K%1").arg(counter));
                // Units 0, 3, 6 and 9 link to Line1, Line4, Line3 and Line2, then the cycle
                // repeats.
                if (counter % 3 == 0)
                    unit->setDataProvider(WemLink(lines.at(counter % providerLines)));
            }
        }
    }
    return project;
}

// Counts the given component too, so a leaf gives 1.
inline int countComponents(Component *component)
{
    int count = 1;
    for (int i = 0; i < component->childCount(); ++i)
        count += countComponents(component->child(i));
    return count;
}

} // namespace
