#include "thermo/eqtpdv.h"

#include "equipment/eqdynamicparameter.h"
#include "equipment/eqdynamicparameters.h"
#include "providers/comm/iwemcurrenttag.h"
#include "thermo/termovalue.h"

#include <algorithm>

EqTPDV::EqTPDV(QObject *parent)
    : EquipmentSubUnit(parent)
{
}

EqTPDV::EqTPDV()
    : EqTPDV(nullptr)
{
}

const EqTagBinding *EqTPDV::sensorBinding(int sensor) const
{
    return sensor >= 0 && sensor < int(m_sensors.size()) ? m_sensors[std::size_t(sensor)].get() : nullptr;
}

int EqTPDV::sensorValues(int count, float *values) const
{
    if (!values || count < 1)
        return 0;
    // The sensors exist only between start and stop; before, nothing has been read. A
    // count changed meanwhile counts from the next start: these are the sensors bound.
    if (m_sensors.empty())
        return -1;
    for (const auto &binding : m_sensors) {
        if (binding->index < 0)
            return -1;
    }
    const int read = std::min(count, int(m_sensors.size()));
    for (int j = 0; j < read; ++j)
        values[j] = float(m_sensors[std::size_t(j)]->value);
    for (int j = read; j < count; ++j)
        values[j] = -10000.0f;
    return 1;
}

bool EqTPDV::isBlocked() const
{
    return m_block.value != 0;
}

void EqTPDV::sendBlock(int Value)
{
    m_block.queueWrite(Value);
}

QString EqTPDV::tagBase() const
{
    return composeTagBase(QStringLiteral("."));
}

QString EqTPDV::errorFlagName() const
{
    return m_cachedPath + QStringLiteral(".SYSTEM.ErrorFlag");
}

void EqTPDV::start(ProcessController *controller)
{
    QString path = effectiveTagPath();
    path.replace(tagRootId(), effectiveTagRoot());
    m_cachedPath = path;
    clearDeclaredTags();
    m_sensors.clear();
    // Only the device tags are declared: they alone follow the device protocol and
    // appear in the project check.
    declareSuffixTag(&m_state, QStringLiteral("_Sost"), ReadTag);
    declareSuffixTag(&m_value, QStringLiteral("_Value"), ReadTag);
    declareSuffixTag(&m_block, QStringLiteral("_Blok"), CommandTag);
    if (m_pdvType == Termo5) {
        for (int i = 0; i < qMin(m_sensorCount, TermoValue::maxSensorCount); ++i)
            m_sensors.push_back(std::make_unique<EqTagBinding>());
    }
    // Caches the tag base, registers, takes the provider and resets the device tags.
    EquipmentSubUnit::start(controller);
    m_error.reset();
    m_age.reset();
}

void EqTPDV::workStop()
{
    logDroppedWrites();
    clearDeclaredTags();
    m_sensors.clear();
    EquipmentSubUnit::workStop();
}

void EqTPDV::readSensorTag(IWemCurrentTag *tags, EqTagBinding &binding, const QString &name)
{
    // A missing tag is sought again at every refresh.
    if (binding.index < 0)
        binding.lookUp(tags, name);
    binding.exchange(tags, false);
}

void EqTPDV::refreshState()
{
    // The device tags first: without a ready provider they are reset, their queued
    // write dropped and logged.
    refreshTags();
    IWemCurrentTag *tags = currentTag();
    if (!tags) {
        // The sensors keep what they read last.
        m_error.reset();
        m_age.reset();
        return;
    }
    const QString base = cachedTagBase();
    readSensorTag(tags, m_age, base + QStringLiteral(".Time"));
    readSensorTag(tags, m_error, errorFlagName());
    for (std::size_t i = 0; i < m_sensors.size(); ++i)
        readSensorTag(tags, *m_sensors[i], base + QStringLiteral(".T%1").arg(i));
}

void EqTPDV::declareParameters(EqDynamicParameters *table)
{
    if (!table)
        return;
    QString heading = fullTitle();
    if (heading.isEmpty())
        heading = QStringLiteral("---");
    table->append(new EqDynamicParameter(heading, EqDynamicParameter::HeadingRow, QString()));
}

void EqTPDV::copyContentTo(Component *target)
{
    EquipmentSubUnit::copyContentTo(target);
    if (auto *copy = qobject_cast<EqTPDV *>(target)) {
        copy->m_pdvType = m_pdvType;
        copy->m_sensorCount = m_sensorCount;
    }
}
