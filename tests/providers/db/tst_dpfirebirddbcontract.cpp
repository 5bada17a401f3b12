// The message-database contract run against the provider over Qt's SQL driver, embedded
// and, as providers/db/dpfirebirddbcontract@server, through a Firebird server.

#include "tests/support/messagedbcontract.h"
#include "tests/support/wemtest.h"

#include "providers/db/dpfirebirddb.h"

namespace {

std::unique_ptr<QObject> connectDpFirebirdDB(const FbTestDb &messages, const FbTestDb &tags, QString &whyNot)
{
    auto provider = std::make_unique<DpFirebirdDB>();
    provider->setHost(messages.host());
    provider->setDbMessages(messages.path());
    provider->setDbTags(tags.path());
    provider->setDbUserName(messages.user());
    provider->setDbPassword(messages.password());
    provider->open();
    // The check attach runs on a worker thread; its end arrives as an event.
    (void)wemtest::waitUntil([&] { return provider->isOpen() || !provider->isOnline(); }, 60000);
    if (!provider->isOpen()) {
        whyNot = QStringLiteral("DpFirebirdDB did not attach: %1").arg(provider->faultText());
        return nullptr;
    }
    return provider;
}

std::unique_ptr<QObject> makeDpFirebirdDB()
{
    return std::make_unique<DpFirebirdDB>();
}

MessageDbContract::Traits dpFirebirdDBTraits()
{
    // No work places, no user or place in a message or a watched tag.
    MessageDbContract::Traits traits;
    traits.keepsPlaces = false;
    traits.keepsUsersAndPlacesInMessages = false;
    traits.readsTagPlaces = false;
    return traits;
}

} // namespace

class TstDpFirebirdDBContract : public MessageDbContract
{
    Q_OBJECT
public:
    TstDpFirebirdDBContract()
        : MessageDbContract(dpFirebirdDBTraits(), connectDpFirebirdDB, makeDpFirebirdDB)
    {
    }
};

WEM_TEST_MAIN(TstDpFirebirdDBContract)
#include "tst_dpfirebirddbcontract.moc"
