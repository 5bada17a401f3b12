#include "app/visinfoboard.h"

#include "core/filetext.h"
#include "core/wemeventloop.h"

#include <QFontMetrics>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

constexpr int boardWidth = 350;
constexpr int boardHeight = 150;
// What a board with a long text may grow to: it stays on the smallest station screen,
// 1280 x 1024, with room around it.
constexpr int largestBoardWidth = 1200;
constexpr int largestBoardHeight = 900;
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
    m_rowHeight = m_title->sizeHint().height() + 6;
    m_title->setFixedHeight(m_rowHeight);

    m_text = boardLabel(this, 12);
    m_text->setWordWrap(true);
    m_text->setFixedHeight(m_rowHeight);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_title);
    layout->addWidget(m_text);

    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    setFixedSize(boardWidth, boardHeight);
    placeOverParent();
}

void VisInfoBoard::placeOverParent()
{
    // A child's position is in its parent's own coordinates, so the middle is taken from
    // the parent's rectangle, not from its frame geometry (which for a window is on the
    // screen and would move the board off the middle).
    if (!parentWidget())
        return;
    const QRect area = parentWidget()->rect();
    move(area.left() + area.width() / 2 - (width() - 1) / 2, area.top() + area.height() / 2 - (height() - 1) / 2);
}

void VisInfoBoard::fitText()
{
    // The board's own size holds a line or two. A longer text (a database that does not
    // answer, naming its server) widens the board to its longest word and lengthens the
    // text's row to its lines, as far as the screen allows.
    const QString text = m_text->text();
    const QFontMetrics metrics(m_text->font());
    int longestWord = 0;
    for (const QString &word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        longestWord = qMax(longestWord, metrics.horizontalAdvance(word));
    const int frame = 2 * frameWidth();
    const int width = qBound(boardWidth, longestWord + frame, largestBoardWidth);
    const QRect lines = metrics.boundingRect(QRect(0, 0, width - frame, largestBoardHeight),
                                             Qt::TextWordWrap | int(m_text->alignment()), text);
    const int textRow = qMin(qMax(m_rowHeight, lines.height()), largestBoardHeight - frame - m_rowHeight);
    m_text->setFixedHeight(textRow);
    setFixedSize(width, qMax(boardHeight, frame + m_rowHeight + textRow));
    placeOverParent();
}

void VisInfoBoard::showInfo(const QString &title, const QString &text, const QColor &textColor,
                            const QColor &backgroundColor)
{
    m_title->setText(filetext::caption(title));
    m_text->setText(filetext::caption(text));
    // Shown as a window of its own (no project window to lie over), it is named as it
    // reads, not after the program.
    setWindowTitle(title.trimmed().isEmpty() ? QStringLiteral("Сообщение") : filetext::cut(title));
    fitText();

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
