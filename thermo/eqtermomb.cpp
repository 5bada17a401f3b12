/*
 * Holds what thermometry modules share: the linked module, the suspension names and one mutex for
 * all instances. Setters store a value and announce it.
 */
#include "thermo/eqtermomb.h"

#include "thermo/eqtermosk.h"

EqTermoMB::EqTermoMB(QObject *parent)
    : EqBase(parent)
{
}

QMutex &EqTermoMB::readingsLock()
{
    static QMutex lock;
    return lock;
}

int EqTermoMB::indexOfName(const QString &name) const
{
    return m_names.indexOf(name);
}

int EqTermoMB::sensorCount(int) const
{
    return -1;
}

bool EqTermoMB::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<EqTermoSK *>(parent) != nullptr;
}

void EqTermoMB::copyContentTo(Component *target)
{
    EqBase::copyContentTo(target);
    if (auto *copy = qobject_cast<EqTermoMB *>(target)) {
        copy->setModule(m_module);
        copy->setNames(m_names);
    }
}

void EqTermoMB::setModule(const WemLink &link)
{
    m_module = link;
    emit moduleChanged();
}

void EqTermoMB::setNames(const QStringList &names)
{
    if (names == m_names)
        return;
    {
        // The archiver thread may be searching the names, so they are swapped under the lock,
        // which is released before the signal because QMutex is not recursive.
        QMutexLocker lock(&readingsLock());
        m_names = names;
    }
    emit namesChanged();
}
