#pragma once

#include <QByteArray>

// The text rules that the report calculations and the arithmetic formulas share; both
// walk the Latin-1 bytes of a formula.

// Blanks between operands and operators: space, carriage return, line feed.
bool isCalcBlank(char c);

// A name or number is a run of A-Z, a-z, 0-9, "." and "_".
bool isCalcWordChar(char c);

// The operator codes both calculations use: 1 "+", 2 "-", 3 "*", 4 "/"; 0 for any other
// character.
int calcOperatorCode(char c);

// From the "(" at i, the matching ")": i is left on it, or at the end of the text when
// there is none.
bool findClosingParenthesis(const QByteArray &latin, int &i);
