#pragma once

#include "core/componentxml.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

class Component;

// What reading clipboard text leaves for the paste: the links of the pasted components,
// still as the texts that were copied, and the full name each pasted component had when
// it was copied. A link whose text is the copied name of a pasted component is re-pointed
// to that new copy, so components copied together keep linking to each other.
class PasteLinkTable
{
public:
    PasteLinkTable();

    void clear();

    int linkCount() const;
    // False for an index out of range. The pasted target is the pasted component whose
    // copied name equals the path, null when none; the owner is null when it is gone.
    bool link(int index, Component *&owner, Component *&pastedTarget, QString &propertyName,
              QString &path) const;

    // Empty when none is recorded.
    QString copiedName(Component *component) const;
    void setCopiedName(Component *component, const QString &name);
    void removeCopiedName(Component *component);
    // The pasted component copied under that name (the first read); null when none.
    Component *pastedComponent(const QString &copiedName) const;

    // Filled by the clipboard reader; single links are in `links`.
    PendingRecords &pending() { return m_pending; }
    const PendingRecords &pending() const { return m_pending; }

private:
    PendingRecords m_pending;
    // In reading order, so that of two components copied under one name the first wins.
    QList<QPair<QPointer<Component>, QString>> m_copiedNames;
    // The first component of each name, made again after a change: a paste resolves
    // thousands of links against thousands of names.
    mutable QHash<QString, QPointer<Component>> m_firstByName;
    mutable bool m_indexStale = true;
};
