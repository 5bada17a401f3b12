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
// second pass with the position of the operator.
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
    QString text() const { return m_text; }
    int operandCount() const { return m_operands.size(); }
    CalcAbstract *operand(int index) const { return m_operands.value(index); }

private:
    bool parseOperand(const QByteArray &latin, int &i, ICaclStorage *storage, int &cacheCounter);
    bool addFunction(const QString &name, const QString &argument, ICaclStorage *storage, int &cacheCounter);
    // The failure text for position index of this node's text, told in the outermost
    // expression's text and position.
    QString badExpressionText(int index) const;

    QString m_text;
    QVariant m_value = 0;
    QVector<int> m_operators;
    QList<CalcAbstract *> m_operands; // Qt children of this node
    int m_sign = 0;                   // a leading + or -, 0 when none
    int m_badOperator = -1;           // index in the text of the first misplaced operator
    int m_offsetInParent = 0;         // where a group's text starts in its parent's text
};

// A new expression prepared from the text; nullptr when the text does not parse
// (CalcAbstract::lastError tells why). The caller owns the result.
CalcMain *createCalcMain(const QString &text, ICaclStorage *storage, int &cacheCounter);
