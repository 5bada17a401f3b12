/*
 * Runs the list dialog on a copy of the held list; the held list changes only in the callback
 * handed to runDialog.
 */
#include "messages/pewwemmessagesdescrlist.h"

#include "messages/extwemmessagedesrlistdlg.h"

PewWemMessagesDescrList::PewWemMessagesDescrList(QWidget *parent)
    : PewButtonEditor(parent)
{
}

void PewWemMessagesDescrList::setList(const WemMessageDescriptionList &list)
{
    m_list = list;
}

void PewWemMessagesDescrList::execExtEditor()
{
    ExtWemMessageDesrListDlg dialog;
    dialog.setList(m_list);
    runDialog(&dialog, [this, &dialog] { m_list = dialog.list(); });
}
