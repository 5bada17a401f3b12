#pragma once

#include "equipment/eqbase.h"

// A folder of the equipment tree. It sits in another group (the equipment project is one)
// and holds units, further groups and the small equipment objects; its tag path, root and
// provider pass down to them. It holds no tags and takes no part in the refresh.
class EquipmentGroup : public EqBase
{
    Q_OBJECT
    Q_PROPERTY(QString beepTagName READ beepTagName WRITE setBeepTagName)
public:
    Q_INVOKABLE explicit EquipmentGroup(QObject *parent = nullptr);
    // Children go first, from the front of the list, while this is still a group.
    ~EquipmentGroup() override;

    // The warning-bell tag of the equipment below the group.
    QString beepTagName() const { return m_beepTagName; }

    bool canBeChildOf(Component *parent, int mode) override;
    bool canAddChild(Component *child) override;

public slots:
    void setBeepTagName(const QString &name) { m_beepTagName = name; }

private:
    QString m_beepTagName;
};

// The warning-bell tag that applies to an equipment object: the first non-empty
// beepTagName of a group on the way up from the object itself through its EqBase
// ancestors; empty when the way leaves the equipment tree first.
QString effectiveBeepTagName(QObject *object);
