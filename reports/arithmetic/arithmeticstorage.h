#pragma once

#include "reports/arithmetic/iarithmeticstorage.h"

#include <QMap>
#include <QObject>
#include <QStringList>

// The standard storage: names and keys by exact (case-sensitive) text, listed in
// ascending order for the host to fill.
class ArithmeticStorage : public QObject, public IArithmeticStorage
{
    Q_OBJECT
    Q_INTERFACES(IArithmeticStorage)
public:
    explicit ArithmeticStorage(QObject *parent = nullptr);

    void registerVariable(const QString &name) override;
    QVariant variableValue(const QString &name) override;
    void registerFunction(const QString &key) override;
    QVariant functionValue(const QString &key) override;

    // Change only what a formula entered: a name or key that no formula uses is left
    // out, so that a typing error of the host does not pass for a value.
    void setVariableValue(const QString &name, const QVariant &value);
    void setFunctionValue(const QString &key, const QVariant &value);
    QStringList variableNames() const;
    QStringList functionNames() const;

private:
    QMap<QString, QVariant> m_variables;
    QMap<QString, QVariant> m_functions;
};
