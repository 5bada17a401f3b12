/*
 * Builds the common frame of the list editors and handles deleting, moving and closing, while
 * subclasses own the list and supply its texts and its changes. The flow is one way: a slot
 * changes the list through a virtual method, then fillTable() writes the whole table again from
 * it. The constructor leaves the table without rows, because the subclass part with the list does
 * not exist yet; the subclass calls fillTable() once its list is set.
 */
#include "propedit/extlistdialog.h"
#include "core/filetext.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QSpacerItem>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

ExtListDialog::ExtListDialog(QWidget *parent, const QString &title, const QStringList &headings,
                             const QVector<int> &widths, bool withCopy)
    : QDialog(parent)
    , m_table(new QTableWidget(this))
{
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setAutoFillBackground(true);
    m_table->setColumnCount(headings.size());
    m_table->setHorizontalHeaderLabels(headings);
    m_table->verticalHeader()->hide();
    QHeaderView *header = m_table->horizontalHeader();
    const QFontMetrics metrics(header->font());
    const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // Both bounds are needed: surplus widths are ignored, and columns without a width keep the
    // header's default sizing.
    for (int column = 0; column < widths.size() && column < headings.size(); ++column) {
        if (widths.at(column) <= 0) {
            header->setSectionResizeMode(column, QHeaderView::Stretch);
            continue;
        }
        header->setSectionResizeMode(column, QHeaderView::Fixed);
        // For a width of 200, a heading 230 pixels wide and margins of 8 in total, the column
        // becomes 238.
        header->resizeSection(column, qMax(widths.at(column),
                                           metrics.horizontalAdvance(headings.at(column)) + margins));
    }
    // The lambda calls the virtual prmEdit(), so a double click reaches the subclass's editor.
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this] { prmEdit(); });

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(5, 5, 5, 5);
    buttons->setSpacing(5);
    auto add = [this, buttons](const QString &text, void (ExtListDialog::*slot)()) {
        auto *button = new QPushButton(text, this);
        // Buttons in a QDialog are auto-default otherwise, and Enter would then press one of them.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button);
    };
    add(QStringLiteral("Добавить"), &ExtListDialog::prmAdd);
    if (withCopy)
        add(QStringLiteral("Копировать"), &ExtListDialog::prmCopy);
    add(QStringLiteral("Удалить"), &ExtListDialog::prmDelete);
    buttons->addSpacerItem(new QSpacerItem(10, 10));
    add(QStringLiteral("Вверх"), &ExtListDialog::prmUp);
    add(QStringLiteral("Вниз"), &ExtListDialog::prmDown);
    buttons->addStretch();
    add(QStringLiteral("OK"), &ExtListDialog::btnOkClicked);
    add(QStringLiteral("Отмена"), &ExtListDialog::btnCancelClicked);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_table);
    layout->addLayout(buttons);

    setWindowTitle(filetext::cut(title));
    setMinimumSize(600, 100);
    resize(700, 150);
}

// Does nothing by default; a subclass that passes withCopy overrides it.
void ExtListDialog::prmCopy()
{
}

void ExtListDialog::prmDelete()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // The list changes first, since fillTable() takes the row count and texts from it.
    removeItem(row);
    fillTable();
}

void ExtListDialog::prmUp()
{
    moveCurrent(-1);
}

void ExtListDialog::prmDown()
{
    moveCurrent(1);
}

// Swaps the current entry with its neighbour, -1 for up and 1 for down. With three rows and row 2
// current, a step of 1 gives 3, which equals itemCount(), so nothing moves.
void ExtListDialog::moveCurrent(int step)
{
    const int row = currentRow();
    const int other = row + step;
    if (row < 0 || other < 0 || other >= itemCount())
        return;
    swapItems(row, other);
    fillTable();
    // The refill changes texts only, so the selection must follow the moved entry by hand;
    // repeated presses then keep moving the same one.
    m_table->setCurrentCell(other, 0);
}

void ExtListDialog::btnOkClicked()
{
    accept();
}

void ExtListDialog::btnCancelClicked()
{
    reject();
}

void ExtListDialog::fillTable()
{
    const int rows = itemCount();
    // Shrinking deletes the surplus cells; rows added by growing have no cells yet.
    m_table->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < m_table->columnCount(); ++column) {
            QTableWidgetItem *cell = m_table->item(row, column);
            // Existing cells are reused and get a new text; the table owns those created here.
            if (!cell) {
                cell = new QTableWidgetItem;
                m_table->setItem(row, column, cell);
            }
            // The list's texts come from the project file: shown within the display bound.
            cell->setText(filetext::caption(cellText(row, column)));
        }
    }
}

int ExtListDialog::currentRow() const
{
    const int row = m_table->currentRow();
    // The table may still show more rows than the list has, so the row is checked against the list
    // before it is used as an index.
    return row >= 0 && row < itemCount() ? row : -1;
}
