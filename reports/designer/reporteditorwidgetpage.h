#pragma once

#include "reports/designer/rmopage.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class RMOBandAbstract;
class ReportDrawBox;
class ReportEditorWidgetBand;

// The page canvas of the report visual editor: the page at its size in pixels, its
// margin frame, and its bands stacked from the top margin one report unit apart, each
// with its caption, memos and shapes (a data band between its data headers and
// footers). It follows the rows of the page node and of every band node.
class ReportEditorWidgetPage : public QWidget
{
    Q_OBJECT
public:
    explicit ReportEditorWidgetPage(QWidget *parent = nullptr);
    ~ReportEditorWidgetPage() override;

    void setPage(RMOPage *page, ReportDrawBox *drawBox);
    RMOPage *pageObject() const { return m_page; }
    // In drawing order.
    const QList<ReportEditorWidgetBand *> &bands() const { return m_bands; }

public slots:
    void rebuildBands();
    // Takes the page's size and every object's text and colours again, and repaints.
    void refreshPage();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void addBand(RMOBandAbstract *band);
    void clearBands();

    QPointer<RMOPage> m_page;
    ReportDrawBox *m_drawBox = nullptr;
    QList<ReportEditorWidgetBand *> m_bands;
};
