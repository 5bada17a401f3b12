#pragma once

#include "core/filetext.h"

#include <QLabel>

// A label that reports clicks and can be given a filled background: the title bars and
// clickable fields of the control panels. The titles are the names of the project's
// devices: the label keeps its text whole and lays out only the first
// filetext::maxCaption characters.
class QActiveLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    explicit QActiveLabel(QWidget *parent = nullptr);
    explicit QActiveLabel(const QString &text, QWidget *parent = nullptr);

    // The whole text, as it was set; QLabel::text() gives what is shown.
    QString text() const { return m_caption.whole(QLabel::text()); }

    // Every colour group, and the background is filled from now on.
    void setBackgroundColor(const QColor &color);

public slots:
    void setText(const QString &text);

signals:
    void MouseReleaseEvent();

protected:
    // Not handed on: the click is the label's.
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    filetext::ShownCaption m_caption;
};
