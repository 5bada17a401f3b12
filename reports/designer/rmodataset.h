#pragma once

#include "reports/designer/rmoleafabstract.h"

// The node of one data set (of any kind).
class RMODataSet : public RMOLeafAbstract
{
    Q_OBJECT
public:
    explicit RMODataSet(QObject *parent = nullptr);

    // The data set's place in the report's data-set list.
    int reportRow() const override;

protected:
    bool takes(QObject *object) const override;
    QString unboundText() const override { return QStringLiteral("Bad DataSet object!"); }
};
