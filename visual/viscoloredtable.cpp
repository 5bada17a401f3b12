#include "visual/viscoloredtable.h"

#include "core/filetext.h"
#include "core/processcontroller.h"
#include "equipment/eqvarset.h"
#include "visual/viscontainer.h"

#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QTableWidgetItem>

namespace {

// The most rows and columns the design counts make: each cell is an item, and a
// mistyped count of billions ended the program.
constexpr int maxDesignCount = 1000;

int designCount(int count)
{
    return qBound(0, count, maxDesignCount);
}

// A side of the table: count cells of that extent and the margin, within what a widget
// can be (cells of the int maximum overflowed the product).
int tableExtent(int count, int cell, int margin)
{
    return int(qBound<qint64>(0, qint64(count) * qMax(0, cell) + margin, QWIDGETSIZE_MAX));
}

} // namespace

VisColoredTable::VisColoredTable(QObject *parent)
    : VisBase(parent)
    , m_outer(new QLabel)
    , m_table(new QTableWidget)
{
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->setStyleSheet(QStringLiteral("QTableWidget {background-color: transparent;}"
                                          "QTableCornerButton::section {background-color: transparent;}"));
    m_table->setFrameStyle(0);
    m_table->setShowGrid(false);
    // The configured row height and column width hold even below the style's smallest
    // section.
    m_table->horizontalHeader()->setMinimumSectionSize(1);
    m_table->verticalHeader()->setMinimumSectionSize(1);
    // The frame around the table is what the sizes below leave: 9 pixels across (4 and 5)
    // and 8 down, so the layout keeps the table at the size it is given.
    auto *layout = new QHBoxLayout(m_outer);
    layout->setContentsMargins(4, 4, 5, 4);
    layout->addWidget(m_table);
    m_table->setRowCount(designCount(m_rowcount));
    m_table->setColumnCount(designCount(m_colcount));
    // The table goes with its outer label.
    setOwnedWidget(m_outer);
}

VisColoredTable::~VisColoredTable() = default;

QPoint VisColoredTable::pos() const
{
    return m_outer ? m_outer->pos() : QPoint();
}

QSize VisColoredTable::size() const
{
    return m_outer ? m_outer->size() : QSize();
}

void VisColoredTable::setPos(QPoint pos)
{
    if (m_outer)
        m_outer->move(pos);
}

void VisColoredTable::setSize(QSize size)
{
    if (m_outer)
        m_outer->resize(size);
}

void VisColoredTable::setRowcount(int count)
{
    m_rowcount = count;
    if (m_table)
        m_table->setRowCount(designCount(count));
    applyDesignSize();
}

void VisColoredTable::setColcount(int count)
{
    m_colcount = count;
    if (m_table)
        m_table->setColumnCount(designCount(count));
    applyDesignSize();
}

void VisColoredTable::applyDesignSize()
{
    if (!m_table || !m_outer)
        return;
    const int columns = m_table->columnCount();
    const int rows = m_table->rowCount();
    m_table->resize(tableExtent(columns, m_colwidth, 1), tableExtent(rows, m_rowheight, 2));
    m_outer->resize(tableExtent(columns, m_colwidth, 10), tableExtent(rows, m_rowheight, 10));
}

QMap<int, VisColoredTable::ColorEntry> VisColoredTable::parseColorMap(const QStringList &lines)
{
    QMap<int, ColorEntry> map;
    if (lines.isEmpty()) {
        map.insert(0, {QColor(Qt::lightGray), QStringLiteral("none")});
        return map;
    }
    for (const QString &line : lines) {
        const QStringList fields = line.split(QLatin1Char(';'), Qt::KeepEmptyParts);
        bool ok = false;
        int key = fields.first().trimmed().toInt(&ok, 10);
        if (!ok)
            key = 0;
        QColor color;
        color.setNamedColor(fields.last().trimmed());
        const QString text = fields.size() == 3 ? fields.at(1) : QStringLiteral("none");
        map.insert(key, {color, text});
    }
    return map;
}

