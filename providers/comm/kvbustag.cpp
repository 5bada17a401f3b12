/*
 * Creates the tag object for a server type code and does the locking for operator writes of every
 * type. The typed setters differ only in how they wrap their argument as a KvBusValue; all pass
 * through setLocked, which holds the shared mutex while the concrete tag's storePending takes the
 * value.
 */
#include "providers/comm/kvbustag.h"

#include "providers/comm/kvbustagbool.h"
#include "providers/comm/kvbustagdouble.h"
#include "providers/comm/kvbustagint.h"
#include "providers/comm/kvbustaglong.h"
#include "providers/comm/kvbustagstring.h"

#include <QMutexLocker>

KvBusTag::KvBusTag(QObject *parent)
    : QObject(parent)
{
}

KvBusTagRW *KvBusTag::createTag(int typeCode, const QString &name, QMutex *valueMutex)
{
    KvBusTagRW *tag = nullptr;
    switch (typeCode) {
    case ttBOOL:
        tag = new KvBusTagBool;
        break;
    case ttINT:
        tag = new KvBusTagInt;
        break;
    case ttLONG:
        tag = new KvBusTagLong;
        break;
    case ttDOUBLE:
        tag = new KvBusTagDouble;
        break;
    case ttSTRING:
        tag = new KvBusTagString;
        break;
    default:
        return nullptr;
    }
    tag->setName(name);
    tag->setValueMutex(valueMutex);
    return tag;
}

int KvBusTag::tagTypeFromCode(int code, bool *ok)
{
    // Relies on the codes being contiguous from ttBOOL to ttSTRING; a new type must keep to that
    // and needs its own case in createTag.
    const bool known = code >= ttBOOL && code <= ttSTRING;
    if (ok)
        *ok = known;
    return known ? code : ttINT;
}

void KvBusTag::setLocked(const KvBusValue &value)
{
    QMutexLocker lock(m_valueMutex);  // a null mutex locks nothing
    storePending(value);
}

void KvBusTag::setBool(bool value)
{
    setLocked(KvBusValue::fromBool(value));
}

void KvBusTag::setInt(int value)
{
    setLocked(KvBusValue::fromInt(value));
}

void KvBusTag::setLong(qint64 value)
{
    setLocked(KvBusValue::fromLong(value));
}

void KvBusTag::setDouble(double value)
{
    setLocked(KvBusValue::fromDouble(value));
}

void KvBusTag::setString(const QString &value)
{
    setLocked(KvBusValue::fromText(value));
}
