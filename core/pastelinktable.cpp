#include "core/pastelinktable.h"

#include "core/component.h"

#include <QStringList>

PasteLinkTable::PasteLinkTable() = default;

void PasteLinkTable::clear()
{
    m_pending.clear();
    m_copiedNames.clear();
    m_dropped.clear();
    m_withheld.clear();
    m_indexStale = true;
}

int PasteLinkTable::linkCount() const
{
    return m_pending.links.size();
}

bool PasteLinkTable::link(int index, Component *&owner, Component *&pastedTarget, QString &propertyName,
                          QString &path) const
{
    if (index < 0 || index >= m_pending.links.size())
        return false;
    const PendingLink &record = m_pending.links.at(index);
    owner = record.owner;
    propertyName = record.propertyName;
    path = record.path;
    pastedTarget = pastedComponent(record.path);
    return true;
}

void PasteLinkTable::refreshIndex() const
{
    if (!m_indexStale)
        return;
    m_firstByName.clear();
    m_entryOf.clear();
    for (int i = 0; i < m_copiedNames.size(); ++i) {
        const auto &entry = m_copiedNames.at(i);
        if (!m_firstByName.contains(entry.second))
            m_firstByName.insert(entry.second, entry.first);
        // A component has one entry; a gone one's address may come back for another.
        if (entry.first)
            m_entryOf.insert(entry.first.data(), i);
    }
    m_indexStale = false;
}

Component *PasteLinkTable::pastedComponent(const QString &copiedName) const
{
    refreshIndex();
    const auto found = m_firstByName.constFind(copiedName);
    if (found == m_firstByName.constEnd())
        return nullptr;
    if (*found)
        return *found;
    // The first one went since: a later one of the same name stands in.
    for (const auto &entry : m_copiedNames) {
        if (entry.first && entry.second == copiedName)
            return entry.first;
    }
    return nullptr;
}

QString PasteLinkTable::copiedName(Component *component) const
{
    if (!component)
        return QString();
    refreshIndex();
    const int at = m_entryOf.value(component, -1);
    // The entry's pointer tells whether the component indexed there is still this one.
    if (at < 0 || m_copiedNames.at(at).first != component)
        return QString();
    return m_copiedNames.at(at).second;
}

QString PasteLinkTable::copiedTargetName(const PendingLink &entry) const
{
    const QString owner = copiedName(entry.owner);
    if (owner.isEmpty() || !entry.path.startsWith(QLatin1Char('/')))
        return QString();
    QStringList names = owner.split(QLatin1Char('/'));
    const QStringList steps = entry.path.mid(1).split(QLatin1Char('/'));
    for (const QString &step : steps) {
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

void PasteLinkTable::setCopiedName(Component *component, const QString &name)
{
    if (!component)
        return;
    for (auto &entry : m_copiedNames) {
        if (entry.first == component) {
            entry.second = name;
            m_indexStale = true;
            return;
        }
    }
    m_copiedNames.append(qMakePair(QPointer<Component>(component), name));
    m_indexStale = true;
}

void PasteLinkTable::removeCopiedName(Component *component)
{
    for (int i = 0; i < m_copiedNames.size(); ++i) {
        if (m_copiedNames.at(i).first == component) {
            m_copiedNames.removeAt(i);
            m_indexStale = true;
            return;
        }
    }
}

void PasteLinkTable::addDroppedChild(Component *parent, const QString &className, const QString &name)
{
    m_dropped.append({parent, className, name});
}

void PasteLinkTable::addWithheldPassword(Component *component)
{
    if (component && !m_withheld.contains(component))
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
