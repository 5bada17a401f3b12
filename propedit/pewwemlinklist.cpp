/*
 * Supplies the link-list dialog and its data to the list button that runs it.
 */
#include "propedit/pewwemlinklist.h"

#include "core/component.h"
#include "propedit/extwemlinklistdlg.h"

PewWemLinkList::PewWemLinkList(QWidget *parent)
    : PewListButton(parent)
{
}

void PewWemLinkList::setLinks(const WemLinkList &links, Component *root)
{
    m_links = links;
    m_root = root;
}

QDialog *PewWemLinkList::createDialog()
{
    auto *dialog = new ExtWemLinkListDlg(nullptr);
    dialog->setLinks(m_links, m_root);
    return dialog;
}

void PewWemLinkList::takeList(QDialog *dialog)
{
    // The cast relies on createDialog making exactly this type; change both together.
    m_links = static_cast<ExtWemLinkListDlg *>(dialog)->links();
}
