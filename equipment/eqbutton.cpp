/*
 * Exchanges one command tag on behalf of an operator button. The constructor declares the binding,
 * start takes the provider, and each refreshState reads the tag and sends what setValue queued.
 * The stored name is either relative or direct, and that choice decides the prefix and suffix of
 * the name looked up.
 */
#include "equipment/eqbutton.h"

#include "equipment/equipmentgroup.h"

bool isDirectTagName(const QString &tagName, bool directFlag)
{
    return directFlag || isAbsoluteTagName(tagName);
}

void settleDirectTagName(QString &tagName, bool &directFlag)
{
    tagName = stripAbsoluteMark(tagName);
    // The flag takes over from the removed mark; without it the next look-up would treat the bare
    // name as relative.
    directFlag = true;
}

EqButton::EqButton(QObject *parent)
    : EqBase(parent)
{
    // The names are composed when asked for, so a changed path or root counts at the next look-up.
    declareTag(
        &m_binding, CommandTag, [this] { return lookUpName(); }, [this] { return m_tagName; });
}

void EqButton::setValue(int value)
{
    m_binding.queueWrite(value);
}

QString EqButton::searchedTagName() const
{
    // With path "P" and root "A", "^5" gives "P.BTN_A5" and ";^5" gives "P.A5": the root is filled
    // in for both forms.
    const QString name = isDirectTagName(m_tagName, m_direct) ? stripAbsoluteMark(m_tagName)
                                                              : QStringLiteral("BTN_") + m_tagName;
    return composeTagName(effectiveTagPath(), effectiveTagRoot(), name, m_tagRootId);
}

QString EqButton::fullTagName() const
{
    if (isDirectTagName(m_tagName, m_direct))
        return searchedTagName();
    return searchedTagName() + QStringLiteral("_Input");
}

QString EqButton::lookUpName()
{
    if (isDirectTagName(m_tagName, m_direct))
        settleDirectTagName(m_tagName, m_direct);
    return fullTagName();
}

void EqButton::start(ProcessController *controller)
{
    startTagReading(controller);
}

void EqButton::refreshState()
{
    refreshTags();
}

QList<ComponentProblem> EqButton::problems(int kind)
{
    return tagProblems(kind);
}

void EqButton::matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result)
{
    if (flags.flag(2) && matchTextWhole(fullName(), pattern, result))
        return;
    if (flags.flag(7) && matchTextWhole(objectName(), pattern, result))
        return;
    if (flags.flag(4))
        matchTextWhole(searchedTagName(), pattern, result);
}

void EqButton::copyContentTo(Component *target)
{
    // The base copy is not called, as it would carry the provider link over.
    auto *copy = qobject_cast<EqButton *>(target);
    if (!copy)
        return;
    copy->setTagPath(tagPath());
    copy->setTagRoot(tagRoot());
    copy->m_tagRootId = m_tagRootId;
    copy->m_tagName = m_tagName;
}

bool EqButton::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<EquipmentGroup *>(parent) != nullptr;
}

bool EqButton::canAddChild(Component *child)
{
    Q_UNUSED(child)
    return false;
}
