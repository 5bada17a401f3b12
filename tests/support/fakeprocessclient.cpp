/*
 * Answers activity queries with a preset value while counting them, and records shown texts before
 * handing control to the test's callback.
 */
#include "tests/support/fakeprocessclient.h"

FakeProcessClient::FakeProcessClient(QObject *parent)
    : QObject(parent)
{
}

bool FakeProcessClient::isActive()
{
    ++isActiveCalls;
    return active;
}

void FakeProcessClient::showMessage(const QString &title, const QString &text)
{
    messages.append(qMakePair(title, text));
    if (sharedLog)
        *sharedLog << QStringLiteral("show %1|%2").arg(title, text);
    if (onShowMessage)
        onShowMessage(title);
}
