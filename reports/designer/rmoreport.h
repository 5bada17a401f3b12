#pragma once

#include "reports/designer/reportmodelobject.h"

class Report;
class RMOPage;

// The root node: the report, with always four rows: "Параметры", "Базы данных",
// "Данные" and the page.
class RMOReport : public ReportModelObject
{
    Q_OBJECT
public:
    explicit RMOReport(QObject *parent = nullptr);

    QObject *reportObject() const override;
    void setReportObject(QObject *object) override;
    bool isConsistent() const override;
    QString displayText() const override;

    Report *report() const { return m_report; }
    RMOPage *pageNode() const { return m_pageNode; }

private:
    Report *m_report = nullptr;
    RMOPage *m_pageNode = nullptr;
};
