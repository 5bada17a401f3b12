#pragma once

#include "core/wemuserexrecords.h"
#include "users/userexformdialog.h"

class QComboBox;
class QLineEdit;

// "Группа": the name and the parent of a new group.
class UserExGroupDlg : public UserExFormDialog
{
    Q_OBJECT
public:
    explicit UserExGroupDlg(QWidget *parent = nullptr);

    // The name, and a parent choice of "no parent" (id 0, current) and then the groups in
    // their order, each carrying its id.
    void setGroupData(const QString &name, const WemRulesGroupList &groups);
    QString groupName() const;
    // 0 for no parent.
    int parentGroupId() const;

    QLineEdit *nameEdit() const { return m_name; }
    QComboBox *parentChoice() const { return m_parent; }

private:
    QLineEdit *m_name;
    QComboBox *m_parent;
};
