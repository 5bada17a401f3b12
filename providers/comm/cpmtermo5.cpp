/*
 * Turns the raw codes of resistance sensors into temperatures. A poll reads the state words of the
 * lines, then the codes two lines at a time, and computes only when the whole set has arrived, so
 * a failed exchange leaves the previous temperatures stored and raises noLink, which the
 * temperature getters report in their place. In emulation the stored temperatures drift at random
 * instead. Temperatures pass to the readers under one mutex per line.
 */
#include "providers/comm/cpmtermo5.h"

#include "providers/comm/modbusframe.h"
#include "providers/comm/serialline.h"

#include <QMutexLocker>
#include <QRandomGenerator>

#include <cmath>

namespace {

// Ohms of the cable per sensor position, subtracted when a line's tableOff is 0.
const double cpmTermo5PositionTable[CpmTermo5::sensorsPerLine] = {1.46, 1.21, 0.96, 0.71, 0.46, 0.21};
constexpr double cpmTermo5Divider = 475.0;
constexpr double cpmTermo5Alpha = 0.0043;

// Both limits themselves count as in range. NaN fails both comparisons and would come back as a
// reading, so sensorTemperature tests for it first.
float cpmTermo5Bounded(double t)
{
    if (t > 120.0)
        return IDPTermoMB::AboveRange;
    if (t < -50.0)
        return IDPTermoMB::BelowRange;
    return float(t);
}

} // namespace

CpmTermo5::CpmTermo5(QObject *parent)
    : ComPortModule(parent)
{
}

CpmTermo5::CpmTermo5()
    : CpmTermo5(nullptr)
{
}

CpmTermo5::~CpmTermo5()
{
    stopPolling();
}

float CpmTermo5::sensorTemperature(const Calibration &cal, int j, quint16 code, quint16 codeHigh, quint16 codeLow,
                                   float *resistance)
{
    const double a = cal.refHigh;
    const double b = cal.refLow;
    const double va = codeHigh;
    const double vb = codeLow;
    // The references fix the relation code = z + h * R / (R + 475), which is then solved for R.
    // With codes 14507 and 7981 for 80.6 and 41.2 ohms, h is about 100000 and z about -1; a sensor
    // code of 10038 gives about 53.0 ohms, less 0.2 for the cable, hence about -0.9 °C.
    const double gA = a / (a + cpmTermo5Divider);
    const double gB = b / (b + cpmTermo5Divider);
    const double h = (va - vb) / (gA - gB);
    const double z = va - gA * h;
    double r = cpmTermo5Divider * (double(code) - z) / (z + h - double(code));
    if (cal.tableOff == 0 && j >= 0 && j < sensorsPerLine)
        r -= cpmTermo5PositionTable[j];
    r -= (5 - j) * double(cal.cableStep) + double(cal.cableBase);
    if (resistance)
        *resistance = float(r);
    const double t = (r / double(cal.r0) - 1.0) / cpmTermo5Alpha;
    // A code equal to both references (a line reading zeros) gives no number at all.
    if (std::isnan(t))
        return LineFault;
    return cpmTermo5Bounded(t);
}

void CpmTermo5::copyContentTo(Component *target)
{
    ComPortModule::copyContentTo(target);
    if (auto *other = qobject_cast<CpmTermo5 *>(target))
        other->setAdress(adress());
}

QByteArray CpmTermo5::makeRequest(quint8 function, quint16 reg, quint16 count) const
{
    return ModbusFrame::request(quint8(adress()), function, reg, count);
}

bool CpmTermo5::transact(QSerialPort *port, quint8 function, quint16 reg, quint16 count, QByteArray &answer)
{
    // A write is echoed in 8 bytes; a read brings two bytes per register plus address, function,
    // byte count and two checksum bytes, so 16 registers make 37.
    const int size = function == 6 ? 8 : 2 * count + 5;
    return modbusTransaction(port, makeRequest(function, reg, count), size, answer);
}

bool CpmTermo5::poll(QSerialPort *port, bool emulation)
{
    if (!enable())
        return true;
    if (emulation || emulate()) {
        emulateReadings();
        return true;
    }
    if (!port)
        return true;
    QByteArray answer;
    if (transact(port, ModbusFrame::readHolding, 0x1060, lineCount, answer)) {
        setNoLink(true);
        return false;
    }
    for (int k = 0; k < lineCount; ++k)
        m_lines[size_t(k)].state = ModbusFrame::wordAt(answer, 3 + 2 * k);
    for (int first = 0; first < lineCount; first += 2) {
        SerialLine::pause(5);
        // Each line has 8 registers, so first = 2 reads from 0x1010; the second line's codes start
        // 16 bytes after the first's, at 19.
        if (transact(port, ModbusFrame::readHolding, quint16(0x1000 + 8 * first), 16, answer)) {
            setNoLink(true);
            return false;
        }
        storeLineCodes(first, answer, 3);
        storeLineCodes(first + 1, answer, 19);
    }
    computeTemperatures();
    setNoLink(false);
    return true;
}

