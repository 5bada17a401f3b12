#pragma once

#include "reports/arithmetic/arithmeticabstract.h"

#include <QByteArray>
#include <QVector>

class ArithmeticStorage;

// A formula, or a parenthesised group of one: operands joined by + - * /, "*" and "/"
// binding before "+" and "-", each side taken from left to right. Every operand needs an
// operator before the next one ("5 3" is refused); a minus before an operand negates it.
// All nodes of a formula are its Qt children.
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
    QString operandName() const override { return m_text; }

    QString text() const { return m_text; }
    IArithmeticStorage *storage() const { return m_storage; }
    QVector<ArithmeticAbstract *> operands() const { return m_operands; }

private:
    bool parse();
    // The operand that starts at i, appended to the operands; i is left on its last
    // character. nullptr when the text there is none.
    ArithmeticAbstract *parseOperand(const QByteArray &latin, int &i);
    // "Некорректное выражение" at a 0-based position of this node's text; false.
    bool refuse(int position);
    void clearOperands();
    bool reduce();

    QString m_text;
    bool m_parsed = true;
    QString m_parseError;
    IArithmeticStorage *m_storage = nullptr;
    ArithmeticStorage *m_ownStorage = nullptr;
    QVector<ArithmeticAbstract *> m_operands;
};
