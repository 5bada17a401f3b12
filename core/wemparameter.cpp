/*
 * Turns a raw integer into the shown value by running the transform steps in list order, and turns
 * a shown value back by running them last to first with each operation inverted. Both directions
 * read the step texts through the same parser, so an unreadable step is skipped both ways. Only
 * the way back rounds and clamps to the int range. With "/10" and "+0.5", raw 25 shows as 3.0, and
 * 3.0 returns as (3.0 - 0.5) * 10 = 25.
 */
#include "core/wemparameter.h"

#include <cmath>
#include <limits>

namespace {

struct Step
{
    QChar op;
    double number = 0;
};

// A step without a number that converts is no step at all.
bool readStep(const QString &text, Step *step)
{
    // The operator is taken with at(0) below, which needs at least one character.
    if (text.isEmpty())
        return false;
    bool ok = false;
    // QString::toDouble always reads with the C locale, so "." is the decimal point on
    // every operator's machine.
    const double number = text.mid(1).toDouble(&ok);
    if (!ok)
        return false;
    step->op = text.at(0);
    step->number = number;
    return true;
}

int roundToInt(double value)
{
    // NaN compares false with both limits and would reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    const double rounded = std::round(value);
    // Converting an out-of-range double to int is undefined, so the limits come first: 3e9 gives
    // 2147483647.
    if (rounded >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (rounded <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(rounded);
}

} // namespace

bool WemParameter::hasTransform() const
{
    return !transform.isEmpty();
}

double WemParameter::fromRaw(int raw) const
{
    double value = raw;
    for (const QString &text : transform) {
        Step step;
        if (!readStep(text, &step))
            continue;
        switch (step.op.unicode()) {
        case '*':
            value *= step.number;
            break;
        case '/':
            if (step.number != 0)
                value /= step.number;
            break;
        case '+':
            value += step.number;
            break;
        case '-':
            value -= step.number;
            break;
        default:
            break;
        }
    }
    return value;
}

int WemParameter::toRaw(double shown) const
{
    double value = shown;
    for (int i = transform.size() - 1; i >= 0; --i) {
        Step step;
        if (!readStep(transform.at(i), &step))
            continue;
        switch (step.op.unicode()) {
        case '*':
            // A "*0" has no inverse; the value passes it unchanged instead of becoming infinite.
            if (step.number != 0)
                value /= step.number;
            break;
        case '/':
            // A "/0" that reading skipped must not zero the value on the way back.
            if (step.number != 0)
                value *= step.number;
            break;
        case '+':
            value -= step.number;
            break;
        case '-':
            value += step.number;
            break;
        default:
            break;
        }
    }
    return roundToInt(value);
}

bool WemParameter::operator==(const WemParameter &other) const
{
    return name == other.name && tagName == other.tagName && transform == other.transform
        && values == other.values && decimals == other.decimals;
}
