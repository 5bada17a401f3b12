/*
 * Turns raw tag values into degrees or status codes for eight suspensions. start() builds the tag
 * names from the tag path, the sensor counts and the change table, and declares one binding per
 * tag; refreshState() then refreshes them, and the queries read the bindings without asking the
 * provider for values. start, refresh and stop change the bindings under readingsLock(). Outside
 * the time between start() and workStop() the queries find no tags and answer with a code or an
 * empty list.
 */
#include "thermo/eqtermombbot.h"

#include "providers/comm/iwemcurrenttag.h"
#include "thermo/termovalue.h"

#include <QHash>

#include <algorithm>

EqTermoMbBOT::EqTermoMbBOT(QObject *parent)
    : EqTermoMB(parent)
{
    // A count of -1 means not set; sensorCount() turns it into 0, so such a suspension gets no
    // sensor bindings, though its maximum tag is still declared.
    m_counts.fill(-1);
}

EqTermoMbBOT::EqTermoMbBOT()
    : EqTermoMbBOT(nullptr)
{
}

// Gives the setting as stored, even a negative one, and 0 for an index out of range; sensorCount()
// gives the limited count and -1 there.
int EqTermoMbBOT::sensCount(int pdv) const
{
    return pdv >= 0 && pdv < suspensionCount ? m_counts[std::size_t(pdv)] : 0;
}

void EqTermoMbBOT::setSensCount(int pdv, int count)
{
    // The range check also serves the switch below, whose default can then only mean suspension 7.
    // Bindings are built in start(), so a count changed while running reaches them at the next
    // start, whereas sensorCount() follows at once.
    if (pdv < 0 || pdv >= suspensionCount || m_counts[std::size_t(pdv)] == count)
        return;
    m_counts[std::size_t(pdv)] = count;
    switch (pdv) {
    case 0: emit sensCount00Changed(); break;
    case 1: emit sensCount01Changed(); break;
    case 2: emit sensCount02Changed(); break;
    case 3: emit sensCount03Changed(); break;
    case 4: emit sensCount04Changed(); break;
    case 5: emit sensCount05Changed(); break;
    case 6: emit sensCount06Changed(); break;
    default: emit sensCount07Changed(); break;
    }
}

void EqTermoMbBOT::setChangeTable(const QStringList &table)
{
    if (table == m_changeTable)
        return;
    m_changeTable = table;
    emit changeTableChanged();
}

// The running flag keeps the queries from reading bindings that are not declared yet or already
// cleared, even when a provider is present.
IWemCurrentTag *EqTermoMbBOT::tags() const
{
    return m_running ? currentTag() : nullptr;
}

void EqTermoMbBOT::start(ProcessController *controller)
{
    EqTermoMB::start(controller);
    QMutexLocker lock(&readingsLock());
    // buildTags() appends to the lists, so a second start without this clearing would double the
    // sensors of each suspension.
    clearTags();
    buildTags();
    startTagReading(controller);
    m_running = true;
}

void EqTermoMbBOT::buildTags()
{
    const QString path = tagPath();
    // (suspension, sensor) -> tag; a later entry replaces an earlier one.
    QHash<QPair<int, int>, QString> overrides;
    // With a count of 4 for suspension 1, the entry "1;0;A.B" makes its first sensor read A.B
    // instead of PDV02.T01. An entry with fewer than three parts, a non-number or an index outside
    // the suspensions or the configured count is skipped, and parts after the third are ignored.
    for (const QString &entry : qAsConst(m_changeTable)) {
        const QStringList parts = entry.split(QLatin1Char(';'));
        if (parts.size() < 3)
            continue;
        bool pdvOk = false;
        bool sensorOk = false;
        const int pdv = parts[0].toInt(&pdvOk);
        const int sensor = parts[1].toInt(&sensorOk);
        if (!pdvOk || !sensorOk || pdv < 0 || pdv >= suspensionCount || sensor < 0
            || sensor >= sensorCount(pdv))
            continue;
        overrides.insert(qMakePair(pdv, sensor), parts[2]);
    }
    for (int i = 0; i < suspensionCount; ++i) {
        Suspension &pdv = m_pdv[std::size_t(i)];
        // Indexes count from 0 but tag names from 01 with two digits: suspension 0, sensor 2 reads
        // PDV01.T03.
        const QString number = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        for (int k = 0; k < sensorCount(i); ++k) {
            const QString name = overrides.value(
                qMakePair(i, k),
                path + QStringLiteral(".PDV%1.T%2").arg(number).arg(k + 1, 2, 10, QLatin1Char('0')));
            pdv.sensorNames.append(name);
            // The declaration keeps a plain pointer to the binding; when the vector grows it moves
            // the owning pointers, and the binding stays where it is.
            pdv.sensors.push_back(std::make_unique<EqTagBinding>());
            declareTag(pdv.sensors.back().get(), ReadTag, [name] { return name; });
        }
        pdv.maxName = path + QStringLiteral(".PDV%1.TMax").arg(number);
        declareTag(&pdv.max, ReadTag, [name = pdv.maxName] { return name; });
    }
    m_errorName = path + QStringLiteral(".SYSTEM.ErrorFlag");
    declareTag(&m_error, ReadTag, [name = m_errorName] { return name; });
}

void EqTermoMbBOT::clearTags()
{
    // Declarations go first, because they point at the bindings destroyed in the loop below.
    clearDeclaredTags();
    for (Suspension &pdv : m_pdv) {
        pdv.sensorNames.clear();
        pdv.sensors.clear();
        pdv.maxName.clear();
        pdv.max.reset();
    }
    m_errorName.clear();
    m_error.reset();
}

