/*
 * Declares a group node that supplies just the database specifics, namely class name, caption,
 * list, removal and node type, to the shared RMOGroupAbstract.
 */
#pragma once

#include "reports/designer/rmogroupabstract.h"

// "Базы данных": the report's databases.
class RMODbGroup : public RMOGroupAbstract
{
    Q_OBJECT
public:
    explicit RMODbGroup(QObject *parent = nullptr);

    QStringList childClassNames() const override;
    QString displayText() const override { return QStringLiteral("Базы данных"); }

protected:
    QList<QObject *> collection() const override;
    bool takeOut(QObject *object) override;
    ReportModelObject *makeNode(QObject *object) override;
};
