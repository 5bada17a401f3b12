#pragma once

#include "reports/designer/reportmodelobject.h"

class RpPage;

// The node of the page: one row per band in the page's order (page header, data bands,
// page footer). It announces changes of its rows with a signal of its own, which the
// page canvas follows.
class RMOPage : public ReportModelObject
{
    Q_OBJECT
public:
    explicit RMOPage(QObject *parent = nullptr);

    QObject *reportObject() const override;
    void setReportObject(QObject *object) override;
    QStringList childClassNames() const override;
    // The page itself refuses what it does not hold (a second page header).
    ReportModelObject *createChild(const QString &className) override;
    ReportModelObject *insertChild(int row, ReportModelObject *node) override;
    ReportModelObject *moveChild(int row, ReportModelObject *node) override;
    bool removeChild(ReportModelObject *node) override;
    bool isConsistent() const override;
    QString displayText() const override;
    // Data bands move among themselves; the page header and footer keep their places.
    int moveReportChild(QObject *object, int delta) override;
    ReportModelObject *createChildNode(QObject *object) override;
    bool deleteReportChild(QObject *object) override;

    RpPage *page() const { return m_page; }

signals:
    void childListChanged();

protected:
    void announceChildList() override;

private:
    QList<QObject *> bands() const;

    RpPage *m_page = nullptr;
};
