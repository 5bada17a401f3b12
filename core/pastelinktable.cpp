#include "core/pastelinktable.h"

#include "core/component.h"

PasteLinkTable::PasteLinkTable() = default;

void PasteLinkTable::clear()
{
    m_pending.clear();
    m_copiedNames.clear();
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

Component *PasteLinkTable::pastedComponent(const QString &copiedName) const
{
    if (m_indexStale) {
        m_firstByName.clear();
        for (const auto &entry : m_copiedNames)
            if (!m_firstByName.contains(entry.second))
                m_firstByName.insert(entry.second, entry.first);
        m_indexStale = false;
    }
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
    for (const auto &entry : m_copiedNames) {
        if (entry.first && entry.first == component)
            return entry.second;
    }
    return QString();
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
