#pragma once

#include <QByteArray>
#include <QVector>

// The text rules that the report calculations and the arithmetic formulas share; both
// walk the Latin-1 bytes of a formula.

// Blanks between operands and operators: space, carriage return, line feed.
bool isCalcBlank(char c);

// A name or number is a run of A-Z, a-z, 0-9, "." and "_".
bool isCalcWordChar(char c);

// The operator codes both calculations use: 1 "+", 2 "-", 3 "*", 4 "/"; 0 for any other
// character.
int calcOperatorCode(char c);

// The deepest that parentheses may nest in a formula: the parsers go one call deeper for
// each level.
constexpr int maxCalcNesting = 1000;

// For every "(" of the text the index of its ")", -1 where there is none; other entries
// are not read. Found in one pass, so that the parsers of the groups never scan the text
// again. False, with tooDeep the index of the first "(" past maxCalcNesting levels, when
// the parentheses nest deeper.
bool matchCalcParentheses(const QByteArray &latin, QVector<int> &closing, int &tooDeep);

// The failure of a formula whose parentheses nest too deep, at the position of the first
// "(" too deep told as the parser tells positions (a report cell's from 1, an arithmetic
// formula's from 0).
QString calcNestingError(int position);
