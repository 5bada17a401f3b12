/*
 * Takes a suspension device through its life: start turns the settings into tag bindings,
 * refreshState reads them from the current tag provider, and workStop drops them. The sensor
 * bindings exist only between start and workStop, so a type or sensor count changed in between has
 * no effect until the next start. The error flag's name hangs on the path cached by start, the
 * names of the age and the sensors on the cached tag base.
 */
#include "thermo/eqtermopdv.h"

#include "equipment/eqdynamicparameter.h"
#include "equipment/eqdynamicparameters.h"
#include "providers/comm/iwemcurrenttag.h"
#include "thermo/termovalue.h"

EqTermoPdv::EqTermoPdv(QObject *parent)
    : EquipmentSubUnit(parent)
{
}

EqTermoPdv::EqTermoPdv()
    : EqTermoPdv(nullptr)
{
}

const EqTagBinding *EqTermoPdv::sensorBinding(int sensor) const
{
    return sensor >= 0 && sensor < int(m_sensors.size()) ? m_sensors[std::size_t(sensor)].get() : nullptr;
}

QString EqTermoPdv::tagBase() const
{
    return composeTagBase(QStringLiteral("."));
}

QString EqTermoPdv::errorFlagName() const
{
    return m_cachedPath + QStringLiteral(".SYSTEM.ErrorFlag");
}

void EqTermoPdv::start(ProcessController *controller)
{
    QString path = effectiveTagPath();
    // Stored with the root already put in, since errorFlagName() builds on this path at every
    // refresh.
    path.replace(tagRootId(), effectiveTagRoot());
    m_cachedPath = path;
    // The declarations hold the addresses of the bindings, so they go before the vector frees what
    // they point to.
    clearDeclaredTags();
    m_sensors.clear();
    // Declared in the order of the check's rows; the refresh reads the age first.
    declareTag(&m_error, ReadTag, [this] { return errorFlagName(); });
    declareSuffixTag(&m_age, QStringLiteral(".Time"), ReadTag);
    if (m_pdvType == Termo5) {
        for (int i = 0; i < qMin(m_sensorCount, TermoValue::maxSensorCount); ++i) {
            // Each binding has its own heap block, so the address declared below stays valid when
            // the vector grows.
            m_sensors.push_back(std::make_unique<EqTagBinding>());
            declareSuffixTag(m_sensors.back().get(), QStringLiteral(".T%1").arg(i), ReadTag);
        }
    }
    // Caches the tag base, registers, takes the provider and resets every binding.
    EquipmentSubUnit::start(controller);
}

void EqTermoPdv::workStop()
{
    clearDeclaredTags();
    m_sensors.clear();
    EquipmentSubUnit::workStop();
}

void EqTermoPdv::refreshState()
{
    IWemCurrentTag *tags = currentTag();
    if (!tags) {
        // Without a provider the flag and the age are reset, while the sensor bindings keep their
        // last reading.
        m_error.reset();
        m_age.reset();
        return;
    }
    const QString base = cachedTagBase();
    const auto read = [tags](EqTagBinding &binding, const QString &name) {
        // A missing tag is sought again at every refresh.
        if (binding.index < 0)
            binding.lookUp(tags, name);
        binding.exchange(tags, false);
    };
    read(m_age, base + QStringLiteral(".Time"));
    read(m_error, errorFlagName());
    for (std::size_t i = 0; i < m_sensors.size(); ++i)
        read(*m_sensors[i], base + QStringLiteral(".T%1").arg(i));
}

void EqTermoPdv::declareParameters(EqDynamicParameters *table)
{
    if (!table)
        return;
    QString heading = fullTitle();
    if (heading.isEmpty())
        heading = QStringLiteral("---");
    table->append(new EqDynamicParameter(heading, EqDynamicParameter::HeadingRow, QString()));
}

void EqTermoPdv::copyContentTo(Component *target)
{
    EquipmentSubUnit::copyContentTo(target);
    if (auto *copy = qobject_cast<EqTermoPdv *>(target)) {
        copy->m_pdvType = m_pdvType;
        copy->m_sensorCount = m_sensorCount;
    }
}
