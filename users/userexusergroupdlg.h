#pragma once

#include "core/wemuserexrecords.h"
#include "users/userexformdialog.h"

class QComboBox;
class QLineEdit;

// "Группа": the group and the work places of a user's membership.
class UserExUserGroupDlg : public UserExFormDialog
{
    Q_OBJECT
public:
    explicit UserExUserGroupDlg(QWidget *parent = nullptr);

    // One entry per group, carrying its id; the first becomes current.
    void setGroups(const WemRulesGroupList &groups);
    // The entry of exactly that name becomes current; none when no entry has it.
    void setGroupName(const QString &name);
    void setPlaces(const QString &places);

    // Whether a group is chosen at all.
    bool hasGroup() const;
    // 0 when no group is chosen.
    int groupId() const;
    // Empty when no group is chosen.
    QString groupName() const;
    QString places() const;

    QComboBox *groupChoice() const { return m_group; }
    QLineEdit *placesEdit() const { return m_places; }

private:
    QComboBox *m_group;
    QLineEdit *m_places;
};
