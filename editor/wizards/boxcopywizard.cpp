/*
 * Builds the list of components to copy directly in the caller's list. refreshObjectList() makes
 * it anew from the tree's selection, the groups the user agreed to and, if ticked, the linked
 * objects; findEqGroup() settles those groups first, with one question per group, and then calls
 * it. setup() has to come before, since both do nothing without a list. The list is filled while
 * the dialog is open, so it holds entries after a cancel too: the dialog's result tells whether
 * they count.
 */
#include "editor/wizards/boxcopywizard.h"

#include "core/component.h"
#include "core/filetext.h"
#include "core/wemlink.h"
#include "core/wemmodal.h"
#include "editor/comptreeselectionmodel.h"
#include "equipment/equipmentgroup.h"
#include "propedit/enumpropertytext.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMetaProperty>
#include <QPushButton>
#include <QSet>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

void fillView(QListWidget *view, const QList<Component *> &components)
{
    QStringList names;
    names.reserve(components.size());
    for (Component *component : components)
        names << filetext::caption(component->fullName()); // the names come from the project file
    view->clear();
    view->addItems(names);
}

} // namespace

BoxCopyWizard::BoxCopyWizard(QWidget *parent)
    : QDialog(parent)
    , m_componentView(new QListWidget(this))
    , m_groupView(new QListWidget(this))
    , m_linked(new QCheckBox(QStringLiteral("Связанные объекты"), this))
    , m_wholeGroups(new QCheckBox(QStringLiteral("Копировать группы для оборудования"), this))
    , m_apply(new QPushButton(QStringLiteral("Применить"), this))
    , m_cancel(new QPushButton(QStringLiteral("Отмена"), this))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Список компонентов для копирования"), this));
    layout->addWidget(m_componentView);
    layout->addWidget(m_linked);
    layout->addWidget(new QLabel(QStringLiteral("Копировать группы для оборудования"), this));
    layout->addWidget(m_groupView);
    layout->addWidget(m_wholeGroups);
    auto *buttons = new QHBoxLayout;
    buttons->addSpacerItem(new QSpacerItem(150, 1, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttons->addWidget(m_apply);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    connect(m_linked, &QCheckBox::stateChanged, this, &BoxCopyWizard::refreshObjectList);
    connect(m_wholeGroups, &QCheckBox::stateChanged, this, &BoxCopyWizard::findEqGroup);
    connect(m_apply, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void BoxCopyWizard::setup(CompTreeModel *model, CompTreeSelectionModel *selection, QList<Component *> *list)
{
    Q_UNUSED(model)
    m_selection = selection;
    // Written through on each change of a check box, so the list must live as long as the dialog
    // is in use.
    m_list = list;
    // Groups agreed to in an earlier run would otherwise be appended to the new list.
    m_groups.clear();
    refreshObjectList();
}

QList<Component *> BoxCopyWizard::groups() const
{
    QList<Component *> groups;
    // The guarded pointers turn null when a group is deleted after its question; such a group
    // drops out here.
    for (const QPointer<Component> &group : m_groups)
        if (group)
            groups << group.data();
    return groups;
}

void BoxCopyWizard::refreshObjectList()
{
    if (!m_list)
        return;
    QList<Component *> &list = *m_list;
    list.clear();
    // Holds what the list holds, for quick duplicate checks here and for the ancestor search at
    // the end. Null is never put in.
    QSet<Component *> listed;
    if (m_selection) {
        for (Component *component : m_selection->selectedComponents())
            if (component && !listed.contains(component)) {
                list.append(component);
                listed.insert(component);
            }
    }
    for (Component *group : groups()) {
        list.append(group);
        listed.insert(group);
    }
    if (m_linked->isChecked()) {
        // Only the entries listed so far: the linked objects' own links are not followed.
        const int count = list.size();
        // By index, because appendLinkedObjects() appends to this same list, which would
        // invalidate iterators.
        for (int i = 0; i < count; ++i)
            appendLinkedObjects(list.at(i), listed);
    }
    list.removeAll(nullptr);
    // Copying an ancestor carries its descendants along.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&listed](Component *entry) {
                                  // With group G and its member A both listed, A finds G among its
                                  // parents and goes, while G stays. A parent that is no Component
                                  // casts to null, which the set never holds. Entries already
                                  // dropped may stay in the set: whatever lies below them also
                                  // lies below the ancestor that displaced them.
                                  for (QObject *o = entry->parent(); o; o = o->parent())
                                      if (listed.contains(qobject_cast<Component *>(o)))
                                          return true;
                                  return false;
                              }),
               list.end());
    fillView(m_componentView, list);
    fillView(m_groupView, groups());
}

// Walks the component and its whole subtree for link properties, so a container brings the targets
// of its children's links as well. The shared set keeps a target linked twice from being listed
// twice. A target inside a listed subtree is appended too, and refreshObjectList() drops it again.
void BoxCopyWizard::appendLinkedObjects(Component *component, QSet<Component *> &listed)
{
    const int linkType = userPropertyTypeId(QStringLiteral("WemLink"));
    const QMetaObject *meta = component->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        // Properties that report themselves as not stored for this component are passed over, even
        // if they hold a link.
        if (property.userType() != linkType || !property.isStored(component))
            continue;
        Component *target = property.read(component).value<WemLink>().object();
        if (target && !listed.contains(target)) {
            m_list->append(target);
            listed.insert(target);
        }
    }
    for (int i = 0; i < component->childCount(); ++i)
        if (Component *child = component->child(i))
            appendLinkedObjects(child, listed);
}

void BoxCopyWizard::findEqGroup()
{
    m_groups.clear();
    if (!m_wholeGroups->isChecked() || !m_list) {
        refreshObjectList();
        return;
    }
    // Groups in the order their first member is listed.
    QList<Component *> order;
    // A hash has no dependable order, so the questions follow the separate list.
    QHash<Component *, QList<Component *>> members;
    // Works on the list as last filled: with the linked box ticked, the groups of linked objects
    // are asked about too. Only a direct parent counts as the group.
    for (Component *entry : qAsConst(*m_list)) {
        auto *group = qobject_cast<EquipmentGroup *>(entry->parent());
        if (!group)
            continue;
        if (!members.contains(group))
            order.append(group);
        members[group].append(entry);
    }
    // The message box runs an event loop of its own, in which the wizard or the group may be
    // deleted; both are checked after it.
    QPointer<BoxCopyWizard> self(this);
    for (Component *group : qAsConst(order)) {
        const QList<Component *> &listed = members.value(group);
        QString names;
        for (int i = 0; i < listed.size() && i < 10; ++i)
            names += listed.at(i)->fullName() + QLatin1Char('\n');
        if (listed.size() >= 10)
            names += QStringLiteral("...\n");
        // Both texts go in with one arg() call, so a "%2" inside a component's name is not taken
        // for a placeholder.
        const QString text = QStringLiteral("Объекты:\n%1 \nвходят в группу: \n %2 \n\n Скопировать всю группу?")
                                 .arg(names, group->fullName());
        QPointer<Component> guardedGroup(group);
        const auto answer = WemModal::messageBox(this, QMessageBox::Question, QStringLiteral("Мастер копирования"), text,
                                                 QMessageBox::Yes | QMessageBox::No);
        if (!self)
            return;
        if (answer == QMessageBox::Yes && guardedGroup)
            m_groups.append(guardedGroup);
    }
    // Adds the accepted groups to the list, where the ancestor search then removes their members.
    refreshObjectList();
}
