#pragma once

#include "editor/export/some_to_tn.h"

namespace Init {

// A sensor (EqMDTA) of the export.
class MDTA_to_TN : public some_to_TN
{
public:
    // The parent number of a sensor that follows no machine in its unit. Kept apart from
    // every machine number: machine 7000 is a machine like any other.
    static constexpr int NoMachine = -1;

    QString text() const override;
    // The sensor's nine external-access lines from the address counter on; appends its
    // eight save lines.
    QString externalTable(int &address, int &save);

    int parentNumber = NoMachine;
    // What the sensor adds to the module file's header sums.
    static constexpr int saveTblCount = 8;
    static constexpr int extReqCount = 8;
    static constexpr int extIrrCount = 0;
    static constexpr int extMainCount = 0;
    QStringList saveLines;
};

} // namespace Init
