#pragma once

#include "reports/designer/reportmodelobject.h"

class RpBand;

// What the band nodes share: memos and shapes are added, moved in and out and reordered
// in the band, and the node's child list announces every change (childListChanged).
class RMOBandAbstract : public ReportModelObject
{
    Q_OBJECT
public:
    // 0 a page header or footer, 1 a data header, 2 a data footer.
    enum Kind { Ordinary = 0, DataHeader = 1, DataFooter = 2 };

    explicit RMOBandAbstract(QObject *parent = nullptr);

    QObject *reportObject() const override;
    bool canAcceptChild(ReportModelObject *child) const override;
    ReportModelObject *createChild(const QString &className) override;
    ReportModelObject *insertChild(int row, ReportModelObject *node) override;
    ReportModelObject *moveChild(int row, ReportModelObject *node) override;
    QString displayText() const override;
    int addReportChild(int row, QObject *object) override;
    QObject *takeReportChild(QObject *object) override;
    int moveReportChild(QObject *object, int delta) override;
    ReportModelObject *createChildNode(QObject *object) override;
    bool deleteReportChild(QObject *object) override;

    virtual RpBand *band() const = 0;
    // The n-th data header (footer) among the child rows; null here.
    virtual RMOBandAbstract *dataHeaderChild(int n) const;
    virtual RMOBandAbstract *dataFooterChild(int n) const;

    int kind() const { return m_kind; }
    // The band's memos and shapes in order; empty without a band.
    static QList<QObject *> graphicObjectsOf(RpBand *band);
    void setKind(int kind) { m_kind = kind; }

private:
    int m_kind = Ordinary;
};
