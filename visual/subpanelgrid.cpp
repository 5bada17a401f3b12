/*
 * Assembles device sub-panels out of boxes, captions, buttons and a title bar. A SubPanelGrid
 * creates its box and grid together, sets the column rules once for the chosen kind, and then only
 * places widgets in cells. The static helpers keep no state; panel() finally stacks a title and
 * finished boxes into one frame.
 */
#include "visual/subpanelgrid.h"

#include "equipment/qactivelabel.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

namespace {

constexpr int subPanelGapWidth = 10;
constexpr int subPanelValueWidth = 60;
constexpr int subPanelTitleHeight = 25;

// The style's default push button is at least 80 pixels wide, wider than a column of a
// sub-panel; this one asks only for its caption (in bold) and the style's margins.
class SubPanelButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

    QSize sizeHint() const override
    {
        const QSize styled = QPushButton::sizeHint();
        QStyleOptionButton option;
        // The option starts with the widget's current geometry, so its rectangle is replaced below
        // by the hinted size to measure the margins against that.
        initStyleOption(&option);
        // The margins are what the style keeps between the edge and the caption.
        option.rect = QRect(0, 0, styled.width(), styled.height());
        const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
        // For example, a hint of 80 with contents 74 wide gives margins of 6; a bold caption of 30
        // then needs 36, and the smaller of 80 and 36 is returned.
        const int margins = styled.width() - contents.width();
        QFont bold = font();
        bold.setWeight(QFont::Bold);
        // TextShowMnemonic leaves the ampersand of a shortcut out of the measured width.
        int needed = QFontMetrics(bold).size(Qt::TextShowMnemonic, text()).width();
        if (!icon().isNull())
            needed += iconSize().width() + 4;
        return QSize(qMin(styled.width(), needed + margins), styled.height());
    }
    // Layouts may shrink the button to this width, not merely to the style's wider one.
    QSize minimumSizeHint() const override { return sizeHint(); }
};

} // namespace

// The box must be initialised before the grid, which is installed on it, so m_box has to stay
// declared ahead of m_grid. No destructor deletes the box: it has no parent until a layout such as
// panel()'s takes it.
SubPanelGrid::SubPanelGrid(Kind kind)
    : m_box(sunkenBox())
    , m_grid(new QGridLayout(m_box))
{
    m_grid->setContentsMargins(5, 5, 5, 5);
    m_grid->setSpacing(3);
    if (kind == Pairs) {
        for (int column : {0, 1, 3, 4})
            m_grid->setColumnStretch(column, 1);
        m_grid->setColumnMinimumWidth(2, subPanelGapWidth);
        m_grid->setColumnStretch(2, 0);
    } else {
        // When 180 pixels are shared by stretch, captions get 120 and values 60; in less space the
        // values keep their minimum and the captions give way.
        m_grid->setColumnStretch(0, 2);
        m_grid->setColumnMinimumWidth(1, subPanelValueWidth);
        m_grid->setColumnStretch(1, 1);
    }
}

QLabel *SubPanelGrid::addCaption(const QString &text, int row, int column, int columnSpan)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    addWidget(label, row, column, columnSpan);
    return label;
}

void SubPanelGrid::addWidget(QWidget *widget, int row, int column, int columnSpan, int alignment)
{
    // An alignment of 0 lets the widget fill its cell; each widget takes exactly one row.
    m_grid->addWidget(widget, row, column, 1, columnSpan, Qt::Alignment(alignment));
}

QPushButton *SubPanelGrid::button(const QString &text)
{
    return new SubPanelButton(text);
}

QFrame *SubPanelGrid::sunkenBox()
{
    auto *frame = new QFrame;
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

QActiveLabel *SubPanelGrid::titleLabel(const QString &text)
{
    auto *title = new QActiveLabel(text);
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    title->setFrameShape(QFrame::Panel);
    title->setFrameShadow(QFrame::Raised);
    title->setMinimumHeight(subPanelTitleHeight);
    // The vertical Minimum policy lets the title grow but not shrink below its hint.
    title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    title->setBackgroundColor(Qt::cyan);
    QFont font = title->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Bold);
    title->setFont(font);
    return title;
}

QFrame *SubPanelGrid::panel(QWidget *title, const QList<QWidget *> &widgets, int margin)
{
    auto *panel = new QFrame;
    panel->setFrameShape(QFrame::NoFrame);
    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(margin, margin, margin, margin);
    for (QWidget *widget : widgets)
        inner->addWidget(widget);
    // Only the inner column has the margin, so the title bar reaches the panel's edges. This
    // layout also makes the panel the parent of the title and all the widgets.
    auto *outer = new QVBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(title);
    outer->addLayout(inner);
    return panel;
}
