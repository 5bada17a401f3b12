#pragma once

#include "reports/designer/reportmodelobject.h"

class Report;

// A node that lists one collection of the report: its parameters, databases or data
// sets. It shows a fixed title and no report object of its own (so it can be neither
// moved nor deleted), and adds, moves and deletes the collection's objects.
class RMOGroupAbstract : public ReportModelObject
{
    Q_OBJECT
public:
    explicit RMOGroupAbstract(QObject *parent = nullptr);

    QObject *reportObject() const override { return nullptr; }
    void setReportObject(QObject *object) override;
    ReportModelObject *createChild(const QString &className) override;
    ReportModelObject *insertChild(int row, ReportModelObject *node) override;
    ReportModelObject *moveChild(int row, ReportModelObject *node) override;
    bool isConsistent() const override;
    int moveReportChild(QObject *object, int delta) override;
    ReportModelObject *createChildNode(QObject *object) override;
    bool deleteReportChild(QObject *object) override;

    Report *report() const { return m_report; }

protected:
    // The collection in the report's order; empty while unbound.
    virtual QList<QObject *> collection() const = 0;
    // Takes the object out of the collection without deleting it.
    virtual bool takeOut(QObject *object) = 0;
    // An unbound node for the object, or null when it is not of the collection.
    virtual ReportModelObject *makeNode(QObject *object) = 0;

private:
    Report *m_report = nullptr;
};
