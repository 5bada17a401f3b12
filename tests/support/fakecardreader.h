#pragma once

#include "core/component.h"
#include "users/iwemcardreader.h"

#include <QString>
#include <QStringList>
#include <functional>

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
