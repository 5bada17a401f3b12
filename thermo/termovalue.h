#pragma once

// A thermometry reading is one float: degrees Celsius below 3000, else one of these
// status codes standing where there is no temperature to give. Thermometry tags carry
// tenths of a degree as integers; everything that leaves a module is in degrees.
namespace TermoValue {

constexpr float NoSource = 3000.0f;      // no provider that serves tags, no serial module
constexpr float LinkLost = 3001.0f;      // the module's error flag is set, or no link
constexpr float NoSuspension = 3002.0f;  // no module serves the suspension
constexpr float ShortCircuit = 3010.0f;  // reading below -50 degrees
constexpr float OpenCircuit = 3011.0f;   // reading above 120 degrees, or raw beyond limit
constexpr float Stale = 3012.0f;         // the last measurement is too old
constexpr float NoSensor = 3013.0f;      // sensor outside the suspension, or its tag missing

// The most sensors a suspension is read and shown with. The count comes from the project
// file, and each sensor is a tag and a cell of its own: a count of billions never ended
// the start.
constexpr int maxSensorCount = 1000;

// Codes are compared exactly with these whole numbers.
inline bool isStatusCode(float value)
{
    return value == NoSource || value == LinkLost || value == NoSuspension || value == ShortCircuit
        || value == OpenCircuit || value == Stale || value == NoSensor;
}

// From 3000 up a value counts as a code wherever a maximum is taken.
inline bool isCodeRange(float value)
{
    return value >= NoSource;
}

} // namespace TermoValue
