#include "messages/pewwemmessagesdescrlist.h"

#include "core/wemmodal.h"
#include "messages/extwemmessagedesrlistdlg.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

PewWemMessagesDescrList::PewWemMessagesDescrList(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    auto *button = new QPushButton(QStringLiteral("Редактировать"), this);
    connect(button, &QPushButton::clicked, this, &PewWemMessagesDescrList::execExtEditor);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(button);
}

void PewWemMessagesDescrList::setList(const WemMessageDescriptionList &list)
{
    m_list = list;
}

void PewWemMessagesDescrList::execExtEditor()
{
    ExtWemMessageDesrListDlg dialog;
    dialog.setList(m_list);
    // The view may close this cell editor while the dialog runs.
    QPointer<PewWemMessagesDescrList> self(this);
    const int result = WemModal::exec(&dialog);
    if (!self)
        return;
    if (result != QDialog::Accepted) {
        emit cancel();
        return;
    }
    m_list = dialog.list();
    emit commitData();
}
