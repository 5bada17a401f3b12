#pragma once

#include "reports/designer/rmogroupabstract.h"

// "Параметры": the report's parameters. Its nodes may also move in from elsewhere, and
// its child list changes without a signal.
class RMOParameterGroup : public RMOGroupAbstract
{
    Q_OBJECT
public:
    explicit RMOParameterGroup(QObject *parent = nullptr);

    QStringList childClassNames() const override;
    QString displayText() const override { return QStringLiteral("Параметры"); }
    ReportModelObject *moveChild(int row, ReportModelObject *node) override;
    bool removeChild(ReportModelObject *node) override;

protected:
    QList<QObject *> collection() const override;
    bool takeOut(QObject *object) override;
    ReportModelObject *makeNode(QObject *object) override;
};
