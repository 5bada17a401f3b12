#pragma once

// The answer of one of DpBaseDB's operations, waited for in real time with the event
// loop turning (the worker needs no test clock while the server answers).

#include "tests/support/wemtest.h"

#include "providers/db/dpbasedb.h"

#include <QObject>
#include <QVariant>

#include <functional>

struct BaseDbAnswer
{
    // The operation was asked for (the provider was attached).
    bool asked = false;
    bool answered = false;
    DpBaseDB::Outcome outcome = DpBaseDB::Outcome::NotAnswered;
    QVariant value;

    bool done() const { return answered && outcome == DpBaseDB::Outcome::Done; }
    bool refused() const { return answered && outcome == DpBaseDB::Outcome::Refused; }

    // Asks through `call`, handing it a context and the answer, and waits for the answer.
    static BaseDbAnswer of(const std::function<bool(QObject *context, DpBaseDB::Answer answer)> &call)
    {
        QObject context;
        BaseDbAnswer got;
        // No answer comes after the context is gone: the reference stays good.
        got.asked = call(&context, [&got](DpBaseDB::Outcome outcome, const QVariant &value) {
            got.answered = true;
            got.outcome = outcome;
            got.value = value;
        });
        if (got.asked)
            wemtest::waitUntil([&got] { return got.answered; });
        return got;
    }
};
