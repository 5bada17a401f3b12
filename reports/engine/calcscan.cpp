/*
 * Character tests, operator codes and parenthesis matching for formula texts, all working on
 * single Latin-1 bytes and keeping no state.
 */
#include "reports/engine/calcscan.h"

#include <QString>

bool isCalcBlank(char c)
{
    return c == ' ' || c == '\r' || c == '\n';
}

bool isCalcWordChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
}

int calcOperatorCode(char c)
{
    switch (c) {
    case '+':
        return 1;
    case '-':
        return 2;
    case '*':
        return 3;
    case '/':
        return 4;
    default:
        return 0;
    }
}

// The stack holds the indices of groups still open, so each ")" closes the innermost. For "(a(b)"
// entry 2 gets 4 and entry 0 keeps -1. A ")" with nothing open is passed over here and leaves no
// mark.
bool matchCalcParentheses(const QByteArray &latin, QVector<int> &closing, int &tooDeep)
{
    closing.fill(0, latin.size());
    QVector<int> open;
    for (int k = 0; k < latin.size(); ++k) {
        if (latin.at(k) == '(') {
            if (open.size() == maxCalcNesting) {
                tooDeep = k;
                return false;
            }
            closing[k] = -1;
            open.append(k);
        } else if (latin.at(k) == ')' && !open.isEmpty()) {
            closing[open.takeLast()] = k;
        }
    }
    return true;
}

QString calcNestingError(int position)
{
    return QStringLiteral("Некорректное выражение: скобки вложены глубже %1 уровней, поз. %2")
        .arg(maxCalcNesting)
        .arg(position);
}
