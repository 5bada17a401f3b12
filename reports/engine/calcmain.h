#pragma once

#include "reports/engine/calcabstract.h"
#include "reports/engine/ireportcalc.h"

#include <QByteArray>
#include <QList>
#include <QVector>

// An expression of a report cell, or a parenthesised part of one: operands (numbers,
// names, groups, SUM) combined by + - * / strictly from left to right, without
// precedence (2+3*4 is 20; templates rely on it). A leading sign applies to the first
// operand (-5+3 is -2). An operand without an operator before it is passed over (5 6 is
// 5). Two operators in a row, or one with no operand after it, prepare but fail the
// second pass with the position of the operator. Parentheses nested deeper than
// maxCalcNesting levels do not prepare.
class CalcMain : public CalcAbstract, public IReportCalc
{
    Q_OBJECT
    Q_INTERFACES(IReportCalc)
public:
    enum Operator { Add = 1, Subtract = 2, Multiply = 3, Divide = 4 };

    explicit CalcMain(QObject *parent = nullptr);

    IReportCalc *reportCalc() override { return this; }
    bool prepare(const QString &text, ICaclStorage *storage, int &cacheCounter) override;
    void clear() override {}
    bool firstPass(ICaclStorage *storage, QVector<QVariant> *cache) override;
    bool secondPass(ICaclStorage *storage, QVector<QVariant> *cache) override;
    QVariant value() const override { return m_value; }
    QString description() const override;
    bool calcRow(ICaclStorage *storage) override;

    bool addOperator(int code);
    // The text this node was prepared from; a group's is its part of the expression's.
    QString text() const { return m_text.mid(m_begin, m_end - m_begin); }
    int operandCount() const { return m_operands.size(); }
    CalcAbstract *operand(int index) const { return m_operands.value(index); }

private:
    struct Scan;

    void clearNodes();
    // Prepares this node from the characters begin to end of the expression's text. False,
    // with failedAt where the operand that failed ends (the end of a group that failed
    // within; one before a character that starts none): the outermost expression tells
    // that place.
    bool prepareRange(const Scan &scan, int begin, int end, ICaclStorage *storage, int &cacheCounter,
                      int &failedAt);
    bool parseOperand(const Scan &scan, int &i, int end, ICaclStorage *storage, int &cacheCounter);
    bool addFunction(const QString &name, const QString &argument, ICaclStorage *storage, int &cacheCounter);

    // The whole expression's text, shared by its groups rather than copied into each:
    // the copies grew as the square of the nesting.
    QString m_text;
    int m_begin = 0; // this node's part of m_text
    int m_end = 0;
    QVariant m_value = 0;
    QVector<int> m_operators;
    QList<CalcAbstract *> m_operands; // Qt children of this node
    int m_sign = 0;                   // a leading + or -, 0 when none
    int m_badOperator = -1;           // index in m_text of the first misplaced operator
};

// A new expression prepared from the text; nullptr when the text does not parse
// (CalcAbstract::lastError tells why). The caller owns the result.
CalcMain *createCalcMain(const QString &text, ICaclStorage *storage, int &cacheCounter);
