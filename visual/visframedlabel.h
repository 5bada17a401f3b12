#pragma once

#include "core/filetext.h"

#include <QColor>
#include <QLabel>

// The framed text of the scheme labels and indicators. It reports every released mouse
// button (whichever) and keeps the event to itself; its two colours are the palette's
// window text and window, read from the current colour group and written into all
// groups as solid brushes.
//
// Its text comes from the project file and, through the scripts ("lbl.text"), from the
// plant: the label keeps it whole and lays out only its first filetext::maxCaption
// characters. The property below stands over QLabel's, so that a script's write goes
// through the bound too.
class VisFramedLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    explicit VisFramedLabel(QWidget *parent = nullptr);

    // The whole text, as it was set; QLabel::text() gives what is shown.
    QString text() const { return m_caption.whole(QLabel::text()); }

    QColor textColor() const;
    void setTextColor(const QColor &color);
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor &color);

    // The look of the value indicators: right-aligned white "0.0" in Verdana 8 on teal,
    // a sunken panel of 52 x 20.
    void setValueIndicatorLook();

public slots:
    void setText(const QString &text);

signals:
    void mouseRelease();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    filetext::ShownCaption m_caption;
};
