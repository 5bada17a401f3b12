#include "equipment/eqtrm20x.h"

#include "core/classlogger.h"
#include "core/filetext.h"
#include "equipment/eqdynamicparameter.h"
#include "equipment/eqdynamicparameters.h"
#include "equipment/equipmentunit.h"
#include "providers/comm/iwemcurrenttag.h"

namespace {

const char pv1Suffix[] = "LvoP.PV1";
const char pv2Suffix[] = "LvoP.PV2";
const char errorFlagSuffix[] = "SYSTEM.ErrorFlag";
const char netAddrSuffix[] = "SYSTEM.NetAddr";

} // namespace

EqTRM20x::EqTRM20x(QObject *parent)
    : EqMachine(parent)
{
    // Declared in the order of the problems check; the network address is read but
    // never reported, so it stays out of the declared tags.
    declareSuffixTag(&m_pv1, QLatin1String(pv1Suffix), ReadTag);
    declareSuffixTag(&m_pv2, QLatin1String(pv2Suffix), ReadTag);
    declareSuffixTag(&m_errorFlag, QLatin1String(errorFlagSuffix), ReadTag);
    declareTag(&m_upperLimit, ReadTag, [this] { return m_vOverName; });
    declareTag(&m_lowerLimit, ReadTag, [this] { return m_vBellowName; });
}

void EqTRM20x::setIDecPnt(int divisor)
{
    if (divisor < 1) {
        logWarning(QStringLiteral("%1: divisor %2 refused, %3 kept").arg(filetext::cut(fullName())).arg(divisor).arg(m_divisor),
                   WEM_SENDER);
        return;
    }
    m_divisor = divisor;
}

QString EqTRM20x::tagBase() const
{
    return composeTagBase(QStringLiteral("."));
}

QString EqTRM20x::suffixName(const char *suffix) const
{
    return cachedTagBase() + QLatin1String(suffix);
}

void EqTRM20x::start(ProcessController *controller)
{
    EqMachine::start(controller);
    m_netAddr.reset();
}

void EqTRM20x::refreshState()
{
    if (!tagsReady()) {
        m_netAddr.reset();
        return;
    }
    IWemCurrentTag *tags = currentTag();
    const struct
    {
        EqTagBinding *binding;
        QString name;
    } order[] = {
        {&m_netAddr, suffixName(netAddrSuffix)},
        {&m_errorFlag, suffixName(errorFlagSuffix)},
        {&m_pv1, suffixName(pv1Suffix)},
        {&m_pv2, suffixName(pv2Suffix)},
        {&m_upperLimit, m_vOverName},
        {&m_lowerLimit, m_vBellowName},
    };
    // Unlike the other devices, an absent tag is looked up again on every refresh, and a
    // tag is first read one refresh after it was found.
    for (const auto &tag : order) {
        if (tag.binding->index < 0)
            tag.binding->lookUp(tags, tag.name);
        else
            tag.binding->exchange(tags, false);
    }
}

int EqTRM20x::scaled(int point) const
{
    const EqTagBinding &pv = point == 1 ? m_pv1 : m_pv2;
    return pv.value / m_divisor;
}

int EqTRM20x::runState() const
{
    if (m_errorFlag.value != 0)
        return 4;
    // The visual asks the state on every refresh and takes the displays' values from
    // these signals, so asking is what updates them.
    auto *self = const_cast<EqTRM20x *>(this);
    emit self->updateValuePnt1(scaled(1));
    emit self->updateValuePnt2(scaled(2));
    return 1;
}

bool EqTRM20x::isBelowMin(int point) const
{
    // A limit not read (unnamed, absent, or not read since the link came back) is no
    // limit: its value 0 would put every value on one side of it.
    return m_lowerLimit.wasRead() && scaled(point) < m_lowerLimit.value;
}

bool EqTRM20x::isAboveMax(int point) const
{
    return m_upperLimit.wasRead() && scaled(point) >= m_upperLimit.value;
}

void EqTRM20x::declareParameters(EqDynamicParameters *table)
{
    EquipmentUnit *unit = parentUnit();
    const QString heading = unit && !unit->title().isEmpty() ? unit->title() : QStringLiteral("---");
    table->append(new EqDynamicParameter(heading, EqDynamicParameter::HeadingRow, QString()));
    const QString base = cachedTagBase();
    const struct
    {
        const char *caption;
        const char *group;
    } rows[] = {
        {"PV1", "LvoP."},         {"PV2", "LvoP."},          {"STAT", "LvoP."},
        {"Port", "SYSTEM."},      {"NetAddr", "SYSTEM."},    {"ErrorFlag", "SYSTEM."},
        {"ErrorCount", "SYSTEM."},
    };
    for (const auto &row : rows) {
        table->append(new EqDynamicParameter(QLatin1String(row.caption), EqDynamicParameter::IntegerRow,
                                             base + QLatin1String(row.group) + QLatin1String(row.caption)));
    }
    table->append(new EqDynamicParameter(QStringLiteral("Max"), EqDynamicParameter::IntegerRow, m_vOverName));
    table->append(new EqDynamicParameter(QStringLiteral("Min"), EqDynamicParameter::IntegerRow, m_vBellowName));
}

QList<ComponentProblem> EqTRM20x::problems(int kind)
{
    if (kind != 0 && kind != 3)
        return {};
    return tagProblems(kind);
}
