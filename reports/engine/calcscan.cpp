#include "reports/engine/calcscan.h"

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

bool findClosingParenthesis(const QByteArray &latin, int &i)
{
    int depth = 0;
    for (int k = i + 1; k < latin.size(); ++k) {
        if (latin.at(k) == '(') {
            ++depth;
        } else if (latin.at(k) == ')') {
            if (depth == 0) {
                i = k;
                return true;
            }
            --depth;
        }
    }
    i = latin.size();
    return false;
}