void CpmTermo5::storeLineCodes(int line, const QByteArray &answer, int offset)
{
    Line &l = m_lines[size_t(line)];
    for (int j = 0; j < sensorsPerLine; ++j)
        l.codes[size_t(j)] = ModbusFrame::wordAt(answer, offset + 2 * j);
    l.codeLow = ModbusFrame::wordAt(answer, offset + 12);
    l.codeHigh = ModbusFrame::wordAt(answer, offset + 14);
}

void CpmTermo5::computeTemperatures()
{
    for (int k = 0; k < lineCount; ++k) {
        Line &l = m_lines[size_t(k)];
        for (int j = 0; j < sensorsPerLine; ++j) {
            // A line in fault gets this for each sensor, and its resistances keep their last
            // values.
            float t = LineFault;
            if (l.state <= faultState) {
                float r = 0.0f;
                t = sensorTemperature(l.cal, j, l.codes[size_t(j)], l.codeHigh, l.codeLow, &r);
                l.resistance[size_t(j)] = r;
            }
            setTemperature(k, j, t);
        }
    }
}

void CpmTermo5::emulateReadings()
{
    QRandomGenerator *random = QRandomGenerator::global();
    for (int k = 0; k < lineCount; ++k) {
        Line &l = m_lines[size_t(k)];
        l.state = 0;
        // The drift of -1.0 to 1.0 is common to the line's sensors; each adds its own noise of
        // -0.3 to 0.3.
        const double drift = (int(random->bounded(21u)) - 10) / 10.0;
        for (int j = 0; j < sensorsPerLine; ++j) {
            // A stored limit status is taken back to the limit itself, so that a sensor that
            // drifted out can return: 119.8 plus 1.0 is stored as AboveRange and goes on from
            // 120.0.
            double t = storedTemperature(k, j);
            if (t == double(AboveRange))
                t = 120.0;
            else if (t == double(BelowRange))
                t = -50.0;
            const double noise = (int(random->bounded(7u)) - 3) / 10.0;
            t += drift + noise;
            // The inverse of the formula in sensorTemperature, without the cable: 0 °C gives r0.
            l.resistance[size_t(j)] = float((t * cpmTermo5Alpha + 1.0) * double(l.cal.r0));
            setTemperature(k, j, cpmTermo5Bounded(t));
        }
    }
    setNoLink(false);
}

void CpmTermo5::setTemperature(int line, int sensor, float t)
{
    Line &l = m_lines[size_t(line)];
    QMutexLocker lock(&l.mutex);
    l.temps[size_t(sensor)] = t;
}

float CpmTermo5::storedTemperature(int line, int sensor) const
{
    const Line &l = m_lines[size_t(line)];
    QMutexLocker lock(&l.mutex);
    return l.temps[size_t(sensor)];
}

float CpmTermo5::resistance(uint line, int sensor) const
{
    if (line >= uint(lineCount) || sensor < 0 || sensor >= sensorsPerLine)
        return 0.0f;
    return m_lines[line].resistance[size_t(sensor)];
}

float CpmTermo5::temperature(uint line, int sensor)
{
    if (line >= uint(lineCount))
        return LineOutOfRange;
    if (sensor >= sensorsPerLine)
        return BadSensor;
    if (noLink())
        return NoLink;
    if (sensor < 0)
        return 0.0f;
    return storedTemperature(int(line), sensor);
}

float CpmTermo5::maxTemperature(uint line)
{
    if (line >= uint(lineCount))
        return LineOutOfRange;
    if (noLink())
        return NoLink;
    float highest = storedTemperature(int(line), 0);
    for (int j = 1; j < sensorsPerLine; ++j)
        highest = qMax(highest, storedTemperature(int(line), j));
    return highest;
}

int CpmTermo5::sensorCount(uint)
{
    return sensorsPerLine;
}

QVector<float> CpmTermo5::temperatures(uint line)
{
    QVector<float> list;
    if (line >= uint(lineCount))
        return list;
    const bool lost = noLink();
    // The lock is taken per sensor, so a list read during a poll can mix old and new temperatures.
    for (int j = 0; j < sensorsPerLine; ++j)
        list.append(lost ? NoLink : storedTemperature(int(line), j));
    return list;
}
