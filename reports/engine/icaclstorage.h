#pragma once

#include "reports/engine/reportbounds.h"

#include <QObject>
#include <QString>
#include <QVariant>

class IReportCalc;

// Where report expressions read their values (the report's data storage).
class ICaclStorage
{
public:
    virtual ~ICaclStorage() = default;
    // The value of a name: a data-set field ("set.field"), a parameter, PAGE, PAGECOUNT,
    // DATE, TIME. An invalid value is a failure, which the storage may explain in
    // errorText.
    virtual QVariant value(const QString &name, QString &errorText) = 0;
    // Enters a calculation to be cleared at each run and fed every row of the named data
    // set; false for a data set the storage lacks.
    virtual bool registerCache(IReportCalc *calc, const QString &dataSetName) = 0;
    // Whether the value of a name is fixed when its cell is laid out (and so taken in
    // the first pass and kept), rather than read again in the second pass.
    virtual bool isFirstPassValue(const QString &name) = 0;
    // What a text made now may still take of the run's memory, in bytes; a cell whose text
    // would take more fails with textRefusal, the run's refusal. Here, with no run to
    // count: a run's whole.
    virtual qint64 bytesLeft() { return ReportBounds::runBytes(); }
    virtual QString textRefusal()
    {
        return QStringLiteral("Текст ячейки занял бы в памяти больше %1 МБ.").arg(ReportBounds::runBytes() >> 20);
    }
};

Q_DECLARE_INTERFACE(ICaclStorage, "wem.report.ICaclStorage")
