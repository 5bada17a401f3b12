/*
 * Keeps variables and function keys in two separate maps under one rule: registering makes the
 * entry, and only an existing entry takes a value. What the host sets before parsing is therefore
 * dropped, and reading an absent name adds nothing.
 */
#include "reports/arithmetic/arithmeticstorage.h"

ArithmeticStorage::ArithmeticStorage(QObject *parent) : QObject(parent) {}

void ArithmeticStorage::registerVariable(const QString &name)
{
    // insert replaces an existing entry, so without this test a name met a second time would lose
    // its value.
    if (!m_variables.contains(name))
        m_variables.insert(name, QVariant());
}

QVariant ArithmeticStorage::variableValue(const QString &name)
{
    return m_variables.value(name);
}

void ArithmeticStorage::registerFunction(const QString &key)
{
    if (!m_functions.contains(key))
        m_functions.insert(key, QVariant());
}

QVariant ArithmeticStorage::functionValue(const QString &key)
{
    return m_functions.value(key);
}

void ArithmeticStorage::setVariableValue(const QString &name, const QVariant &value)
{
    auto it = m_variables.find(name);
    if (it != m_variables.end())
        *it = value;
}

void ArithmeticStorage::setFunctionValue(const QString &key, const QVariant &value)
{
    auto it = m_functions.find(key);
    if (it != m_functions.end())
        *it = value;
}

QStringList ArithmeticStorage::variableNames() const
{
    return m_variables.keys();
}

QStringList ArithmeticStorage::functionNames() const
{
    return m_functions.keys();
}
