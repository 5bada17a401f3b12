#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

// A named program-wide variable; its name is its object name.
class WemGlobalVar : public QObject
{
    Q_OBJECT
public:
    explicit WemGlobalVar(QObject *parent = nullptr);

    QVariant value;

signals:
    void changed();
};

// The program-wide registry of named variables, with the built-in variable "Time".
class WemGlobal : public QObject
{
    Q_OBJECT
public:
    explicit WemGlobal(QObject *parent = nullptr);

    static WemGlobal *instance();

    // Appends without a duplicate check; a destroyed variable leaves a null entry behind.
    bool addVar(WemGlobalVar *variable);
    // The first live variable of exactly that name, in registration order.
    QPointer<WemGlobalVar> findVar(const QString &name) const;
    // The variable's value, read through a cache the caller keeps so that repeated reads
    // of the same name skip the search.
    QVariant value(const QString &name, QPointer<WemGlobalVar> &cache) const;

signals:
    void varListChanged();

private:
    QList<QPointer<WemGlobalVar>> m_variables;
    WemGlobalVar m_time;
};
