/*
 * Offers a modal list of class names and keeps the one the user picks. fillClassList has to fill
 * the list before the dialog is shown, and its false result means there is nothing to choose. Ok
 * and activating an entry both store the entry's text and then accept; Cancel rejects without
 * storing anything, so the caller must go by the dialog's result before reading className.
 */
#include "reports/designer/reportgetchildclassdlg.h"

#include "reports/designer/reportmodelobject.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

ReportGetChildClassDlg::ReportGetChildClassDlg(QWidget *parent)
    : QDialog(parent), m_list(new QListWidget(this)), m_ok(new QPushButton(QStringLiteral("Ok"), this)),
      m_cancel(new QPushButton(QStringLiteral("Отмена"), this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(4);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_list);
    auto *buttons = new QHBoxLayout;
    // The expanding spacer takes the spare width and pushes both buttons to the right.
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    setWindowTitle(QString());
    resize(289, 403);
    setModal(true);
    connect(m_ok, &QPushButton::clicked, this, &ReportGetChildClassDlg::btnOkClicked);
    connect(m_cancel, &QPushButton::clicked, this, &ReportGetChildClassDlg::btnCancelClicked);
    connect(m_list, &QListWidget::itemActivated, this, &ReportGetChildClassDlg::listItemActivated);
}

bool ReportGetChildClassDlg::fillClassList(ReportModelObject *node)
{
    // A null node is treated like one that takes no children.
    const QStringList names = node ? node->childClassNames() : QStringList();
    if (names.isEmpty())
        return false;
    m_list->clear();
    m_list->addItems(names);
    // Ok without a click takes the first class rather than none.
    m_list->setCurrentRow(0);
    return true;
}

void ReportGetChildClassDlg::btnOkClicked()
{
    // With no current item the name becomes empty, yet the dialog is still accepted.
    QListWidgetItem *item = m_list->currentItem();
    m_className = item ? item->text() : QString();
    accept();
}

void ReportGetChildClassDlg::btnCancelClicked()
{
    reject();
}

void ReportGetChildClassDlg::listItemActivated(QListWidgetItem *item)
{
    m_className = item ? item->text() : QString();
    accept();
}
