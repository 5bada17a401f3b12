#pragma once

// While it lives, a new password's hash (PasswordCheck::hashOf) fails: the hashing throws
// what fail throws, as a refused memory request makes it throw. The failure answers at
// once; a wait for the hash that never ends stops the test program, named, after
// hungMs rather than holding it for ever.

#include "core/passwordcheck.h"

#include <QTimer>
#include <QtGlobal>

#include <functional>
#include <new>
#include <utility>

class FailingHash
{
public:
    static constexpr int hungMs = 120000;

    explicit FailingHash(std::function<void()> fail = [] { throw std::bad_alloc(); })
    {
        PasswordCheck::setHash([fail = std::move(fail)](const QString &) -> QString {
            fail();
            return QString();
        });
        m_hung.setSingleShot(true);
        QObject::connect(&m_hung, &QTimer::timeout,
                         [] { qFatal("A new password's hash failed and its caller waits still after %d ms", hungMs); });
        m_hung.start(hungMs);
    }
    ~FailingHash() { PasswordCheck::setHash({}); }
    FailingHash(const FailingHash &) = delete;
    FailingHash &operator=(const FailingHash &) = delete;

private:
    QTimer m_hung;
};
