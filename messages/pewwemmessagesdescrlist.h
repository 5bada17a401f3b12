#pragma once

#include "core/wemmessagedescription.h"

#include <QWidget>

// Cell editor of a message-description list: one button "Редактировать" that opens the
// list dialog on a working copy. "OK" takes the dialog's list and emits commitData();
// anything else emits cancel() and keeps the list.
class PewWemMessagesDescrList : public QWidget
{
    Q_OBJECT
public:
    explicit PewWemMessagesDescrList(QWidget *parent = nullptr);

    void setList(const WemMessageDescriptionList &list);
    WemMessageDescriptionList list() const { return m_list; }

signals:
    void commitData();
    void cancel();

public slots:
    void execExtEditor();

private:
    WemMessageDescriptionList m_list;
};
