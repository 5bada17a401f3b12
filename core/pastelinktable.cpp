/*
 * Keeps what a paste needs to re-point links between components copied together, and what it
 * reports afterwards. Copied names sit in a vector whose positions serve as entry numbers; one
 * hash leads from a component to its entry, another from a name to its entries. Entries are not
 * erased singly, only emptied, so those numbers hold until clear. Components are held by guarded
 * pointers, and look-ups pass over those that have been deleted.
 */
#include "core/pastelinktable.h"

#include "core/component.h"

#include <QStringList>
#include <algorithm>

PasteLinkTable::PasteLinkTable() = default;

void PasteLinkTable::clear()
{
    // The hashes hold positions in the lists, so both are emptied together; a position left behind
    // would point past the end or at another component.
    m_pending.clear();
    m_copiedNames.clear();
    m_entryOf.clear();
    m_entriesOf.clear();
    m_dropped.clear();
    m_renamed.clear();
    m_withheld.clear();
    m_withheldAt.clear();
}

int PasteLinkTable::linkCount() const
{
    return m_pending.links.size();
}

bool PasteLinkTable::link(int index, Component *&owner, Component *&pastedTarget, QString &propertyName,
                          QString &path) const
{
    // On false the output arguments keep whatever the caller had in them.
    if (index < 0 || index >= m_pending.links.size())
        return false;
    const PendingLink &record = m_pending.links.at(index);
    owner = record.owner;
    propertyName = record.propertyName;
    path = record.path;
    pastedTarget = pastedComponent(record.path);
    return true;
}

int PasteLinkTable::entryOf(const Component *component) const
{
    if (!component)
        return -1;
    const int at = m_entryOf.value(component, -1);
    return at >= 0 && m_copiedNames.at(at).component == component ? at : -1;
}

Component *PasteLinkTable::pastedComponent(const QString &copiedName) const
{
    // When the first one went since, a later one of the same name stands in.
    for (const int at : m_entriesOf.value(copiedName))
        if (Component *component = m_copiedNames.at(at).component)
            return component;
    return nullptr;
}

QString PasteLinkTable::copiedName(Component *component) const
{
    const int at = entryOf(component);
    return at < 0 ? QString() : m_copiedNames.at(at).name;
}

QString PasteLinkTable::copiedTargetName(const PendingLink &entry) const
{
    const QString owner = copiedName(entry.owner);
    if (owner.isEmpty() || !entry.path.startsWith(QLatin1Char('/')))
        return QString();
    // From the owner "P/Form/Button" the path "/../Label" first drops "Button", then adds "Label",
    // which gives "P/Form/Label".
    QStringList names = owner.split(QLatin1Char('/'));
    const QStringList steps = entry.path.mid(1).split(QLatin1Char('/'));
    for (const QString &step : steps) {
        // The path "/" alone, a doubled slash or a trailing one gives an empty step, and the whole
        // path then names nothing.
        if (step.isEmpty())
            return QString();
        if (step == QLatin1String("..")) {
            // The project's root stays: a full name always starts with it.
            if (names.size() <= 1)
                return QString();
            names.removeLast();
        } else {
            names.append(step);
        }
    }
    return names.join(QLatin1Char('/'));
}

// Takes the entry out of the list of its current name, so it must run before that name is changed.
// A name left with no entries is dropped from the hash.
void PasteLinkTable::forgetEntry(int entry)
{
    QVector<int> &named = m_entriesOf[m_copiedNames.at(entry).name];
    named.removeOne(entry);
    if (named.isEmpty())
        m_entriesOf.remove(m_copiedNames.at(entry).name);
}

void PasteLinkTable::setCopiedName(Component *component, const QString &name)
{
    if (!component)
        return;
    int at = entryOf(component);
    if (at >= 0) {
        if (m_copiedNames.at(at).name == name)
            return;
        forgetEntry(at);
        m_copiedNames[at].name = name;
    } else {
        at = m_copiedNames.size();
        m_copiedNames.append({component, name});
        // Overwrites what a deleted component at the same address left here; its old entry stays
        // in the vector with a null pointer.
        m_entryOf.insert(component, at);
    }
    // The entry keeps its place in reading order under its new name.
    QVector<int> &named = m_entriesOf[name];
    // Entry numbers grow in reading order, so a sorted list keeps the first read in front: entry 1
    // renamed to a name held by 0 and 4 gives 0, 1, 4.
    named.insert(std::lower_bound(named.begin(), named.end(), at), at);
}

void PasteLinkTable::removeCopiedName(Component *component)
{
    const int at = entryOf(component);
    if (at < 0)
        return;
    forgetEntry(at);
    m_entryOf.remove(component);
    // Only the pointer is cleared: taking the element out would shift the later entries away from
    // the numbers in the hashes.
    m_copiedNames[at].component.clear();
}

void PasteLinkTable::addDroppedChild(Component *parent, const QString &className, const QString &name)
{
    m_dropped.append({parent, className, name});
}

void PasteLinkTable::addRenamed(Component *component, const QString &name)
{
    m_renamed.append({component, name});
}

void PasteLinkTable::addWithheldPassword(Component *component)
{
    if (!component)
        return;
    // A gone one's address may come back for another, as in the names' table.
    const int at = m_withheldAt.value(component, -1);
    if (at >= 0 && m_withheld.at(at) == component)
        return;
    // The size before the append is the position the component is about to get, so this line comes
    // first.
    m_withheldAt.insert(component, m_withheld.size());
    m_withheld.append(component);
}

QList<Component *> PasteLinkTable::withheldPasswords() const
{
    QList<Component *> alive;
    for (const QPointer<Component> &component : m_withheld)
        if (component)
            alive.append(component);
    return alive;
}
