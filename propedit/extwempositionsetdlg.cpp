/*
 * Edits a list of integer points in a two-column table. m_positions holds the truth and the table
 * is only its picture: adding, deleting and typing change the list, and fillTable then writes it
 * back into the cells. Since writing a cell raises the same cellChanged signal as typing does,
 * m_filling tells dataChanged which of the two it sees. The buttons OK and cancel only set the
 * dialog's result, so a caller has to check it before taking the positions.
 */
#include "propedit/extwempositionsetdlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

ExtWemPositionSetDlg::ExtWemPositionSetDlg(QWidget *parent)
    : QDialog(parent)
    , m_table(new QTableWidget(this))
{
    m_table->setEditTriggers(QAbstractItemView::AnyKeyPressed);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_table->setAutoFillBackground(true);
    m_table->setColumnCount(2);
    m_table->setHorizontalHeaderLabels({QStringLiteral("X"), QStringLiteral("Y")});
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    connect(m_table, &QTableWidget::cellChanged, this, &ExtWemPositionSetDlg::dataChanged);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(5, 5, 5, 5);
    buttons->setSpacing(5);
    auto *add = new QPushButton(QStringLiteral("+"), this);
    auto *remove = new QPushButton(QStringLiteral("-"), this);
    add->setFixedWidth(30);
    remove->setFixedWidth(30);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    // Push buttons in a QDialog are auto-default, so Enter could click one of them. With that off,
    // an Enter meant for a cell neither adds a point nor closes the dialog.
    for (QPushButton *button : {add, remove, ok, cancel})
        button->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &ExtWemPositionSetDlg::prmAdd);
    connect(remove, &QPushButton::clicked, this, &ExtWemPositionSetDlg::prmDelete);
    connect(ok, &QPushButton::clicked, this, &ExtWemPositionSetDlg::btnOkClicked);
    connect(cancel, &QPushButton::clicked, this, &ExtWemPositionSetDlg::btnCancelClicked);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_table);
    layout->addLayout(buttons);

    setWindowTitle(QStringLiteral("Редактор позиций"));
    setMinimumSize(250, 100);
    resize(250, 400);
}

void ExtWemPositionSetDlg::setPositions(const WemPositionSet &positions)
{
    m_positions = positions;
    fillTable();
}

void ExtWemPositionSetDlg::prmAdd()
{
    m_positions.append(QPoint(0, 0));
    fillTable();
}

void ExtWemPositionSetDlg::prmDelete()
{
    // The selected row goes, not the first point equal to it: the positions after it
    // keep their order and move up by one.
    const int row = m_table->currentRow();
    // currentRow is -1 when the table has no current cell, as in an empty list.
    if (row < 0 || row >= m_positions.size() || !m_table->currentItem())
        return;
    m_positions.removeAt(row);
    fillTable();
}

void ExtWemPositionSetDlg::btnOkClicked()
{
    accept();
}

void ExtWemPositionSetDlg::btnCancelClicked()
{
    reject();
}

void ExtWemPositionSetDlg::dataChanged(int row, int column)
{
    Q_UNUSED(column)
    if (m_filling)
        return;
    // While a new row is being built, its Y cell does not exist yet; a point is read only from a
    // complete pair.
    const QTableWidgetItem *xCell = m_table->item(row, 0);
    const QTableWidgetItem *yCell = m_table->item(row, 1);
    if (!xCell || !yCell)
        return;
    bool xRead = false;
    bool yRead = false;
    const int x = xCell->text().toInt(&xRead, 10);
    // Both cells must parse before the point is stored. With (3, 7) in the row, typing "12" into X
    // stores (12, 7), while "abc" stores nothing.
    const int y = xRead ? yCell->text().toInt(&yRead, 10) : 0;
    if (xRead && yRead && row < m_positions.size())
        m_positions[row] = QPoint(x, y);
    // Refilled in both cases: a refused text gives way to the stored number, and an accepted one
    // takes its plain form, "007" becoming "7".
    fillTable();
}

void ExtWemPositionSetDlg::fillTable()
{
    // Without the flag, half-written rows would be read as edits. After the first of (1, 2), (3,
    // 4) is deleted, row 0 still shows 1 and 2; writing the 3 would make dataChanged store (3, 2).
    m_filling = true;
    m_table->setRowCount(m_positions.size());
    for (int row = 0; row < m_positions.size(); ++row) {
        // The qualified call reads through the QList base, whatever at() the set itself may have.
        const QPoint point = m_positions.QList<QPoint>::at(row);
        const int values[] = {point.x(), point.y()};
        for (int column = 0; column < 2; ++column) {
            // Cells left from the last fill are reused and only get new text; items are created
            // just for rows that have none.
            QTableWidgetItem *cell = m_table->item(row, column);
            if (!cell) {
                cell = new QTableWidgetItem;
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                m_table->setItem(row, column, cell);
            }
            cell->setText(QString::number(values[column]));
        }
        auto *number = m_table->verticalHeaderItem(row);
        if (!number) {
            number = new QTableWidgetItem;
            m_table->setVerticalHeaderItem(row, number);
        }
        // Set explicitly because Qt's own row headers count from 1, and positions count from 0.
        number->setText(QString::number(row));
    }
    m_filling = false;
}
