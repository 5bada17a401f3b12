/*
 * Edits an ordered list of message descriptions. m_list holds the data and the table is just a
 * view of it: row r shows entry r, and after a change the slots rebuild the table with
 * fillTable(). Adding and editing go through editEntry(), which runs the single-message dialog;
 * the other slots work on the list directly. Changes stay in this dialog's own copy, and closing
 * it reports accepted or rejected.
 */
#include "messages/extwemmessagedesrlistdlg.h"

#include "core/filetext.h"
#include "core/wemmodal.h"
#include "messages/extmessagedescrdlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

ExtWemMessageDesrListDlg::ExtWemMessageDesrListDlg(QWidget *parent)
    : QDialog(parent)
    , m_table(new QTableWidget(0, 4, this))
{
    // Cells cannot be edited in place, which leaves the double click free to open the entry's
    // editor.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Текст"), QStringLiteral("Имя тега"),
                                        QStringLiteral("Условие"), QStringLiteral("Значение")});
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->setColumnWidth(1, 200);
    m_table->setColumnWidth(2, 130);
    m_table->setColumnWidth(3, 130);
    m_table->verticalHeader()->hide();
    // The row and column of the signal are dropped. prmEdit() takes the current row, which the
    // click has already set.
    connect(m_table, &QTableWidget::cellDoubleClicked, this, &ExtWemMessageDesrListDlg::prmEdit);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(5, 5, 5, 5);
    buttons->setSpacing(5);
    // Buttons appear in the order of these calls, and each is tied to a slot without arguments.
    const auto addButton = [this, buttons](const QString &text, void (ExtWemMessageDesrListDlg::*slot)()) {
        auto *button = new QPushButton(text, this);
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button);
    };
    addButton(QStringLiteral("Добавить"), &ExtWemMessageDesrListDlg::prmAdd);
    addButton(QStringLiteral("Копировать"), &ExtWemMessageDesrListDlg::prmCopy);
    addButton(QStringLiteral("Удалить"), &ExtWemMessageDesrListDlg::prmDelete);
    buttons->addSpacing(10);
    addButton(QStringLiteral("Вверх"), &ExtWemMessageDesrListDlg::prmUp);
    addButton(QStringLiteral("Вниз"), &ExtWemMessageDesrListDlg::prmDown);
    buttons->addStretch();
    addButton(QStringLiteral("OK"), &ExtWemMessageDesrListDlg::btnOkClicked);
    addButton(QStringLiteral("Отмена"), &ExtWemMessageDesrListDlg::btnCancelClicked);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_table);
    layout->addLayout(buttons);

    setWindowTitle(QStringLiteral("Редактор сообщение"));
    setMinimumSize(600, 100);
    resize(700, 150);
}

void ExtWemMessageDesrListDlg::setList(const WemMessageDescriptionList &list)
{
    m_list = list;
    fillTable();
}

void ExtWemMessageDesrListDlg::fillTable()
{
    // Surplus rows are dropped here, and setItem() deletes the item it replaces, so a refill needs
    // no clearing first.
    m_table->setRowCount(m_list.size());
    for (int r = 0; r < m_list.size(); ++r) {
        const WemMessageDescription &msgd = m_list.at(r);
        // The rules come from the database: shown within the display bound.
        m_table->setItem(r, 0, new QTableWidgetItem(filetext::caption(msgd.text)));
        m_table->setItem(r, 1, new QTableWidgetItem(filetext::caption(msgd.tagName)));
        m_table->setItem(r, 2, new QTableWidgetItem(filetext::caption(msgd.ruleText())));
        m_table->setItem(r, 3, new QTableWidgetItem(QString::number(msgd.value)));
    }
}

// Gives the index of the current row in m_list, or -1 when no row is current or the row lies
// beyond the list. The slots rely on this check before they index the list.
int ExtWemMessageDesrListDlg::currentEntry() const
{
    const int r = m_table->currentRow();
    return r >= 0 && r < m_list.size() ? r : -1;
}

// Runs the editor on a copy and writes to *msgd only if it was accepted. On false the caller's
// entry is unchanged and nothing is stored.
bool ExtWemMessageDesrListDlg::editEntry(WemMessageDescription *msgd)
{
    ExtMessageDescrDlg editor;
    editor.setMessageDescription(*msgd);
    // The modal call runs its own event loop, in which this dialog may be destroyed. The guard
    // then yields false, and the calling slots return without touching any member.
    QPointer<ExtWemMessageDesrListDlg> self(this);
    const int result = WemModal::exec(&editor);
    if (!self || result != QDialog::Accepted)
        return false;
    *msgd = editor.messageDescription();
    return true;
}

void ExtWemMessageDesrListDlg::prmAdd()
{
    WemMessageDescription msgd;
    if (editEntry(&msgd)) {
        m_list.append(msgd);
        fillTable();
    }
}

// The copy goes to the end of the list, not next to its source.
void ExtWemMessageDesrListDlg::prmCopy()
{
    const int r = currentEntry();
    if (r >= 0)
        m_list.append(m_list.at(r));
    fillTable();
}

void ExtWemMessageDesrListDlg::prmEdit()
{
    const int r = currentEntry();
    if (r < 0) {
        fillTable();
        return;
    }
    // A local copy is edited, so a cancelled edit leaves the list as it was.
    WemMessageDescription msgd = m_list.at(r);
    if (editEntry(&msgd)) {
        m_list[r] = msgd;
        fillTable();
    }
}

void ExtWemMessageDesrListDlg::prmDelete()
{
    const int r = currentEntry();
    if (r >= 0)
        m_list.removeAt(r);
    fillTable();
}

// Moves entry r by one place; the callers make sure that r + step is inside the list. With r = 2
// and step -1, entry 2 goes to row 1 and the former entry 1 to row 2.
void ExtWemMessageDesrListDlg::moveEntry(int r, int step)
{
    m_list.move(r, r + step);
    fillTable();
    // The refill leaves the current cell on the old row. Moving it along with the entry lets
    // repeated presses carry the same entry further.
    m_table->setCurrentCell(r + step, 0);
}

void ExtWemMessageDesrListDlg::prmUp()
{
    const int r = currentEntry();
    // This excludes both the first row and -1, the sign of no current entry.
    if (r > 0)
        moveEntry(r, -1);
    else
        fillTable();
}

void ExtWemMessageDesrListDlg::prmDown()
{
    const int r = currentEntry();
    // The last entry has nowhere to go: with four entries, r = 3 is refused and r = 2 moves to 3.
    if (r >= 0 && r < m_list.size() - 1)
        moveEntry(r, 1);
    else
        fillTable();
}

void ExtWemMessageDesrListDlg::btnOkClicked()
{
    accept();
}

// The edits stay in m_list here too; what differs from OK is the result code.
void ExtWemMessageDesrListDlg::btnCancelClicked()
{
    reject();
}
