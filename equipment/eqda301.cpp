#include "equipment/eqda301.h"

EqDA301::EqDA301(QObject *parent)
    : EquipmentSubUnit(parent)
{
    static const char *const names[TagCount] = {
        "Alarm",          "InputDampness", "Temperature", "ProductFlow", "WaterFlow",
        "ProductAmount",  "WaterAmount",   "RequiredDampness", "AbsoluteWeight", "Calibration",
        "Programme",      "CmdStart",      "CmdStop",     "CmdZero",
    };
    // Every tag is handled alike: read, then a queued value written.
    for (int i = 0; i < TagCount; ++i) {
        const QString name = QLatin1String(names[i]);
        declareTag(&m_tags[i], ReadWriteTag, [this, name] { return effectiveTagPath() + QLatin1Char('.') + name; });
    }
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
