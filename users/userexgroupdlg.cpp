/*
 * Fills a form with a name field and a list of possible parent groups, then hands back the typed
 * name and the id stored with the chosen entry.
 */
#include "users/userexgroupdlg.h"

#include "core/filetext.h"

#include <QComboBox>
#include <QLineEdit>

UserExGroupDlg::UserExGroupDlg(QWidget *parent)
    : UserExFormDialog(QStringLiteral("Группа"), parent)
    , m_name(new QLineEdit(this))
    , m_parent(new QComboBox(this))
{
    addRow(0, QStringLiteral("Название группы"), m_name);
    addRow(3, QStringLiteral("Родительская группа"), m_parent);
    // Fixes the height from the rows already added, so it comes last.
    finishLayout();
}

void UserExGroupDlg::setGroupData(const QString &name, const WemRulesGroupList &groups)
{
    m_name->setText(name);
    m_parent->clear();
    m_parent->addItem(QString(), 0);
    // The names come from the users' database.
    for (const WemRulesGroup &group : groups)
        m_parent->addItem(filetext::caption(group.name), group.id);
    m_parent->setCurrentIndex(0);
}

QString UserExGroupDlg::groupName() const
{
    return m_name->text();
}

int UserExGroupDlg::parentGroupId() const
{
    // Before setGroupData the list is empty and the invalid data converts to 0.
    return m_parent->currentData().toInt();
}
