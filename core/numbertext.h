#pragma once

#include <QString>

// Numbers shown with a count of places that came from outside: a page file, a device's
// register description, a database, a script. The conversion inside Qt aborts the program
// on a precision of billions, so every such number is formatted here, within bounds.
namespace numbertext {

// The most places after the point that a double fills: the least one, 2 to the power
// -1074, has its last non-zero digit there. More places would only add zeros.
constexpr int maxPlaces = 1074;
// The places as the formatter takes them: at most maxPlaces; a negative count is Qt's
// default of six, as QString::number takes it (and the scripts' FloatToStr with it).
int boundedPlaces(int places);

// The value in fixed point with `places` after the point (taken as boundedPlaces does),
// as QString::number(value, 'f', places) gives it.
QString fixed(double value, int places);

// An int with `places` implied decimals, as a device sends a fixed-point register: 1234
// with 2 places is "12.34", with 12 places "0.000000001234". The point is shifted within
// the digits, so the text is exact. Up to maxPlaces places it is in fixed point; more
// would only be a longer row of zeros before the digits, so the same number is given in
// exponent form ("1.234e-2147483644"). No places, or negative ones, show the int.
QString impliedDecimals(int value, int places);

// The value divided by 10 to the power `places`, in double, for a curve or a sum rather
// than a text: with a double's rounding, however many the places (a point position of
// INT_MAX gives 0, as the quotient is below every double). No places, or negative ones,
// give the value itself.
double shifted(double value, int places);

} // namespace numbertext
