#pragma once

#include "reports/designer/reportmodelobject.h"

// A node without children that holds its report object by a plain pointer: a parameter,
// a database or a data set. The concrete node says which objects it takes and what it
// shows when it has none.
class RMOLeafAbstract : public ReportModelObject
{
    Q_OBJECT
public:
    explicit RMOLeafAbstract(QObject *parent = nullptr);

    QObject *reportObject() const override { return m_object; }
    void setReportObject(QObject *object) override;
    bool isConsistent() const override { return m_object; }
    QString displayText() const override;

protected:
    virtual bool takes(QObject *object) const = 0;
    virtual QString unboundText() const = 0;

private:
    QObject *m_object = nullptr;
};
