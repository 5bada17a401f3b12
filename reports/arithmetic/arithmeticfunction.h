#pragma once

#include "reports/arithmetic/arithmeticabstract.h"

// A function call of a formula; made by createArithmeticFunction from the call's name and
// the text between its parentheses.
class ArithmeticFunction : public ArithmeticAbstract
{
    Q_OBJECT
public:
    explicit ArithmeticFunction(QObject *parent = nullptr);

    // A call is set up through setFunction only: this refuses.
    bool setExpression(const QString &text, IArithmeticStorage *storage) override;
    // callText is the function's name, "," and the argument text.
    virtual bool setFunction(const QString &callText, IArithmeticStorage *storage) = 0;
};

// The node of the call name(arguments): PI is built in; any other name is an outside
// function whose value the host sets in the storage under the call's key. nullptr, with
// lastError() set, for an outside function without a storage.
ArithmeticFunction *createArithmeticFunction(const QString &name, const QString &arguments,
                                             IArithmeticStorage *storage, QObject *parent);
