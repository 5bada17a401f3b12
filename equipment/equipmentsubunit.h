#pragma once

#include "equipment/eqbase.h"

#include <QChar>

class EqDynamicParameters;
class EquipmentUnit;

// A device of a plant unit (a machine, a sensor, a valve). It sits in an EquipmentUnit,
// holds no children, and reads its tags under one tag base: the effective tag path, a
// kind prefix and its tagName, with the tagRootId character standing for the effective
// tag root. The tag base is computed once at start; changes of the addressing take effect
// at the next start.
class EquipmentSubUnit : public EqBase
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(QChar tagRootId READ tagRootId WRITE setTagRootId)
    Q_PROPERTY(QString tagName READ tagName WRITE setTagName)
public:
    explicit EquipmentSubUnit(QObject *parent = nullptr);

    QString title() const { return m_title; }
    QChar tagRootId() const { return m_tagRootId; }
    void setTagRootId(QChar id) { m_tagRootId = id; }
    QString tagName() const { return m_tagName; }
    void setTagName(const QString &name) { m_tagName = name; }

    // The device's control is blocked.
    virtual bool isBlocked() const;
    // The device is under manual control.
    virtual bool isManual() const;
    // Appends the device's settings rows; tag names come from the cached tag base, so
    // they name real tags only once the project has started.
    virtual void declareParameters(EqDynamicParameters *table);
    // The prefix of all the device's tag names, computed anew.
    virtual QString tagBase() const = 0;

    // The parent as a unit; null when the parent is none.
    EquipmentUnit *parentUnit() const;
    // The unit's title, a blank and the own title (when there is one); without a unit,
    // the own title. Shown in panel titles and the operator-action journal.
    QString fullTitle() const;
    // The tag base computed at the last start; empty before.
    QString cachedTagBase() const { return m_cachedTagBase; }
    // The caption of the device's heading row in the unit settings: the unit's title
    // directly followed by the own title; "---" when both are empty.
    QString settingsHeading() const;

    // Computes the tag base, registers for refresh, takes the provider's current tags and
    // resets the bindings; children and actions are not started (a device has none).
    void start(ProcessController *controller) override;
    // The lost tags (full names) and the missing provider.
    QList<ComponentProblem> problems(int kind) override;
    void replaceInName(const QString &from, const QString &to, int flags) override;
    // Flag 2: the full name; flag 7: the object name; flag 4: the tag base.
    void matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result) override;
    void copyContentTo(Component *target) override;
    bool canBeChildOf(Component *parent, int mode) override;
    bool canAddChild(Component *child) override;

public slots:
    void setTitle(const QString &title) { m_title = title; }
    // One refresh of the declared bindings, in declaration order.
    virtual void refreshState();

protected:
    // The tag base for a kind prefix such as ".MCHB_", from the effective addressing.
    QString composeTagBase(const QString &kindPrefix) const;
    // Declares a binding whose full name is the cached tag base followed by the suffix.
    void declareSuffixTag(EqTagBinding *binding, const QString &suffix, TagUse use);

private:
    QString m_title;
    QChar m_tagRootId = QLatin1Char('^');
    QString m_tagName;
    QString m_cachedTagBase;
};
