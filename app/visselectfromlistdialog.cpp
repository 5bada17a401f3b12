/*
 * Runs a modal choice from a list of texts and hands the result back through a static call. The
 * call fills the list, preselects the current entry and waits; the button handlers leave their
 * outcome in the selected text and the added flag before they close the dialog. The call reads
 * both only after the dialog was accepted, while the dialog object still exists on its stack.
 */
#include "app/visselectfromlistdialog.h"

#include "app/visinputdialog.h"
#include "core/filetext.h"
#include "core/wemmodal.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

VisSelectFromListDialog::VisSelectFromListDialog(QWidget *parent)
    : QDialog(parent)
{
    m_list = new QListWidget(this);
    // The press has already made the row current, so clickedOk finds the double-clicked entry
    // through currentItem.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &VisSelectFromListDialog::clickedOk);

    auto *listRow = new QHBoxLayout;
    listRow->setContentsMargins(0, 0, 0, 0);
    listRow->setSpacing(5);
    listRow->addWidget(m_list);

    auto *addButton = new QPushButton(QStringLiteral("+"), this);
    auto *okButton = new QPushButton(QStringLiteral("OK"), this);
    auto *cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    connect(addButton, &QPushButton::clicked, this, &VisSelectFromListDialog::clickedAdd);
    connect(okButton, &QPushButton::clicked, this, &VisSelectFromListDialog::clickedOk);
    connect(cancelButton, &QPushButton::clicked, this, &VisSelectFromListDialog::clickedCancel);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(5);
    buttonRow->addWidget(addButton);
    buttonRow->addStretch();
    buttonRow->addWidget(okButton);
    buttonRow->addWidget(cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(5);
    layout->addLayout(listRow);
    layout->addLayout(buttonRow);

    setWindowTitle(QString());
    setModal(true);
}

QString VisSelectFromListDialog::selectFromList(const QStringList &list, const QString &current,
                                                const QString &title, bool *added, bool *ok)
{
    VisSelectFromListDialog dialog;
    dialog.setWindowTitle(filetext::cut(title));

    dialog.m_list->clear();
    // Each entry shows within the display bound and holds the whole text it stands for.
    for (const QString &entry : list) {
        // Creating the item with the list as parent appends it, so row numbers equal indexes in
        // the given list; the preselection below relies on that.
        auto *item = new QListWidgetItem(filetext::caption(entry), dialog.m_list);
        item->setData(Qt::UserRole, entry);
    }
    // Stays -1 without a match. With entries "Pump", "Valve", "valve" and current "VALVE" the loop
    // stops at row 1, the first match.
    int currentRow = -1;
    for (int row = 0; row < list.size() && currentRow < 0; ++row)
        if (list.at(row).compare(current, Qt::CaseInsensitive) == 0)
            currentRow = row;
    // Set through the view even when nothing matches: a list view that gets the focus
    // without a current item set this way makes its first entry current, and "OK" would
    // then give an entry the operator never chose.
    dialog.m_list->setCurrentIndex(dialog.m_list->model()->index(currentRow, 0));

    const bool accepted = WemModal::exec(&dialog) == QDialog::Accepted;
    if (ok)
        *ok = accepted;
    // On this path added is left untouched, so a caller has to look at ok first.
    if (!accepted)
        return QString();
    if (added)
        *added = dialog.m_added;
    return dialog.m_selectedText;
}

void VisSelectFromListDialog::clickedAdd()
{
    bool entered = false;
    const QString text = VisInputDialog::inputText(nullptr, windowTitle(), QString(), &entered);
    // Cancelling the input returns to the list, which stays open.
    if (!entered)
        return;
    m_selectedText = text;
    m_added = true;
    accept();
}

void VisSelectFromListDialog::clickedOk()
{
    QListWidgetItem *item = m_list->currentItem();
    // With no current row the dialog still ends accepted, with an empty text: ok being true does
    // not prove that an entry was chosen.
    m_selectedText = item ? item->data(Qt::UserRole).toString() : QString();
    m_added = false;
    accept();
}

void VisSelectFromListDialog::clickedCancel()
{
    reject();
}
