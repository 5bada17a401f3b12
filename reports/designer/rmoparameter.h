#pragma once

#include "reports/designer/rmoleafabstract.h"

// The node of one report parameter (of any kind).
class RMOParameter : public RMOLeafAbstract
{
    Q_OBJECT
public:
    explicit RMOParameter(QObject *parent = nullptr);

protected:
    bool takes(QObject *object) const override;
    QString unboundText() const override { return QStringLiteral("Bad parameter object!"); }
};
