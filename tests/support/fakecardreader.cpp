#include "tests/support/fakecardreader.h"

FakeCardReader::FakeCardReader(QObject *parent)
    : Component(parent)
{
}

void FakeCardReader::presentCard(const QString &code)
{
    m_code = code;
    m_newCard = true;
}

bool FakeCardReader::isConnected()
{
    calls << QStringLiteral("isConnected");
    return connected;
}

bool FakeCardReader::isAvailable()
{
    calls << QStringLiteral("isAvailable");
    return available;
}

bool FakeCardReader::hasNewCard()
{
    calls << QStringLiteral("hasNewCard");
    return m_newCard;
}

QString FakeCardReader::takeCardCode()
{
    calls << QStringLiteral("takeCardCode");
    m_newCard = false;
    return m_code;
}

void FakeCardReader::refresh()
{
    calls << QStringLiteral("refresh");
    ++refreshCount;
    if (onRefresh)
        onRefresh(this);
}
