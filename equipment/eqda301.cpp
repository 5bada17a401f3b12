/*
 * Runs a fixed set of tags through the common protocol. One number, the Tag enumerator, selects
 * the name, the binding and the kind of write.
 */
#include "equipment/eqda301.h"

namespace {
// Must follow the order of the enum. A name missing at the end still compiles and leaves a null
// pointer.
const char *const da301TagNames[EqDA301::TagCount] = {
    "Alarm",          "InputDampness", "Temperature", "ProductFlow", "WaterFlow",
    "ProductAmount",  "WaterAmount",   "RequiredDampness", "AbsoluteWeight", "Calibration",
    "Programme",      "CmdStart",      "CmdStop",     "CmdZero",
};
} // namespace

EqDA301::EqDA301(QObject *parent)
    : EquipmentSubUnit(parent)
{
    // Every tag is handled alike: read, then a queued value written; the three command
    // tags are written as commands.
    for (int i = 0; i < TagCount; ++i) {
        // Captured by value, because the name is composed at later refreshes, when the loop is
        // long over.
        const Tag which = Tag(i);
        const bool command = which == CmdStart || which == CmdStop || which == CmdZero;
        declareTag(&m_tags[i], command ? CommandTag : ReadWriteTag, [this, which] { return tagName(which); });
    }
}

QString EqDA301::tagName(Tag which) const
{
    return effectiveTagPath() + QLatin1Char('.') + QLatin1String(da301TagNames[which]);
}

QString EqDA301::tagBase() const
{
    return effectiveTagPath();
}

void EqDA301::start(ProcessController *controller)
{
    startTagReading(controller);
}

QList<ComponentProblem> EqDA301::problems(int kind)
{
    Q_UNUSED(kind)
    return {};
}
