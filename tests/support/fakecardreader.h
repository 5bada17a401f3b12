#pragma once

#include "core/component.h"
#include "users/iwemcardreader.h"

#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class WemUser;

// An access-card reader for tests: presentCard makes a card appear as if read, and
// onRefresh lets a test make one appear while a caller polls.
class FakeCardReader : public Component, public IWemCardReader
{
    Q_OBJECT
    Q_INTERFACES(IWemCardReader)
public:
    explicit FakeCardReader(QObject *parent = nullptr);

    // A card was read: hasNewCard becomes true until its code is taken.
    void presentCard(const QString &code);

    bool connected = true;
    bool available = true;
    // Runs at the start of every refresh, e.g. to present a card on the third poll.
    std::function<void(FakeCardReader *self)> onRefresh;
    // What was asked, in order: "isConnected", "isAvailable", "hasNewCard",
    // "takeCardCode", "refresh".
    QStringList calls;
    int refreshCount = 0;

    bool isConnected() override;
    bool isAvailable() override;
    bool hasNewCard() override;
    QString takeCardCode() override;
    void refresh() override;

private:
    QString m_code;
    bool m_newCard = false;
};

// Makes the user the extended user "Петров" (id 12), who may do everything and must
// confirm by the card "AB12" every operation that matches the pattern.
void makeCardUser(WemUser *user, const QString &operations);
// A ModalScript answer for the card confirmation dialog: meanwhile runs while the card is
// awaited (the refreshes go on), then the card "AB12" is laid on the reader.
std::function<int(QDialog *)> layCardAfter(FakeCardReader &reader, std::function<void()> meanwhile);
