#pragma once

#include "providers/comm/comportmodule.h"
#include "providers/comm/idptermomb.h"

#include <QStringList>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// One addressable sensor of an MLN line, known by its 8-byte code.
struct MlnSensor
{
    // All eight digit pairs of the code text were hexadecimal numbers.
    bool valid = false;
    quint8 code[8] = {};
    std::atomic<float> temperature{0.0f};
};

// The MLN thermometry module: 12 lines of addressable sensors, each sensor measured on
// its own over Modbus RTU. Every poll advances each line by at most one sensor: it asks
// the line's status, reads the result of the measurement started last time, and starts
// the next one, so the sensors of a line are measured round-robin.
//
// The sensors are configured as code texts of 16 hexadecimal digits (blanks allowed
// anywhere); only line 0 has a property (sens00). A result is a signed 16-bit word in
// sixteenths of a degree.
class CpmTermoMLN : public ComPortModule, public IDPTermoMB
{
    Q_OBJECT
    Q_INTERFACES(IDPTermoMB)
    Q_PROPERTY(QStringList sens00 READ sens00 WRITE setSens00 NOTIFY sens00Changed)
public:
    // The registers of line l start at lineBase + lineStride × l.
    static constexpr quint16 lineBase = 0x1000;
    static constexpr quint16 lineStride = 11;
    static constexpr int settleMs = 100;

    Q_INVOKABLE explicit CpmTermoMLN(QObject *parent);
    Q_INVOKABLE CpmTermoMLN();
    ~CpmTermoMLN() override;

    QStringList sens00() const { return m_codeTexts[0]; }
    void setSens00(const QStringList &codes);

    // The request builders fill the array with a whole frame for this module's address.
    void makeStatusRequest(QByteArray &request, int line) const;
    void makeRomRequest(QByteArray &request, int line) const;
    void makeResultRequest(QByteArray &request, int line) const;
    void makeSensorCommandRequest(QByteArray &request, int line, const quint8 code[8]) const;
    // The code of a configured sensor of the line; nothing for an index out of range.
    void makeMeasureRequest(QByteArray &request, int line, int sensor) const;
    // The search command: 3 for the first step, 4 for the following ones.
    void makeLineCommandRequest(QByteArray &request, int line, bool first) const;
    // The exchange (true on failure); on success the answer replaces the request.
    bool transact(QSerialPort *port, QByteArray &request);
    static quint16 wordAt(const QByteArray &bytes, int offset);
    // Reads a code text into the sensor; marks it not valid at the first pair that is no
    // hexadecimal number, a missing pair included.
    static void parseSensorCode(MlnSensor &sensor, const QString &text);

    bool poll(QSerialPort *port, bool emulation) override;
    // Builds every line's sensors from the code texts. The line's thread is not running.
    void start(ProcessController *controller) override;
    void copyContentTo(Component *target) override;

    // --- IDPTermoMB
    float temperature(uint line, int sensor) override;
    // The module computes no maximum: 0 for every line in range.
    float maxTemperature(uint line) override;
    int sensorCount(uint line) override;
    QVector<float> temperatures(uint line) override;

signals:
    void sens00Changed();

private:
    struct Line
    {
        int step = 0;         // 1 while a measurement runs
        int sensorIndex = 0;  // the sensor measured next
        std::vector<std::unique_ptr<MlnSensor>> sensors;
    };

    void buildLineSensors(int line);
    // One step of a line (true on failure).
    bool pollLine(QSerialPort *port, int line);
    // Starts the measurement of the line's current sensor.
    bool startMeasurement(QSerialPort *port, Line &l, int line);

    std::array<QStringList, lineCount> m_codeTexts;
    std::array<Line, lineCount> m_lines;
};
