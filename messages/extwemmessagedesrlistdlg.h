#pragma once

#include "core/wemmessagedescription.h"

#include <QDialog>

class QTableWidget;

// Editor of a message-description list: a table of the entries (text, tag name,
// condition, value) with buttons to add, copy, delete and move them; a double click
// edits an entry. The dialog works on its own copy: "Отмена" leaves the caller's list
// as it was.
class ExtWemMessageDesrListDlg : public QDialog
{
    Q_OBJECT
public:
    explicit ExtWemMessageDesrListDlg(QWidget *parent = nullptr);

    void setList(const WemMessageDescriptionList &list);
    WemMessageDescriptionList list() const { return m_list; }
    void fillTable();

private slots:
    void prmAdd();
    void prmCopy();
    void prmEdit();
    void prmDelete();
    void prmUp();
    void prmDown();
    void btnOkClicked();
    void btnCancelClicked();

private:
    // The current row when it names an entry, else -1.
    int currentEntry() const;
    // Runs the entry editor on the description; true when accepted (and this dialog is
    // still there), with *msgd the edited description.
    bool editEntry(WemMessageDescription *msgd);
    // Moves entry r by step and makes its new row current.
    void moveEntry(int r, int step);

    WemMessageDescriptionList m_list;
    QTableWidget *m_table;
};
