/*
 * Plays a card reader from memory: presenting a card stores its code and raises a flag, and taking
 * the code lowers the flag. The reader's calls go into one list, so a test can check the order in
 * which a caller asked.
 */
#include "tests/support/fakecardreader.h"

#include "core/wemclock.h"
#include "core/wemuser.h"

#include <QDialog>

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
    // Only the flag is lowered; the code stays, so a second take without a new card returns the
    // same text.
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

void makeCardUser(WemUser *user, const QString &operations)
{
    WemAccessRule rule;
    rule.places = QStringLiteral("*");
    rule.expr = QStringLiteral("*");
    rule.allowed = true;
    user->setExtended(QStringLiteral("Петров"), 12, QStringLiteral("Весовая"), {{rule}}, {QStringLiteral("AB12")},
                      {WemCardConfirm{QStringLiteral("*"), operations}});
}

std::function<int(QDialog *)> layCardAfter(FakeCardReader &reader, std::function<void()> meanwhile)
{
    return [&reader, meanwhile](QDialog *d) {
        d->show();
        if (meanwhile)
            meanwhile();
        reader.presentCard(QStringLiteral("AB12"));
        WemClock::advance(500);
        // A dialog still visible after the 500 ms step has not closed on the card and counts as
        // rejected; otherwise its own result stands.
        return d->isVisible() ? int(QDialog::Rejected) : d->result();
    };
}
