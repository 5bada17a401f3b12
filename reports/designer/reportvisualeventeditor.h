#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

class QRubberBand;
class ReportEditorWidgetPage;
class ReportModelObject;
class ReportTreeSelectionModel;

// The mouse on the page canvas: a click makes the object under the pointer the tree's
// current and only selected row, Ctrl+click toggles it in the selection, and Shift+click
// starts a rubber band whose release selects the memos and bands wholly inside it.
class ReportVisualEventEditor : public QObject
{
    Q_OBJECT
public:
    enum Mode { Normal = 0, RubberBand = 1 };

    explicit ReportVisualEventEditor(QObject *parent = nullptr);

    void attach(ReportEditorWidgetPage *canvas, ReportTreeSelectionModel *selectionModel);
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool eventDef(QObject *watched, QEvent *event);
    bool rubberBandEvent(QObject *watched, QEvent *event);
    // The first memo, else band, at the point (or wholly inside the rectangle), each
    // band after its memos, in drawing order; the page node when nothing matches.
    ReportModelObject *bandPosCheck(const QPoint *point, const QRect *rect) const;
    // Every memo and band wholly inside the rectangle, in drawing order.
    QList<ReportModelObject *> objectsWithin(const QRect &rect) const;

    int mode() const { return m_mode; }
    QRubberBand *rubberBand() const;

private:
    QPoint m_start;
    // What the band of this Shift+click covers: null until the pointer is dragged.
    QRect m_area;
    QPointer<QRubberBand> m_rubberBand;
    QPointer<ReportEditorWidgetPage> m_canvas;
    QPointer<ReportTreeSelectionModel> m_selectionModel;
    int m_mode = Normal;
};
