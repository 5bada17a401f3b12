/*
 * Keeps named values in one list of weak pointers and finds them by exact name, with a cache held
 * by the caller in front of the linear search.
 */
#include "core/wemglobal.h"

WemGlobalVar::WemGlobalVar(QObject *parent)
    : QObject(parent)
{
}

WemGlobal::WemGlobal(QObject *parent)
    : QObject(parent)
{
    m_time.setObjectName(QStringLiteral("Time"));
    addVar(&m_time);
}

WemGlobal *WemGlobal::instance()
{
    static WemGlobal global;
    return &global;
}

bool WemGlobal::addVar(WemGlobalVar *variable)
{
    m_variables.append(QPointer<WemGlobalVar>(variable));
    emit varListChanged();
    return true;
}

QPointer<WemGlobalVar> WemGlobal::findVar(const QString &name) const
{
    for (const QPointer<WemGlobalVar> &variable : m_variables) {
        if (variable && variable->objectName() == name)
            return variable;
    }
    return nullptr;
}

QVariant WemGlobal::value(const QString &name, QPointer<WemGlobalVar> &cache) const
{
    if (!cache) {
        cache = findVar(name);
        if (!cache)
            return QVariant();
    }
    // The cached variable counts only while its name still matches: a rename, or a call with
    // another name, leads to a new search.
    if (cache->objectName() == name)
        return cache->value;
    cache = findVar(name);
    return cache ? cache->value : QVariant();
}
