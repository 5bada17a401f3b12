/*
 * Gives a device its titles, its place in the tree and the prefix of its tag names. The subclass
 * supplies tagBase(), for which composeTagBase joins the inherited addressing with the device's
 * own; start stores the result, and bindings declared by suffix build their names from that stored
 * copy. Blocking, manual mode and settings rows have neutral defaults for subclasses to override.
 */
#include "equipment/equipmentsubunit.h"

#include "equipment/equipmentunit.h"

EquipmentSubUnit::EquipmentSubUnit(QObject *parent)
    : EqBase(parent)
{
}

bool EquipmentSubUnit::isBlocked() const
{
    return false;
}

bool EquipmentSubUnit::isManual() const
{
    return false;
}

void EquipmentSubUnit::declareParameters(EqDynamicParameters *table)
{
    Q_UNUSED(table)
}

EquipmentUnit *EquipmentSubUnit::parentUnit() const
{
    return qobject_cast<EquipmentUnit *>(parent());
}

QString EquipmentSubUnit::fullTitle() const
{
    EquipmentUnit *unit = parentUnit();
    if (!unit)
        return m_title;
    if (m_title.isEmpty())
        return unit->title();
    return unit->title() + QLatin1Char(' ') + m_title;
}

QString EquipmentSubUnit::settingsHeading() const
{
    QString heading = m_title;
    // Unlike fullTitle, no blank is added: unit "A" and title "B" give "AB" here and "A B" there.
    if (EquipmentUnit *unit = parentUnit())
        heading = unit->title() + heading;
    return heading.isEmpty() ? QStringLiteral("---") : heading;
}

void EquipmentSubUnit::start(ProcessController *controller)
{
    // Stored first, so that a binding name asked for from here on uses the new base.
    m_cachedTagBase = tagBase();
    startTagReading(controller);
}

QList<ComponentProblem> EquipmentSubUnit::problems(int kind)
{
    return tagProblems(kind);
}

void EquipmentSubUnit::refreshState()
{
    refreshTags();
}

void EquipmentSubUnit::replaceInName(const QString &from, const QString &to, int flags)
{
    EqBase::replaceInName(from, to, flags);
    // A title is read by people (dots), a tag name by the plant controller (underscores).
    replaceNamePart(m_title, from, to, flags);
    underscoresToDots(m_title, flags);
    replaceNamePart(m_tagName, from, to, flags);
    dotsToUnderscores(m_tagName, flags);
}

void EquipmentSubUnit::matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result)
{
    auto compare = [&](const QString &text) { return matchTextWhole(text, pattern, result); };
    // A hit on the full name or the object name ends the search, so one device is not compared
    // further.
    if (flags.flag(2) && compare(fullName()))
        return;
    if (flags.flag(7) && compare(objectName()))
        return;
    if (flags.flag(4))
        compare(tagBase());
}

void EquipmentSubUnit::copyContentTo(Component *target)
{
    EqBase::copyContentTo(target);
    // The cached tag base is left out: the target keeps its own until it is started.
    if (auto *copy = qobject_cast<EquipmentSubUnit *>(target)) {
        copy->m_title = m_title;
        copy->m_tagRootId = m_tagRootId;
        copy->m_tagName = m_tagName;
    }
}

bool EquipmentSubUnit::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<EquipmentUnit *>(parent) != nullptr;
}

bool EquipmentSubUnit::canAddChild(Component *child)
{
    Q_UNUSED(child)
    return false;
}

QString EquipmentSubUnit::composeTagBase(const QString &kindPrefix) const
{
    // The leading :: is needed, since the member of the same name hides the free function.
    return ::composeTagBase(effectiveTagPath(), effectiveTagRoot(), kindPrefix, m_tagName, m_tagRootId);
}

void EquipmentSubUnit::declareSuffixTag(EqTagBinding *binding, const QString &suffix, TagUse use)
{
    // The lambda reads the cached base at each call, so a binding declared in a constructor
    // follows every later start.
    declareTag(binding, use, [this, suffix] { return m_cachedTagBase + suffix; });
}