VisColoredTable::ColorEntry VisColoredTable::entryFor(const QMap<int, ColorEntry> &map, int value)
{
    if (map.isEmpty())
        return {};
    auto last = std::prev(map.constEnd());
    if (value >= last.key())
        return last.value();
    return map.lowerBound(value).value();
}

int VisColoredTable::largestSet() const
{
    int largest = 0;
    for (const QPointer<EqVarSet> &set : m_sets) {
        if (set)
            largest = qMax(largest, set->varNames().size());
    }
    return largest;
}

void VisColoredTable::start(ProcessController *controller)
{
    if (controller)
        controller->registerRefresh(this);
    VisBase::start(controller);
    m_colors = parseColorMap(m_lstValColor);
    m_sets.clear();
    for (const WemLink &link : m_links)
        m_sets.append(qobject_cast<EqVarSet *>(link.object()));
    if (!m_table)
        return;
    m_table->clear();
    m_table->setColumnCount(m_links.size());
    m_table->setRowCount(largestSet());
    for (int c = 0; c < m_table->columnCount(); ++c) {
        for (int r = 0; r < m_table->rowCount(); ++r) {
            auto *item = new QTableWidgetItem;
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            m_table->setItem(r, c, item);
        }
    }
}

void VisColoredTable::refreshState()
{
    if (!m_table || !m_outer)
        return;
    const int rows = largestSet();
    int shownColumns = 0;
    for (int c = 0; c < m_sets.size() && c < m_table->columnCount(); ++c) {
        EqVarSet *set = m_sets.at(c);
        if (!set)
            continue;
        const int count = set->count();
        int blank = 0;
        if (m_prependRows) {
            blank = rows - count;
            for (int r = 0; r < blank; ++r) {
                if (QTableWidgetItem *item = m_table->item(r, c))
                    item->setBackground(QColor(Qt::transparent));
            }
        }
        for (int k = 0; k < count; ++k) {
            const int row = m_tagsInReverse ? m_table->rowCount() - 1 - k : blank + k;
            QTableWidgetItem *item = m_table->item(row, c);
            // A set that grew past the rows of the start: the rest of the grid waits for
            // the next start.
            if (!item)
                return;
            const int value = set->value(k);
            const ColorEntry entry = entryFor(m_colors, value);
            const QString text = entry.text.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0
                ? QString::number(double(value) / m_divisor, 'f', 1)
                : filetext::caption(entry.text);
            // Setting an unchanged value costs a model signal and a repaint per cell.
            if (item->textAlignment() != int(Qt::AlignCenter))
                item->setTextAlignment(Qt::AlignCenter);
            if (item->text() != text)
                item->setText(text);
            if (item->background().color() != entry.color || item->background().style() != Qt::SolidPattern)
                item->setBackground(QBrush(entry.color));
            if (m_table->rowHeight(row) != m_rowheight)
                m_table->setRowHeight(row, m_rowheight);
        }
        if (m_table->columnWidth(c) != m_colwidth)
            m_table->setColumnWidth(c, m_colwidth);
        ++shownColumns;
    }
    // Two pixels beside the columns of the sets shown.
    m_table->resize(tableExtent(shownColumns, m_colwidth, 2 + 1), tableExtent(m_table->rowCount(), m_rowheight, 2));
    m_outer->resize(tableExtent(shownColumns, m_colwidth, 2 + 10), tableExtent(m_table->rowCount(), m_rowheight, 10));
}

bool VisColoredTable::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisContainer *>(parent) != nullptr;
}

void VisColoredTable::copyContentTo(Component *target)
{
    auto *copy = qobject_cast<VisColoredTable *>(target);
    if (!copy)
        return;
    copy->setPos(pos());
    copy->setEqVarSets(m_links);
    copy->setDivisor(m_divisor);
    copy->setColwidth(m_colwidth);
    copy->setLstValColor(m_lstValColor);
    copy->setRowheight(m_rowheight);
}
