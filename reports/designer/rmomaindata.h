#pragma once

#include "reports/designer/rmoband.h"

class RpMainData;

// The node of a data band: its data header row (when it has one), a row per memo or
// shape, then its data footer row (when it has one).
class RMOMainData : public RMOBand
{
    Q_OBJECT
public:
    explicit RMOMainData(QObject *parent = nullptr);

    void setReportObject(QObject *object) override;
    QStringList childClassNames() const override;
    bool isConsistent() const override;
    ReportModelObject *createChildNode(QObject *object) override;
    bool deleteReportChild(QObject *object) override;
    RMOBandAbstract *dataHeaderChild(int n) const override;
    RMOBandAbstract *dataFooterChild(int n) const override;

    RpMainData *mainData() const;

private:
    // The objects the rows show, in row order.
    static QList<QObject *> rowObjects(RpMainData *data);
    RMOBandAbstract *bandChildOfKind(int kind, int n) const;
};
