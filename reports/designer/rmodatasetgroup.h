/*
 * Declares a group node that supplies just the data-set specifics, namely class names, caption,
 * list, removal and node type, to the shared RMOGroupAbstract.
 */
#pragma once

#include "reports/designer/rmogroupabstract.h"

// "Данные": the report's data sets.
class RMODataSetGroup : public RMOGroupAbstract
{
    Q_OBJECT
public:
    explicit RMODataSetGroup(QObject *parent = nullptr);

    QStringList childClassNames() const override;
    QString displayText() const override { return QStringLiteral("Данные"); }

protected:
    QList<QObject *> collection() const override;
    bool takeOut(QObject *object) override;
    ReportModelObject *makeNode(QObject *object) override;
};
