#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// Where an arithmetic formula takes the values of its variables and outside functions.
// Parsing enters every name and function key that a formula uses; the host sets their
// values before it asks for the result.
class IArithmeticStorage
{
public:
    virtual ~IArithmeticStorage() = default;
    // Enters the name with an invalid value when it is absent; an entered name keeps its
    // value.
    virtual void registerVariable(const QString &name) = 0;
    // Invalid when the name is absent or has no value yet.
    virtual QVariant variableValue(const QString &name) = 0;
    // As registerVariable, for the key of an outside function call ("MAX,a,b").
    virtual void registerFunction(const QString &key) = 0;
    virtual QVariant functionValue(const QString &key) = 0;
};

Q_DECLARE_INTERFACE(IArithmeticStorage, "wem.report.IArithmeticStorage")
