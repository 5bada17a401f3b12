#pragma once

#include "core/iwemprocessserver.h"
#include "core/wemdataprovider.h"

#include <QStringList>

// A minimal data provider for the process controller: records open and close, answers
// isFault, faultText and stateText as the test sets them. Registers itself as a server
// when started (as a service instead with asService).
class FakeProcessServer : public WemDataProvider, public IWemProcessServer
{
    Q_OBJECT
    Q_INTERFACES(IWemProcessServer)
public:
    Q_INVOKABLE explicit FakeProcessServer(QObject *parent = nullptr);

    bool fault = false;
    QString scriptedFaultText;
    QString scriptedStateText;
    bool asService = false;

    // "open" and "close" in call order.
    QStringList calls;
    // When set, also receives "<object name> open" / "<object name> close", so that a
    // test can see the order across several fakes.
    QStringList *sharedLog = nullptr;
    bool opened = false;

    int openCount() const { return calls.count(QStringLiteral("open")); }
    int closeCount() const { return calls.count(QStringLiteral("close")); }

    // Any parent: tests place it where they need it.
    bool canBeChildOf(Component *parent, int) override { return parent != nullptr; }
    void start(ProcessController *controller) override;

    void open() override;
    void close() override;
    bool isOpen() override { return opened; }
    bool isOnline() override { return opened && !fault; }
    bool isFault() override { return fault; }
    QString faultText() override { return scriptedFaultText; }
    QString stateText() override { return scriptedStateText; }

private:
    void record(const QString &call);
};
