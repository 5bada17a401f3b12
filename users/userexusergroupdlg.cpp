/*
 * Lets the user pick one group from a list and type the work places that go with it. The caller
 * fills the list first, then selects by name, since the name is looked up among the entries
 * present. Afterwards the getters read the choice straight from the widgets.
 */
#include "users/userexusergroupdlg.h"

#include "core/filetext.h"

#include <QComboBox>
#include <QLineEdit>

namespace {
// The whole name of a group; the choice shows it within the display bound.
constexpr int groupNameRole = Qt::UserRole + 1;
} // namespace

UserExUserGroupDlg::UserExUserGroupDlg(QWidget *parent)
    : UserExFormDialog(QStringLiteral("Группа"), parent)
    , m_group(new QComboBox(this))
    , m_places(new QLineEdit(this))
{
    addRow(0, QStringLiteral("Группа"), m_group);
    addRow(3, QStringLiteral("Рабочее место"), m_places);
    finishLayout();
}

void UserExUserGroupDlg::setGroups(const WemRulesGroupList &groups)
{
    m_group->clear();
    for (const WemRulesGroup &group : groups) {
        m_group->addItem(filetext::caption(group.name), group.id);
        // The caption may be shortened, so the full name is kept on the entry just appended, at
        // count() - 1.
        m_group->setItemData(m_group->count() - 1, group.name, groupNameRole);
    }
}

void UserExUserGroupDlg::setGroupName(const QString &name)
{
    // With no match findData gives -1, which clears the choice: hasGroup() is then false and
    // groupId() 0.
    m_group->setCurrentIndex(m_group->findData(name, groupNameRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void UserExUserGroupDlg::setPlaces(const QString &places)
{
    m_places->setText(places);
}

bool UserExUserGroupDlg::hasGroup() const
{
    return m_group->currentIndex() >= 0;
}

int UserExUserGroupDlg::groupId() const
{
    return hasGroup() ? m_group->currentData().toInt() : 0;
}

QString UserExUserGroupDlg::groupName() const
{
    // Takes the stored full name, because currentText() would give the caption.
    return hasGroup() ? m_group->currentData(groupNameRole).toString() : QString();
}

QString UserExUserGroupDlg::places() const
{
    return m_places->text();
}
