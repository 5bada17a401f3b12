#pragma once

#include <QObject>

class ICaclStorage;

// A calculation that the report's data storage feeds row by row: cleared at the start of
// each run, then given every row of the data set it registered for.
class IReportCalc
{
public:
    virtual ~IReportCalc() = default;
    virtual void clear() = 0;
    virtual bool calcRow(ICaclStorage *storage) = 0;
};

Q_DECLARE_INTERFACE(IReportCalc, "wem.report.IReportCalc")
