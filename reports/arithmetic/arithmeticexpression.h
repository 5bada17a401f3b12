#pragma once

#include "reports/arithmetic/arithmeticabstract.h"

#include <QByteArray>
#include <QVector>

class ArithmeticStorage;

// A formula, or a parenthesised group of one: operands joined by + - * /, "*" and "/"
// binding before "+" and "-", each side taken from left to right. Every operand needs an
// operator before the next one ("5 3" is refused); a minus before an operand negates it.
// Parentheses nested deeper than maxCalcNesting levels are refused. All nodes of a formula
// are its Qt children.
//
// The host parses once (setExpression), fills the storage's names, then computes (calc)
// as often as it likes.
class ArithmeticExpression : public ArithmeticAbstract
{
    Q_OBJECT
public:
    explicit ArithmeticExpression(QObject *parent = nullptr);

    // Parses the text; without a storage the formula makes one of its own (storage()).
    // False, with lastError() telling why and where, when the text is no formula; the
    // formula then holds no operands.
    bool setExpression(const QString &text, IArithmeticStorage *storage) override;
    // After a text that did not parse: false, with the parse's reason in lastError().
    // An empty formula computes to 0.
    bool calc() override;
    void dump(QStringList &lines, const QString &indent) const override;
    QString description() const override;
    QString operandName() const override { return text(); }

    // The formula's text; a group's is its part of the formula's.
    QString text() const { return m_text.mid(m_begin, m_end - m_begin); }
    IArithmeticStorage *storage() const { return m_storage; }
    QVector<ArithmeticAbstract *> operands() const { return m_operands; }

private:
    struct Scan;

    // Parses this node's part of the formula's text.
    bool parse(const Scan &scan);
    // The operand that starts at i, appended to the operands; i is left on its last
    // character. nullptr when the text there is none.
    ArithmeticAbstract *parseOperand(const Scan &scan, int &i);
    // "Некорректное выражение" in this node's text, at the index of the formula's text
    // told 0-based from the node's start; false.
    bool refuse(int position);
    void clearOperands();
    bool reduce();

    // The whole formula's text, shared by its groups rather than copied into each: the
    // copies grew as the square of the nesting.
    QString m_text;
    int m_begin = 0; // this node's part of m_text
    int m_end = 0;
    bool m_parsed = true;
    QString m_parseError;
    IArithmeticStorage *m_storage = nullptr;
    ArithmeticStorage *m_ownStorage = nullptr;
    QVector<ArithmeticAbstract *> m_operands;
};
