#pragma once

#include "reports/designer/rmomemo.h"

#include <QObject>
#include <QPointer>
#include <QRect>

class QPainter;
class ReportDrawBox;
class RpMemoFix;
class RpShapeFix;

// The page canvas's drawing of one memo or shape: the same fixed object that draws a
// generated page, fed with the template's raw text (expressions shown as typed) and
// colours. It remembers where it was last drawn.
class ReportEditorWidgetMemo : public QObject
{
    Q_OBJECT
public:
    explicit ReportEditorWidgetMemo(QObject *parent = nullptr);

    void setModelObject(RMOMemo *memo);
    // Takes the object's text and colours again.
    void refresh();
    // Draws the object at its place in the band whose top-left corner is (bandX, bandY),
    // clipped to its own rectangle; the painter is left as it was.
    void paint(QPainter *painter, ReportDrawBox *drawBox, int bandX, int bandY);

    RMOMemo *modelObject() const { return m_memo; }
    // The object that draws a memo; null for a shape.
    RpMemoFix *memoFix() const { return m_memoFix; }
    QRect rect() const { return m_rect; }

private:
    QPointer<RMOMemo> m_memo;
    RpMemoFix *m_memoFix = nullptr;
    RpShapeFix *m_shapeFix = nullptr;
    QRect m_rect;
};
