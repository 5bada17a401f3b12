#pragma once

#include "editor/export/mdta_to_tn.h"

#include <QList>

namespace Init {

// A machine (EqMCHB) of the export, with the sensors of its unit attached to it.
class MCHB_to_TN : public some_to_TN
{
public:
    ~MCHB_to_TN() override;

    QString text() const override;
    // The machine's nine external-access lines from the address counter on; appends its
    // six save lines.
    QString externalTable(int &address, int &save);

    QList<MDTA_to_TN *> sensors; // owned
    QStringList saveLines;
    // What the machine adds to the module file's header sums.
    static constexpr int saveTblCount = 6;
    static constexpr int extReqCount = 5;
    static constexpr int extIrrCount = 0;
    static constexpr int extMainCount = 2;
};

} // namespace Init
