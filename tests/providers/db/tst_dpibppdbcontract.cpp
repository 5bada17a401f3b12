// The message-database contract run against the provider over our Firebird layer,
// embedded and, as providers/db/dpibppdbcontract@server, through a Firebird server.

#include "tests/support/messagedbcontract.h"
#include "tests/support/wemtest.h"

#include "providers/db/dpibppdb.h"

namespace {

std::unique_ptr<QObject> connectDpIBPPDB(const FbTestDb &messages, const FbTestDb &tags, QString &whyNot)
{
    auto provider = std::make_unique<DpIBPPDB>();
    provider->setHost(messages.host());
    provider->setDbMessages(messages.path());
    provider->setDbTags(tags.path());
    provider->setDbUserName(messages.user());
    provider->setDbPassword(messages.password());
    provider->open();
    // Attaching runs on a worker thread; its end arrives as an event.
    (void)QTest::qWaitFor([&] { return provider->isOpen() || !provider->isOnline(); }, 60000);
    if (!provider->isOpen()) {
        whyNot = QStringLiteral("DpIBPPDB did not attach: %1 %2").arg(provider->faultText(), provider->stateText());
        return nullptr;
    }
    return provider;
}

std::unique_ptr<QObject> makeDpIBPPDB()
{
    return std::make_unique<DpIBPPDB>();
}

MessageDbContract::Traits dpIBPPDBTraits()
{
    // Keeps work places, user ids and the place of every watched tag.
    return MessageDbContract::Traits();
}

} // namespace

class TstDpIBPPDBContract : public MessageDbContract
{
    Q_OBJECT
public:
    TstDpIBPPDBContract()
        : MessageDbContract(dpIBPPDBTraits(), connectDpIBPPDB, makeDpIBPPDB)
    {
    }
};

WEM_TEST_MAIN(TstDpIBPPDBContract)
#include "tst_dpibppdbcontract.moc"
