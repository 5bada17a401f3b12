#pragma once

#include "equipment/eqbase.h"

// A plant unit (a conveyor, a silo, a press): it sits in an equipment group and holds the
// unit's devices. It holds no tags itself and takes no part in the refresh; its settings
// table gathers the rows of its devices (createDynamicParameters).
class EquipmentUnit : public EqBase
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
public:
    Q_INVOKABLE explicit EquipmentUnit(QObject *parent = nullptr);
    // Children go first, from the front of the list, while this is still a unit.
    ~EquipmentUnit() override;

    QString title() const { return m_title; }

    // Whether any device of the unit is blocked, or under manual control.
    bool isBlocked();
    bool isManual();

    void replaceInName(const QString &from, const QString &to, int flags) override;
    // Flag 2: the title; flag 7: the object name.
    void matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result) override;
    void copyContentTo(Component *target) override;
    bool canBeChildOf(Component *parent, int mode) override;
    bool canAddChild(Component *child) override;

public slots:
    void setTitle(const QString &title) { m_title = title; }

private:
    QString m_title;
};
