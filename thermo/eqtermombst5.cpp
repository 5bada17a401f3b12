/*
 * Answers temperature questions for twelve suspensions of six sensors, from one of two sources.
 * start() looks for a tag provider and, if there is one, declares the bindings that refreshState()
 * then refreshes; readings are checked against the error flag, their age and the raw limits before
 * they become degrees. Without tags the temperature queries are passed to the linked serial
 * module, and without that either they answer NoSource or an empty list. Bindings change under
 * readingsLock().
 */
#include "thermo/eqtermombst5.h"

#include "providers/comm/idptermomb.h"
#include "providers/comm/iwemcurrenttag.h"
#include "thermo/termovalue.h"

EqTermoMbST5::EqTermoMbST5(QObject *parent)
    : EqTermoMB(parent)
{
}

EqTermoMbST5::EqTermoMbST5()
    : EqTermoMbST5(nullptr)
{
}

// Null also while a provider exists but the bindings were not built; the queries take this as the
// sign to turn to the serial module.
IWemCurrentTag *EqTermoMbST5::tags() const
{
    return m_built ? currentTag() : nullptr;
}

void EqTermoMbST5::start(ProcessController *controller)
{
    EqTermoMB::start(controller);
    QMutexLocker lock(&readingsLock());
    // Lowered before the declarations are dropped: left over from an earlier start, it would let
    // tags() vouch for bindings that are no longer declared.
    m_built = false;
    clearDeclaredTags();
    // The cast gives null when the link leads to nothing or to an object without this interface,
    // and the queries then have no serial source.
    m_serial.reset(qobject_cast<IDPTermoMB *>(module().object()));
    startTagReading(controller);
    // Without a provider m_built stays false, which keeps the queries on the serial path until the
    // next start.
    if (currentTag())
        buildTags();
}

void EqTermoMbST5::buildTags()
{
    const QString path = tagPath();
    for (int p = 0; p < suspensionCount; ++p) {
        Suspension &pdv = m_pdv[std::size_t(p)];
        for (int s = 0; s < sensorsPerSuspension; ++s) {
            // Numbers run from 0 without padding, unlike the BOT module: the first tag is PDV0.T0
            // and the last PDV11.T5.
            const QString name = path + QStringLiteral(".PDV%1.T%2").arg(p).arg(s);
            pdv.sensorNames[std::size_t(s)] = name;
            // The bindings live in fixed arrays and are used again at each start, so old values
            // are wiped before the new declaration.
            pdv.sensors[std::size_t(s)].reset();
            declareTag(&pdv.sensors[std::size_t(s)], ReadTag, [name] { return name; });
        }
        pdv.maxName = path + QStringLiteral(".PDV%1.TMax").arg(p);
        pdv.max.reset();
        declareTag(&pdv.max, ReadTag, [name = pdv.maxName] { return name; });
        pdv.ageName = path + QStringLiteral(".PDV%1.Time").arg(p);
        pdv.age.reset();
        declareTag(&pdv.age, ReadTag, [name = pdv.ageName] { return name; });
    }
    m_errorName = path + QStringLiteral(".SYSTEM.ErrorFlag");
    m_error.reset();
    declareTag(&m_error, ReadTag, [name = m_errorName] { return name; });
    // Raised last, when each binding has been declared.
    m_built = true;
}

void EqTermoMbST5::workStop()
{
    {
        QMutexLocker lock(&readingsLock());
        m_built = false;
        // Declarations are dropped before the bindings they point at are reset.
        clearDeclaredTags();
        for (Suspension &pdv : m_pdv) {
            for (EqTagBinding &b : pdv.sensors)
                b.reset();
            pdv.sensorNames.fill(QString());
            pdv.max.reset();
            pdv.age.reset();
        }
        m_error.reset();
        m_serial.reset(nullptr);
    }
    EqTermoMB::workStop();
}

void EqTermoMbST5::refreshState()
{
    QMutexLocker lock(&readingsLock());
    refreshTags();
}

float EqTermoMbST5::tagTemperature(int pdv, int sensor) const
{
    // Both indexes must be in range already; the callers check them.
    const Suspension &s = m_pdv[std::size_t(pdv)];
    const EqTagBinding &b = s.sensors[std::size_t(sensor)];
    if (b.index < 0)
        return TermoValue::NoSensor;
    if (m_error.value == 1)
        return TermoValue::LinkLost;
    // The age belongs to the whole suspension, so an old measurement makes all its found sensors
    // stale together: 600 still passes, 601 does not.
    if (s.age.value > maxAge)
        return TermoValue::Stale;
    // Both limits are themselves valid: 1200 gives 120.0 and -500 gives -50.0, while 1201 is an
    // open circuit and -501 a short one.
    if (b.value > rawHigh)
        return TermoValue::OpenCircuit;
    if (b.value < rawLow)
        return TermoValue::ShortCircuit;
    return float(b.value) / 10.0f;
}

