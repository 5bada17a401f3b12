/*
 * Runs a small state machine per line. Starting the module turns the code texts into sensors; each
 * poll then asks a line's status and, if it is idle, collects the result of the running
 * measurement and starts the next. With three sensors, the first poll starts sensor 0 and the
 * second reads it and starts sensor 1, so each is renewed every third poll at best. One byte array
 * carries an exchange: the builder fills it with the request and transact replaces it with the
 * answer.
 */
#include "providers/comm/cpmtermomln.h"

#include "providers/comm/modbusframe.h"
#include "providers/comm/serialline.h"

namespace {

quint16 cpmTermoMlnRegister(int line, int offset)
{
    return quint16(CpmTermoMLN::lineBase + CpmTermoMLN::lineStride * line + offset);
}

// The value of a hexadecimal digit, -1 for any other character.
int cpmTermoMlnHexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

CpmTermoMLN::CpmTermoMLN(QObject *parent)
    : ComPortModule(parent)
{
}

CpmTermoMLN::CpmTermoMLN()
    : CpmTermoMLN(nullptr)
{
}

CpmTermoMLN::~CpmTermoMLN()
{
    stopPolling();
}

void CpmTermoMLN::setSens00(const QStringList &codes)
{
    if (m_codeTexts[0] == codes)
        return;
    // The sensors themselves are built in start, so a new list takes effect only at the next
    // start.
    m_codeTexts[0] = codes;
    emit sens00Changed();
}

void CpmTermoMLN::makeStatusRequest(QByteArray &request, int line) const
{
    request = ModbusFrame::readRequest(quint8(adress()), cpmTermoMlnRegister(line, 0), 2);
}

void CpmTermoMLN::makeRomRequest(QByteArray &request, int line) const
{
    request = ModbusFrame::readRequest(quint8(adress()), cpmTermoMlnRegister(line, 2), 4);
}

void CpmTermoMLN::makeResultRequest(QByteArray &request, int line) const
{
    request = ModbusFrame::readRequest(quint8(adress()), cpmTermoMlnRegister(line, 6), 5);
}

void CpmTermoMLN::makeSensorCommandRequest(QByteArray &request, int line, const quint8 code[8]) const
{
    // Each register holds code byte 2k+1 high and 2k low.
    QVector<quint16> words{2};
    // The braces above make one element, the command word 2. The text 0102030405060708 is held
    // last pair first, so the words that follow are 0x0708, 0x0506, 0x0304 and 0x0102.
    for (int k = 0; k < 4; ++k)
        words.append(quint16((code[2 * k + 1] << 8) | code[2 * k]));
    request = ModbusFrame::writeRequest(quint8(adress()), cpmTermoMlnRegister(line, 1), words);
}

void CpmTermoMLN::makeMeasureRequest(QByteArray &request, int line, int sensor) const
{
    if (line < 0 || line >= lineCount)
        return;
    const auto &sensors = m_lines[size_t(line)].sensors;
    if (sensor < 0 || sensor >= int(sensors.size()))
        return;
    makeSensorCommandRequest(request, line, sensors[size_t(sensor)]->code);
}

void CpmTermoMLN::makeLineCommandRequest(QByteArray &request, int line, bool first) const
{
    request = ModbusFrame::writeRequest(quint8(adress()), cpmTermoMlnRegister(line, 1), {quint16(first ? 3 : 4)});
}

bool CpmTermoMLN::transact(QSerialPort *port, QByteArray &request)
{
    if (request.size() < 6)
        return true;
    const quint8 function = quint8(request.at(1));
    const int size = ModbusFrame::answerSize(function, ModbusFrame::wordAt(request, 4));
    QByteArray answer;
    if (modbusTransaction(port, request, size, answer))
        return true;
    request = answer;
    return false;
}

quint16 CpmTermoMLN::wordAt(const QByteArray &bytes, int offset)
{
    return ModbusFrame::wordAt(bytes, offset);
}

void CpmTermoMLN::parseSensorCode(MlnSensor &sensor, const QString &text)
{
    QString digits = text.simplified();
    digits.remove(QLatin1Char(' '));
    sensor.valid = true;
    for (int k = 0; k < 8; ++k) {
        const QStringRef pair = digits.midRef(2 * k, 2);
        const int high = pair.size() == 2 ? cpmTermoMlnHexDigit(pair.at(0)) : -1;
        const int low = pair.size() == 2 ? cpmTermoMlnHexDigit(pair.at(1)) : -1;
        if (high < 0 || low < 0) {
            sensor.valid = false;
            return;
        }
        // The first pair goes to the last code byte. Bytes stored before a bad pair stay, so the
        // code may be used only while valid is set.
        sensor.code[7 - k] = quint8(high * 16 + low);
    }
}

void CpmTermoMLN::buildLineSensors(int line)
{
    Line &l = m_lines[size_t(line)];
    l.sensors.clear();
    for (const QString &text : m_codeTexts[size_t(line)]) {
        // Held by pointer because the atomic temperature makes a sensor immovable. A bad text
        // still takes its place, so sensor indexes match the positions in the list.
        auto sensor = std::make_unique<MlnSensor>();
        parseSensorCode(*sensor, text);
        l.sensors.push_back(std::move(sensor));
    }
    l.step = 0;
    l.sensorIndex = 0;
}

void CpmTermoMLN::start(ProcessController *controller)
{
    ComPortModule::start(controller);
    for (int line = 0; line < lineCount; ++line)
        buildLineSensors(line);
}

void CpmTermoMLN::copyContentTo(Component *target)
{
    ComPortModule::copyContentTo(target);
    if (auto *other = qobject_cast<CpmTermoMLN *>(target))
        other->setAdress(adress());
}

bool CpmTermoMLN::poll(QSerialPort *port, bool emulation)
{
    if (!enable() || emulation || emulate() || !port)
        return true;
    for (int line = 0; line < lineCount; ++line) {
        const bool failed = pollLine(port, line);
        setNoLink(failed);
        if (failed)
            return false;
    }
    return true;
}

bool CpmTermoMLN::pollLine(QSerialPort *port, int line)
{
    Line &l = m_lines[size_t(line)];
    const int count = int(l.sensors.size());
    if (count == 0)
        return false;
    QByteArray request;
    makeStatusRequest(request, line);
    if (transact(port, request))
        return true;
    const quint16 s = wordAt(request, 3);
    const quint16 b = wordAt(request, 5);
    // The line is free when the first word is 0 and the second is 0 or at least 256; a second word
    // of 1 to 255 means busy.
    if (!(s == 0 && (b == 0 || b >= 256)))
        return false; // busy: asked again next cycle
    SerialLine::pause(settleMs);
    if (l.step == 1) {
        makeResultRequest(request, line);
        if (transact(port, request))
            return true;
        if (l.sensorIndex >= count) {
            l.sensorIndex = 0;
            l.step = 0;
            return false;
        }
        // The cast keeps the sign: 0xFF5E is -162 and gives -10.125 degrees, while 0x0191 is 401
        // and gives 25.0625.
        l.sensors[size_t(l.sensorIndex)]->temperature = float(qint16(wordAt(request, 3))) * 0.0625f;
        ++l.sensorIndex;
        // Cleared before the next start, so that a failed start is not followed by reading the
        // result of a measurement that was not started.
        l.step = 0;
        SerialLine::pause(settleMs);
    } else if (l.step != 0) {
        l.step = 0;
        return false;
    }
    return startMeasurement(port, l, line);
}

bool CpmTermoMLN::startMeasurement(QSerialPort *port, Line &l, int line)
{
    if (l.sensorIndex >= int(l.sensors.size()))
        l.sensorIndex = 0;
    MlnSensor &sensor = *l.sensors[size_t(l.sensorIndex)];
    if (!sensor.valid) {
        sensor.temperature = BadSensor;
        l.step = 0;
        ++l.sensorIndex;
        return false;
    }
    QByteArray request;
    makeMeasureRequest(request, line, l.sensorIndex);
    // A start that fails is tried again next cycle with the same sensor.
    if (!transact(port, request))
        l.step = 1;
    // A failed start is reported as success too, so it does not set noLink; only the status and
    // result reads do.
    return false;
}

float CpmTermoMLN::temperature(uint line, int sensor)
{
    if (line >= uint(lineCount))
        return LineOutOfRange;
    const auto &sensors = m_lines[line].sensors;
    if (sensor < 0 || sensor >= int(sensors.size()))
        return BadSensor;
    if (noLink())
        return NoLink;
    // Reads 0 until the sensor's first result has come in.
    return sensors[size_t(sensor)]->temperature;
}

float CpmTermoMLN::maxTemperature(uint line)
{
    return line >= uint(lineCount) ? LineOutOfRange : 0.0f;
}

int CpmTermoMLN::sensorCount(uint line)
{
    return line >= uint(lineCount) ? -1 : int(m_lines[line].sensors.size());
}

QVector<float> CpmTermoMLN::temperatures(uint line)
{
    QVector<float> list;
    if (line >= uint(lineCount))
        return list;
    const bool lost = noLink();
    for (const auto &sensor : m_lines[line].sensors)
        list.append(lost ? NoLink : sensor->temperature.load());
    return list;
}
