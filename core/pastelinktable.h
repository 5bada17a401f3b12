#pragma once

#include "core/componentxml.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVector>

class Component;

// What reading clipboard text leaves for the paste: the links of the pasted components,
// still as the texts that were copied, and the full name each pasted component had when
// it was copied. A link whose text is the copied name of a pasted component is re-pointed
// to that new copy, so components copied together keep linking to each other. It also
// keeps what the paste has to tell the user: children that the reader left out,
// components named otherwise than the text named them, and components whose passwords
// stayed off the clipboard.
class PasteLinkTable
{
public:
    // A child whose parent refused it when the clipboard text was read.
    struct DroppedChild
    {
        QPointer<Component> parent;
        QString className;
        QString name;
    };

    // A component that the paste could not give the name it was copied under.
    struct RenamedComponent
    {
        QPointer<Component> component;
        QString name; // as the clipboard text named it
    };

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
    // The full name that a link-list entry named when it was copied: its path is relative
    // to the owner, so it is taken from the owner's copied name, not from wherever the
    // owner was pasted. Empty when the owner has no copied name, the path is empty, or it
    // leads out of the copied project.
    QString copiedTargetName(const PendingLink &entry) const;

    void addDroppedChild(Component *parent, const QString &className, const QString &name);
    const QList<DroppedChild> &droppedChildren() const { return m_dropped; }
    void addRenamed(Component *component, const QString &name);
    const QList<RenamedComponent> &renamed() const { return m_renamed; }
    // The component was copied with a password that the clipboard text left empty.
    void addWithheldPassword(Component *component);
    // Those of them that still exist, in reading order.
    QList<Component *> withheldPasswords() const;

    // Filled by the clipboard reader; single links are in `links`.
    PendingRecords &pending() { return m_pending; }
    const PendingRecords &pending() const { return m_pending; }

private:
    struct CopiedName
    {
        QPointer<Component> component; // null once removed or gone
        QString name;
    };

    PendingRecords m_pending;
    // In reading order, so that of two components copied under one name the first wins.
    // A paste reads and resolves thousands of names: each step is a look-up, never a walk
    // over the whole table.
    QVector<CopiedName> m_copiedNames;
    // The entry of each component; a gone one's address may come back for another, so the
    // entry's own pointer tells whether it is still this component's.
    QHash<const Component *, int> m_entryOf;
    // The entries of each name, in reading order.
    QHash<QString, QVector<int>> m_entriesOf;
    QList<DroppedChild> m_dropped;
    QList<RenamedComponent> m_renamed;
    QList<QPointer<Component>> m_withheld;
    QHash<const Component *, int> m_withheldAt;

    int entryOf(const Component *component) const;
    void forgetEntry(int entry);
};
