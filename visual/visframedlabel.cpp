/*
 * Adds bounded plain text, palette colours and a release signal to QLabel. Text passes through the
 * caption object, which keeps it whole and returns the part for QLabel to lay out. The colours
 * have no fields of their own: setters and getters work on the palette directly.
 */
#include "visual/visframedlabel.h"

#include <QFont>
#include <QMouseEvent>
#include <QPalette>

namespace {
void setVisFramedLabelBrush(QLabel *label, QPalette::ColorRole role, const QColor &color)
{
    // This is a copy, so the change takes effect only with setPalette(); the other roles keep
    // their brushes.
    QPalette palette = label->palette();
    palette.setBrush(QPalette::All, role, QBrush(color, Qt::SolidPattern));
    label->setPalette(palette);
}
} // namespace

VisFramedLabel::VisFramedLabel(QWidget *parent)
    : QLabel(parent)
{
    // Plant and project texts are never markup.
    setTextFormat(Qt::PlainText);
}

void VisFramedLabel::setText(const QString &text)
{
    QLabel::setText(m_caption.set(text));
}

QColor VisFramedLabel::textColor() const
{
    return palette().color(QPalette::WindowText);
}

void VisFramedLabel::setTextColor(const QColor &color)
{
    setVisFramedLabelBrush(this, QPalette::WindowText, color);
}

QColor VisFramedLabel::backgroundColor() const
{
    return palette().color(QPalette::Window);
}

void VisFramedLabel::setBackgroundColor(const QColor &color)
{
    setVisFramedLabelBrush(this, QPalette::Window, color);
}

void VisFramedLabel::setValueIndicatorLook()
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Without auto-fill the widget would not paint its window brush, and the background colour set
    // below would not show.
    setAutoFillBackground(true);
    setTextColor(QColor(255, 255, 255));
    setBackgroundColor(QColor(0, 128, 128));
    QFont verdana = font();
    verdana.setFamily(QStringLiteral("Verdana"));
    verdana.setPointSize(8);
    setFont(verdana);
    setText(QStringLiteral("0.0"));
    resize(52, 20);
}

void VisFramedLabel::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    emit mouseRelease();
}
