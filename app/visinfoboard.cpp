#include "app/visinfoboard.h"

#include "core/wemeventloop.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int boardWidth = 350;
constexpr int boardHeight = 150;
constexpr int pauseStepMs = 100;

QLabel *boardLabel(QWidget *parent, int pointSize)
{
    auto *label = new QLabel(parent);
    // Titles and texts carry user names and error texts from the stores.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    QFont font = label->font();
    font.setFamily(QStringLiteral("Courier"));
    font.setPointSize(pointSize);
    font.setWeight(75);
    label->setFont(font);
    return label;
}

} // namespace

VisInfoBoard::VisInfoBoard(QWidget *parent)
    : QFrame(parent)
{
    m_title = boardLabel(this, 16);
    const int rowHeight = m_title->sizeHint().height() + 6;
    m_title->setFixedHeight(rowHeight);

    m_text = boardLabel(this, 12);
    m_text->setWordWrap(true);
    m_text->setFixedHeight(rowHeight);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_title);
    layout->addWidget(m_text);

    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    setFixedSize(boardWidth, boardHeight);

    // Centred over the parent. A child's position is in its parent's own coordinates,
    // so the middle is taken from the parent's rectangle, not from its frame geometry
    // (which for a window is on the screen and would move the board off the middle).
    if (parent) {
        const QRect area = parent->rect();
        move(area.left() + area.width() / 2 - (width() - 1) / 2,
             area.top() + area.height() / 2 - (height() - 1) / 2);
    }
}

void VisInfoBoard::showInfo(const QString &title, const QString &text, const QColor &textColor,
                            const QColor &backgroundColor)
{
    m_title->setText(title);
    m_text->setText(text);

    QPalette board = palette();
    board.setColor(QPalette::Window, backgroundColor);
    setPalette(board);

    QPalette labels = m_title->palette();
    labels.setColor(QPalette::WindowText, textColor);
    m_title->setPalette(labels);
    m_text->setPalette(labels);
}

void VisInfoBoard::pause(int ms)
{
    // What the board has always been shown for: passes of 100 ms, the time's end noticed
    // only at the start of a pass, which still runs whole. So the wait ends with the pass
    // that begins once the time is up. The wait owes nothing to the board: the events
    // processed in it may delete the board (its window closed), and it still ends cleanly.
    const int passes = (qMax(ms, 0) + pauseStepMs - 1) / pauseStepMs + 1;
    WemEventLoop().pauseMs(passes * pauseStepMs, pauseStepMs);
}
