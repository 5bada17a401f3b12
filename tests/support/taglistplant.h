#pragma once

#include "core/wemparameter.h"
#include "equipment/eqparameters.h"
#include "equipment/eqvarset.h"
#include "equipment/equipmentgroup.h"

#include <QStringList>

// A folder under the tag path "Line" with a variable set "Vars" of the variables given
// (full names "Line.<name>") and a parameter list "Params" on the tags "PA" and "PB",
// for the rows and editors that list full tag names by index.
struct TagListPlant
{
    EquipmentGroup group;
    EqVarSet *vars = new EqVarSet;
    EqParameters *parameters = new EqParameters;

    explicit TagListPlant(const QStringList &varNames = {"T1", "T2", "T3", "T4"})
    {
        group.setObjectName("Plant");
        group.setTagPath("Line");
        vars->setObjectName("Vars");
        vars->setVarNames(varNames);
        parameters->setObjectName("Params");
        WemParameter a, b;
        a.name = "A";
        a.tagName = "PA";
        b.name = "B";
        b.tagName = "PB";
        parameters->setParameters({a, b});
        if (!group.addChild(vars) || !group.addChild(parameters))
            qFatal("TagListPlant: the folder refuses its lists");
    }
};