float EqTermoMbST5::temperature(int pdv, int sensor)
{
    // Tested before the source is chosen, because the serial module takes an unsigned number and
    // -1 would turn into a huge one. The upper limit is tested only for tags; the serial module
    // gets larger numbers as they are.
    if (pdv < 0)
        return TermoValue::NoSuspension;
    if (!tags()) {
        if (IDPTermoMB *serial = m_serial.get())
            return sensor < 0 ? TermoValue::NoSensor : serial->temperature(uint(pdv), sensor);
        return TermoValue::NoSource;
    }
    if (pdv >= suspensionCount)
        return TermoValue::NoSuspension;
    if (sensor < 0 || sensor >= sensorsPerSuspension)
        return TermoValue::NoSensor;
    return tagTemperature(pdv, sensor);
}

float EqTermoMbST5::maxTemperature(int pdv, bool *error)
{
    if (error)
        *error = false;
    if (!tags()) {
        if (pdv < 0)
            return TermoValue::NoSuspension;
        if (IDPTermoMB *serial = m_serial.get())
            return serial->maxTemperature(uint(pdv));
        return TermoValue::NoSource;
    }
    // An index past the last suspension needs no check of its own: temperature() gives
    // NoSuspension for each sensor, and that is what comes out.
    float r = temperature(pdv, 0);
    bool anyCode = TermoValue::isCodeRange(r);
    for (int s = 1; s < sensorsPerSuspension; ++s) {
        const float b = temperature(pdv, s);
        if (!TermoValue::isCodeRange(b)) {
            if (b > r || TermoValue::isCodeRange(r))
                r = b;
        } else {
            anyCode = true;
            r = qMin(r, b);
        }
    }
    if (error)
        *error = anyCode;
    return r;
}

QVector<float> EqTermoMbST5::temperatures(int pdv)
{
    if (pdv < 0)
        return {};
    // The serial module's list is handed on as it comes, so its length need not be six.
    if (!tags()) {
        if (IDPTermoMB *serial = m_serial.get())
            return serial->temperatures(uint(pdv));
        return {};
    }
    if (pdv >= suspensionCount)
        return {};
    // The same rules as one sensor: no bad reading passes as a temperature.
    QVector<float> values;
    values.reserve(sensorsPerSuspension);
    for (int s = 0; s < sensorsPerSuspension; ++s)
        values.append(tagTemperature(pdv, s));
    return values;
}

int EqTermoMbST5::sensorCount(int pdv) const
{
    return pdv >= 0 && pdv < suspensionCount ? sensorsPerSuspension : -1;
}

int EqTermoMbST5::tagValue(const QString &suffix)
{
    IWemCurrentTag *current = tags();
    if (!current)
        return 0;
    // The suffix is joined without a separator, so it must bring its own dot, as in
    // ".SYSTEM.ErrorFlag". A result of 0 may be the tag's real value or mean that it was not
    // found.
    const int index = current->tagIndex(tagPath() + suffix);
    return index >= 0 ? current->readValue(index) : 0;
}

void EqTermoMbST5::setTagValue(const QString &suffix, int value)
{
    // Before a start with a provider, after a stop or for an unknown tag the value is dropped
    // without notice.
    IWemCurrentTag *current = tags();
    if (!current)
        return;
    const int index = current->tagIndex(tagPath() + suffix);
    if (index >= 0)
        current->writeValue(index, value);
}

QString EqTermoMbST5::sensorTagName(int pdv, int sensor) const
{
    if (pdv < 0 || pdv >= suspensionCount || sensor < 0 || sensor >= sensorsPerSuspension)
        return QString();
    return m_pdv[std::size_t(pdv)].sensorNames[std::size_t(sensor)];
}

void EqTermoMbST5::copyContentTo(Component *target)
{
    // The sensor layout is constant, so the link and names copied by the base classes are all the
    // settings there are.
    EqTermoMB::copyContentTo(target);
}

void EqTermoMbST5::matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result)
{
    // Only the object name is compared, and only with flag 7 set; otherwise the result is left as
    // it was.
    if (flags.flag(7))
        matchText(objectName(), pattern, result);
}
