#pragma once

#include "reports/designer/rmoband.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

class QPainter;
class ReportDrawBox;
class ReportEditorWidgetMemo;
class RpPage;

// The page canvas's drawing of one band: its dashed frame, its caption above it, and its
// memos and shapes. It follows the rows of its node and remembers where it was drawn.
class ReportEditorWidgetBand : public QObject
{
    Q_OBJECT
public:
    explicit ReportEditorWidgetBand(QObject *parent = nullptr);
    ~ReportEditorWidgetBand() override;

    void setModelObject(RMOBand *band);
    // Height in report units; 0 without a band.
    double bandHeight() const;
    void paint(QPainter *painter, ReportDrawBox *drawBox, RpPage *page, int x, int y);

    RMOBand *modelObject() const { return m_band; }
    QRect rect() const { return m_rect; }
    const QList<ReportEditorWidgetMemo *> &memos() const { return m_memos; }

public slots:
    void rebuildMemos();
    void refreshMemos();

signals:
    void needRepaint();

private:
    QPointer<RMOBand> m_band;
    QList<ReportEditorWidgetMemo *> m_memos;
    QRect m_rect;
};
