#pragma once

#include "core/wemmessagedescription.h"
#include "propedit/pewbuttoneditor.h"

// Cell editor of a message-description list: its button opens the list dialog on a
// working copy of the list.
class PewWemMessagesDescrList : public PewButtonEditor
{
    Q_OBJECT
public:
    explicit PewWemMessagesDescrList(QWidget *parent = nullptr);

    void setList(const WemMessageDescriptionList &list);
    WemMessageDescriptionList list() const { return m_list; }

public slots:
    void execExtEditor() override;

private:
    WemMessageDescriptionList m_list;
};
