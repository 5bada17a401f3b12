/*
 * Registers itself with the controller as a server or a service, then logs each open and close to
 * its own list and, when given, a shared one.
 */
#include "tests/support/fakeprocessserver.h"

#include "core/processcontroller.h"

FakeProcessServer::FakeProcessServer(QObject *parent)
    : WemDataProvider(parent)
{
}

void FakeProcessServer::start(ProcessController *controller)
{
    // The role is chosen here, so asService has to be set before start.
    if (controller) {
        if (asService)
            controller->addService(this);
        else
            controller->addServer(this);
    }
    WemDataProvider::start(controller);
}

void FakeProcessServer::open()
{
    opened = true;
    record(QStringLiteral("open"));
}

void FakeProcessServer::close()
{
    opened = false;
    record(QStringLiteral("close"));
}

void FakeProcessServer::record(const QString &call)
{
    calls << call;
    if (sharedLog)
        *sharedLog << objectName() + QLatin1Char(' ') + call;
}
