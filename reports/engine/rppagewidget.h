#pragma once

#include <QPointer>
#include <QWidget>

#include "reports/engine/rppagefix.h"

class ReportDrawBox;

// Shows one generated page at its size in pixels on white. Neither the page nor the draw
// box is owned.
class RpPageWidget : public QWidget
{
    Q_OBJECT
public:
    explicit RpPageWidget(QWidget *parent = nullptr);

    // With a page the widget takes the page's size.
    void setPage(RpPageFix *page, ReportDrawBox *drawBox);
    RpPageFix *page() const { return m_page; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The report drops its pages at the next run; a widget left over then paints nothing.
    QPointer<RpPageFix> m_page;
    ReportDrawBox *m_drawBox = nullptr;
};
