#pragma once

#include "providers/comm/comportmodule.h"
#include "providers/comm/idptermomb.h"

#include <QMutex>

#include <array>
#include <atomic>

// The ST5 thermometry module: 12 lines of 6 resistance sensors, asked over Modbus RTU for
// the lines' state words and raw converter codes, from which this program computes the
// temperatures. Each line carries two reference resistors (80.6 and 41.2 ohms) whose
// codes fix the line's scale; the code is taken to be linear in R / (R + 475).
class CpmTermo5 : public ComPortModule, public IDPTermoMB
{
    Q_OBJECT
    Q_INTERFACES(IDPTermoMB)
public:
    static constexpr int sensorsPerLine = 6;
    // A line whose state word is above this reports a fault.
    static constexpr quint16 faultState = 600;

    // A line's calibration, fixed at construction.
    struct Calibration
    {
        int tableOff = 1;          // 0: the position table is subtracted
        float refHigh = 80.6f;     // ohms of the reference in register 7
        float refLow = 41.2f;      // ohms of the reference in register 6
        float r0 = 53.0f;          // sensor ohms at 0 °C
        float cableStep = 0.0f;    // ohms per position step, (5 - j) steps for sensor j
        float cableBase = 0.2f;    // ohms off every sensor
    };

    Q_INVOKABLE explicit CpmTermo5(QObject *parent);
    Q_INVOKABLE CpmTermo5();
    ~CpmTermo5() override;

    // The temperature of sensor j from its code and the codes of the two references
    // (high: register 7, low: register 6), or a status code; the resistance goes to
    // *resistance.
    static float sensorTemperature(const Calibration &cal, int j, quint16 code, quint16 codeHigh, quint16 codeLow,
                                   float *resistance);

    bool poll(QSerialPort *port, bool emulation) override;
    // Function 3 or 6 (true on failure).
    bool transact(QSerialPort *port, quint8 function, quint16 reg, quint16 count, QByteArray &answer);
    QByteArray makeRequest(quint8 function, quint16 reg, quint16 count) const;

    float resistance(uint line, int sensor) const;

    void copyContentTo(Component *target) override;

    // --- IDPTermoMB
    float temperature(uint line, int sensor) override;
    float maxTemperature(uint line) override;
    int sensorCount(uint line) override;
    QVector<float> temperatures(uint line) override;

private:
    struct Line
    {
        Calibration cal;
        std::array<std::atomic<float>, sensorsPerLine> resistance{};
        std::array<quint16, sensorsPerLine> codes{};
        quint16 codeHigh = 0;  // register 7
        quint16 codeLow = 0;   // register 6
        quint16 state = faultState;
        mutable QMutex mutex;  // guards temps
        std::array<float, sensorsPerLine> temps{};
    };

    void storeLineCodes(int line, const QByteArray &answer, int offset);
    void computeTemperatures();
    void emulateReadings();
    void setTemperature(int line, int sensor, float t);
    float storedTemperature(int line, int sensor) const;

    std::array<Line, lineCount> m_lines;
};
