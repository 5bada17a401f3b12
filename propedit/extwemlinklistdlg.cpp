/*
 * Edits a private copy of a link list within the ExtListDialog frame. setLinks() must come first,
 * as it supplies both the links and the tree to choose from; links() gives the edited copy back.
 * Adding and editing both run the component chooser, then refill the table.
 */
#include "propedit/extwemlinklistdlg.h"

#include "core/component.h"
#include "propedit/componentchoice.h"

#include <QShortcut>

ExtWemLinkListDlg::ExtWemLinkListDlg(QWidget *parent)
    : ExtListDialog(parent, QStringLiteral("Редактор списка компонентов"),
                    {QStringLiteral("Имя"), QStringLiteral("Расположение")}, {200, 0}, false)
{
    auto *insert = new QShortcut(QKeySequence(Qt::Key_Insert), this);
    connect(insert, &QShortcut::activated, this, &ExtWemLinkListDlg::prmAdd);
}

void ExtWemLinkListDlg::setLinks(const WemLinkList &links, Component *root)
{
    m_links = links;
    m_root = root;
    fillTable();
}

void ExtWemLinkListDlg::prmAdd()
{
    // The chooser runs its own event loop, in which this dialog may be deleted; the guard is
    // tested before any member is touched.
    QPointer<ExtWemLinkListDlg> self(this);
    Component *chosen = nullptr;
    const bool accepted = chooseComponent(this, m_root, nullptr, chosen);
    if (!self || !accepted)
        return;
    // Accepting the chooser's "0" leaves chosen null and adds an empty link as a row.
    m_links.append(WemLink(chosen));
    fillTable();
}

void ExtWemLinkListDlg::prmEdit()
{
    const int row = currentRow();
    if (row < 0)
        return;
    QPointer<ExtWemLinkListDlg> self(this);
    Component *chosen = nullptr;
    // The current target is passed along so that the chooser opens on it.
    const bool accepted = chooseComponent(this, m_root, m_links.at(row).object(), chosen);
    // The row was read before the chooser ran, so it is checked again against the list as it is
    // now.
    if (!self || !accepted || row >= m_links.size())
        return;
    m_links[row] = WemLink(chosen);
    fillTable();
}

int ExtWemLinkListDlg::itemCount() const
{
    return m_links.size();
}

QString ExtWemLinkListDlg::cellText(int row, int column) const
{
    const Component *target = m_links.at(row).object();
    if (column == 0)
        return target ? target->objectName() : QString();
    // A dead link thus stays visible as a row with an empty name, and can be edited or deleted.
    return target ? target->fullName() : QStringLiteral("nullptr");
}

void ExtWemLinkListDlg::swapItems(int first, int second)
{
    m_links.swapItemsAt(first, second);
}

void ExtWemLinkListDlg::removeItem(int row)
{
    m_links.removeAt(row);
}
