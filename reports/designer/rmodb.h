#pragma once

#include "reports/designer/rmoleafabstract.h"

// The node of one report database.
class RMODB : public RMOLeafAbstract
{
    Q_OBJECT
public:
    explicit RMODB(QObject *parent = nullptr);

    // The database's place in the report's database list.
    int reportRow() const override;

protected:
    bool takes(QObject *object) const override;
    QString unboundText() const override { return QStringLiteral("Bad database object!"); }
};