void EqTermoMbBOT::workStop()
{
    {
        // The lock covers only the module's own clearing; it is released before the base class is
        // stopped.
        QMutexLocker lock(&readingsLock());
        m_running = false;
        clearTags();
    }
    EqTermoMB::workStop();
}

void EqTermoMbBOT::refreshState()
{
    QMutexLocker lock(&readingsLock());
    refreshTags();
}

// The order of the tests decides which code is seen: a tag that was not found gives NoSensor even
// while the error flag is 1. Raw values are tenths, so 253 gives 25.3; 32000 still passes, while
// 32001 and -32001 give OpenCircuit.
float EqTermoMbBOT::rawTemperature(const EqTagBinding &binding) const
{
    if (binding.index < 0)
        return TermoValue::NoSensor;
    if (m_error.value == 1)
        return TermoValue::LinkLost;
    if (binding.value > rawLimit || binding.value < -rawLimit)
        return TermoValue::OpenCircuit;
    return float(binding.value) / 10.0f;
}

float EqTermoMbBOT::temperature(int pdv, int sensor)
{
    // Without a provider there is nothing to show: no made-up test values.
    if (!tags())
        return TermoValue::NoSource;
    if (pdv < 0 || pdv >= suspensionCount)
        return TermoValue::NoSuspension;
    const Suspension &s = m_pdv[std::size_t(pdv)];
    // The limit is the number of bindings built at the start, not the present count setting, so
    // the index below stays inside the vector.
    if (sensor < 0 || sensor >= int(s.sensors.size()))
        return TermoValue::NoSensor;
    return rawTemperature(*s.sensors[std::size_t(sensor)]);
}

float EqTermoMbBOT::maxTemperature(int pdv, bool *error)
{
    // Set in advance and cleared only before the normal return, so each early return with a code
    // also reports an error. The maximum itself is read from the TMax tag, not worked out from the
    // sensors.
    if (error)
        *error = true;
    if (pdv < 0 || pdv >= suspensionCount)
        return TermoValue::NoSuspension;
    if (!tags())
        return TermoValue::NoSource;
    if (m_error.value == 1)
        return TermoValue::LinkLost;
    const Suspension &s = m_pdv[std::size_t(pdv)];
    // An unread maximum would read 0.0: a suspension without sensors or without its
    // maximum tag has no maximum.
    if (s.sensors.empty() || s.max.index < 0)
        return TermoValue::NoSensor;
    if (s.max.value > rawLimit || s.max.value < -rawLimit)
        return TermoValue::OpenCircuit;
    if (error)
        *error = false;
    return float(s.max.value) / 10.0f;
}

QVector<float> EqTermoMbBOT::temperatures(int pdv)
{
    // An empty list means no such suspension or no tags; otherwise there is one value per binding,
    // and a bad sensor keeps its place as a status code.
    if (pdv < 0 || pdv >= suspensionCount || !tags())
        return {};
    const Suspension &s = m_pdv[std::size_t(pdv)];
    QVector<float> values;
    values.reserve(int(s.sensors.size()));
    for (const auto &binding : s.sensors)
        values.append(rawTemperature(*binding));
    return values;
}

int EqTermoMbBOT::sensorCount(int pdv) const
{
    if (pdv < 0 || pdv >= suspensionCount)
        return -1;
    // Negative settings become 0 and large ones are cut to maxSensorCount; buildTags() relies on
    // this for its loops and for checking the change table.
    return std::clamp(m_counts[std::size_t(pdv)], 0, TermoValue::maxSensorCount);
}

QString EqTermoMbBOT::sensorTagName(int pdv, int sensor) const
{
    if (pdv < 0 || pdv >= suspensionCount)
        return QString();
    // QStringList::value gives an empty string for a sensor index outside the list, so no check is
    // needed here.
    return m_pdv[std::size_t(pdv)].sensorNames.value(sensor);
}

QString EqTermoMbBOT::maxTagName(int pdv) const
{
    return pdv >= 0 && pdv < suspensionCount ? m_pdv[std::size_t(pdv)].maxName : QString();
}

QList<ComponentProblem> EqTermoMbBOT::problems(int kind)
{
    QList<ComponentProblem> found;
    // Kind 0 asks for both groups, 3 for lost tags alone and 2 for the missing provider alone.
    if (kind == 0 || kind == 3) {
        const QString lost = QStringLiteral("Тэг потерян");
        for (const Suspension &pdv : m_pdv) {
            for (std::size_t k = 0; k < pdv.sensors.size(); ++k) {
                if (pdv.sensors[k]->index < 0)
                    found.append({fullName(), pdv.sensorNames.value(int(k)), lost, QString()});
            }
        }
        // The name is empty until buildTags() has run, so a module not started does not list its
        // error tag as lost.
        if (m_error.index < 0 && !m_errorName.isEmpty())
            found.append({fullName(), m_errorName, lost, QString()});
    }
    if ((kind == 0 || kind == 2) && !tags())
        found.append({fullName(), QString(), QStringLiteral("не указан DataProvider"), QString()});
    return found;
}

void EqTermoMbBOT::copyContentTo(Component *target)
{
    EqTermoMB::copyContentTo(target);
    if (auto *copy = qobject_cast<EqTermoMbBOT *>(target)) {
        // Only settings are copied, through the setters so that the copy signals its changes; it
        // builds its own bindings when started.
        for (int i = 0; i < suspensionCount; ++i)
            copy->setSensCount(i, m_counts[std::size_t(i)]);
        copy->setChangeTable(m_changeTable);
    }
}
