/*
 * Forces a tag back to its configured value. The common protocol only finds the index;
 * refreshState then reads, compares and writes by itself, so no value has to be queued from
 * outside. What value() returns is the reading taken before the correction.
 */
#include "equipment/eqcyclevar.h"

#include "equipment/eqbutton.h"
#include "equipment/equipmentgroup.h"
#include "providers/comm/iwemcurrenttag.h"

EqCycleVar::EqCycleVar(QObject *parent)
    : EqBase(parent)
{
    // Looked up by the common protocol; read and written by the refresh below.
    declareTag(
        &m_binding, LookUpTag, [this] { return lookUpName(); }, [this] { return m_tagName; });
}

QString EqCycleVar::fullTagName() const
{
    // The direct form and the plain one name the same tag.
    return composeTagName(effectiveTagPath(), effectiveTagRoot(), stripAbsoluteMark(m_tagName), m_tagRootId);
}

QString EqCycleVar::lookUpName()
{
    // Only the stored text changes: fullTagName strips the marks anyway, so the name looked up is
    // the same.
    if (isDirectTagName(m_tagName, m_direct))
        settleDirectTagName(m_tagName, m_direct);
    return fullTagName();
}

void EqCycleVar::start(ProcessController *controller)
{
    startTagReading(controller);
}

void EqCycleVar::refreshState()
{
    if (!tagsReady())
        return;
    // Searches only while the tag is not looked up; one found absent is skipped until a reset.
    refreshTag(&m_binding);
    if (!m_binding.isFound())
        return;
    IWemCurrentTag *tags = currentTag();
    m_binding.value = tags->readValue(m_binding.index);
    // With tagValue 5 and a reading of 3, 5 is written while value() stays 3; if the next reading
    // is 5, nothing is written.
    m_binding.writeValue = m_tagValue;
    if (m_binding.value != m_tagValue)
        m_binding.writePending = true;
    if (m_binding.writePending) {
        tags->writeValue(m_binding.index, m_binding.writeValue);
        m_binding.writePending = false;
    }
}

QList<ComponentProblem> EqCycleVar::problems(int kind)
{
    return tagProblems(kind);
}

void EqCycleVar::copyContentTo(Component *target)
{
    auto *copy = qobject_cast<EqCycleVar *>(target);
    if (!copy)
        return;
    copy->setTagPath(tagPath());
    copy->setTagRoot(tagRoot());
    copy->m_tagRootId = m_tagRootId;
    copy->m_tagName = m_tagName;
}

bool EqCycleVar::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<EquipmentGroup *>(parent) != nullptr;
}

bool EqCycleVar::canAddChild(Component *child)
{
    Q_UNUSED(child)
    return false;
}
