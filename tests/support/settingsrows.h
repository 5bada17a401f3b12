#pragma once

#include "equipment/eqdynamicparameter.h"
#include "equipment/eqdynamicparameters.h"

#include <QStringList>

// The rows of a settings table as "kind|caption|tag", for comparing a device's
// declared rows with a list.
inline QStringList settingsRows(const EqDynamicParameters &table)
{
    QStringList rows;
    for (const EqDynamicParameter *row : table.rows())
        rows << QStringLiteral("%1|%2|%3").arg(row->kind()).arg(row->caption(), row->tagName());
    return rows;
}
