/*
 * Mirrors the trolley's tags and sends the operator's two requests through the same bindings. The
 * constructor declares the tags for the problems check, while refreshState walks m_tags in enum
 * order. A request passes from setReqPos or setReqZdv into its binding with a time stamp and waits
 * there until a refresh writes it, expireRequests drops it or the loss of the provider clears it.
 */
#include "equipment/eqtelega.h"

#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/wemclock.h"
#include "equipment/eqdynamicparameter.h"
#include "equipment/eqdynamicparameters.h"
#include "providers/comm/iwemcurrenttag.h"

namespace {

// Indexed by Tag, so the order must match the enum; a swap would bind a value to another register.
const char *const telegaSuffixes[] = {"ReqPos", "ReqZdv", "Error", "Alarm", "CurPos",
                                      "LastPos", "Sost", "Sensors", "CurZdv", "SYSTEM.ErrorFlag"};

} // namespace

EqTelega::EqTelega(QObject *parent)
    : EquipmentSubUnit(parent)
{
    // Declared in the order of the problems check, each reported under its label; the
    // refresh goes by the tag order of the enum.
    const struct
    {
        Tag tag;
        const char *label;
    } reported[] = {
        {Sost, "_Sost"},     {ReqZdv, "_reqZdv"},   {Error, "_Error"},     {ReqPos, "_reqPos"},
        {Alarm, "_Alarm"},   {CurPos, "_curPos"},   {LastPos, "_lastPos"}, {Sensors, "_sensors"},
        {CurZdv, "_curZdv"}, {ErrorFlag, "_connectionError"},
    };
    for (const auto &r : reported) {
        const QString suffix = QLatin1String(telegaSuffixes[r.tag]);
        const QString label = QLatin1String(r.label);
        const TagUse use = r.tag == ReqPos || r.tag == ReqZdv ? CommandTag : ReadTag;
        // Both names are built when asked for, because the tag base is still empty in the
        // constructor.
        declareTag(&m_tags[r.tag], use, [this, suffix] { return cachedTagBase() + suffix; },
                   [this, label] { return cachedTagBase() + label; });
    }
}

QString EqTelega::tagBase() const
{
    return composeTagBase(QStringLiteral("."));
}

QString EqTelega::reqPosTagName() const
{
    return cachedTagBase() + QLatin1String(telegaSuffixes[ReqPos]);
}

QString EqTelega::reqZdvTagName() const
{
    return cachedTagBase() + QLatin1String(telegaSuffixes[ReqZdv]);
}

void EqTelega::declareParameters(EqDynamicParameters *table)
{
    if (!table)
        return;
    table->append(new EqDynamicParameter(settingsHeading(), EqDynamicParameter::HeadingRow, QString()));
    table->append(new EqDynamicParameter(QStringLiteral("Необходимая позиция тележки"), EqDynamicParameter::IntegerRow,
                                         reqPosTagName()));
    table->append(new EqDynamicParameter(QStringLiteral("Необходимая позиция задвижки"),
                                         EqDynamicParameter::IntegerRow, reqZdvTagName()));
}

void EqTelega::setReqPos(int val)
{
    queueRequest(ReqPos, val);
}

void EqTelega::setReqZdv(int val)
{
    queueRequest(ReqZdv, val);
}

void EqTelega::queueRequest(Tag tag, int value)
{
    m_tags[tag].queueWrite(value);
    // ReqPos and ReqZdv are 0 and 1 in the enum, so they index this two-element array; a third
    // request would need a larger one.
    m_queuedAt[tag] = WemClock::elapsedMs();
}

void EqTelega::expireRequests()
{
    const qint64 now = WemClock::elapsedMs();
    for (Tag tag : {ReqPos, ReqZdv}) {
        EqTagBinding &binding = m_tags[tag];
        // At exactly 10000 ms a request still waits; at 10001 it is dropped.
        if (!binding.writePending || now - m_queuedAt[tag] <= RequestLifetimeMs)
            continue;
        binding.writePending = false;
        logWarning(QStringLiteral("%1: запрос %2 = %3 не отправлен за %4 с и отменён")
                       .arg(filetext::cut(fullName()), QLatin1String(telegaSuffixes[tag]))
                       .arg(binding.writeValue)
                       .arg(RequestLifetimeMs / 1000),
                   WEM_SENDER);
    }
}

void EqTelega::refreshState()
{
    IWemCurrentTag *tags = currentTag();
    if (!tags) {
        // Must come before the reset, which clears the pending flags.
        logDroppedWrites();
        resetTags();
        return;
    }
    // Runs before the readiness test, so requests also expire while the provider is not ready.
    expireRequests();
    if (!tags->isReady())
        return;
    for (int i = 0; i < TagCount; ++i) {
        EqTagBinding &binding = m_tags[i];
        // A request goes only to a tag found before this refresh.
        const bool foundBefore = binding.isFound();
        if (!lookUpAgain(&binding))
            continue;
        // After a reset, the refresh that finds the tag only reads it; the waiting request goes
        // out at the next one.
        binding.exchange(tags, foundBefore && (i == ReqPos || i == ReqZdv));
    }
}
