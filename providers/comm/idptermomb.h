#pragma once

#include <QVector>
#include <QtGlobal>
#include <QtPlugin>

// Temperatures of a serial thermometry module by line (0 .. 11) and sensor (from 0), for
// the thermometry equipment, which links to the module and asks it for this interface.
// Called on the GUI thread while the line's thread polls the module.
//
// A value is degrees Celsius or one of the status codes below, which stand in a
// temperature's place.
class IDPTermoMB
{
public:
    static constexpr float NoLink = 3001.0f;          // the module does not answer
    static constexpr float LineOutOfRange = 3002.0f;  // line index outside 0 .. 11
    static constexpr float BelowRange = 3010.0f;      // computed below -50 °C
    static constexpr float AboveRange = 3011.0f;      // computed above 120 °C
    static constexpr float LineFault = 3012.0f;       // the line reports a fault or reads no number
    static constexpr float BadSensor = 3013.0f;       // sensor index outside the line, or its code not valid

    static constexpr int lineCount = 12;

    virtual float temperature(uint line, int sensor) = 0;
    // The highest value of the line (where the module computes one).
    virtual float maxTemperature(uint line) = 0;
    virtual int sensorCount(uint line) = 0;
    // Every sensor of the line in order; empty for a line out of range.
    virtual QVector<float> temperatures(uint line) = 0;

protected:
    // Never deleted through the interface: the module component owns itself.
    ~IDPTermoMB() = default;
};

Q_DECLARE_INTERFACE(IDPTermoMB, "wem.dataprov.IDPTermoMB/1.0")
