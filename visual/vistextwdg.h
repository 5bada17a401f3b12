#pragma once

#include <QPlainTextEdit>

// The notepad of the text viewer: a sunken box, read-only until the viewer loads its
// file. A released mouse button is reported to the visual.
class VisTextWdg : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit VisTextWdg(QWidget *parent = nullptr);

signals:
    void mouseRelease();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
