#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class IArithmeticStorage;

// A node of an arithmetic formula: the formula or a parenthesised group, a number, a
// variable, a function call. Each operand carries the operator written after it; a
// leading minus is the operand's negative flag.
class ArithmeticAbstract : public QObject
{
    Q_OBJECT
public:
    // Codes index the sign string ".+-*/"; the parser takes them from calcOperatorCode.
    enum Operator { NoOperator = 0, Add = 1, Subtract = 2, Multiply = 3, Divide = 4 };

    explicit ArithmeticAbstract(QObject *parent = nullptr);

    virtual bool setExpression(const QString &text, IArithmeticStorage *storage) = 0;
    // Computes value() afresh; false with lastError() telling why.
    virtual bool calc() = 0;
    // Debugging aids: the node's lines, and a one-line text of the node and its value.
    virtual void dump(QStringList &lines, const QString &indent) const;
    virtual QString description() const;
    // How a failure names the operand: the number's text, the variable's name, the
    // function's key, the group's text.
    virtual QString operandName() const = 0;

    bool isNegative() const { return m_negative; }
    void setNegative(bool negative) { m_negative = negative; }
    int operatorCode() const { return m_operator; }
    void setOperatorCode(int code) { m_operator = code; }
    // The operator as the last calc took it.
    int currentOperator() const { return m_currentOperator; }
    // Of the current operator: -1 none, 0 "+" and "-", 1 "*" and "/".
    int precedence() const { return operatorPrecedence(m_currentOperator); }
    QVariant value() const { return m_value; }

    static int operatorPrecedence(int code);
    static QString operatorSign(int code);
    // The text of the last failure of any node; meaningful right after a false result.
    static QString lastError();
    static void setLastError(const QString &text);
    // The failure of a value that is missing or no number, naming the operand.
    static QString conversionError(const QString &name);
    // The failure of a name or function key that has no storage to be entered in.
    static QString noStorageError(const QString &name);

protected:
    // The first step of every calc.
    void beginCalc() { m_currentOperator = m_operator; }
    // The leading minus on the value just taken; a value that is no number (a date, a
    // word) fails under it with the operand's name rather than losing its sign.
    bool applyNegative();
    // A value from the storage: an invalid one fails naming the operand.
    bool takeStoredValue(const QVariant &value);

    QVariant m_value;

private:
    bool m_negative = false;
    int m_operator = NoOperator;
    int m_currentOperator = NoOperator;
};
