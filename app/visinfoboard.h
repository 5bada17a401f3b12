#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

class QLabel;

// A framed board with a large title and a text, centred over its parent window, on
// which a long step (the login) shows its progress and its result for a few seconds.
class VisInfoBoard : public QFrame
{
    Q_OBJECT
public:
    explicit VisInfoBoard(QWidget *parent);

    // The board grows, over the same middle, where the text needs more room than it has,
    // so that it shows whole.
    void showInfo(const QString &title, const QString &text, const QColor &textColor,
                  const QColor &backgroundColor);
    // Waits with the event loop turning, so the board is painted and the plant refresh
    // goes on, for as long as the board has always stood: passes of 100 ms of clock
    // time until one begins at or after ms (so 0 ms waits 100 ms, 10 ms 200 ms, 3000 ms
    // 3100 ms). The operator's input waits until after (WemEventLoop): the board stands
    // in the middle of a login, which a second click must not enter. The GUI thread does
    // not sleep.
    void pause(int ms);

    QLabel *titleLabel() const { return m_title; }
    QLabel *textLabel() const { return m_text; }

private:
    void placeOverParent();
    void fitText();

    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
    // The height of the title's row, and of the text's as long as the text fits it.
    int m_rowHeight = 0;
};
