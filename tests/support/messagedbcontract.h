#pragma once

// What every message-database provider owes its callers through IWemUser,
// IWemMessageStore and IWemTagHistory, as tables of cases written once.
//
// A provider's contract test derives from MessageDbContract, hands it the provider's
// traits and two factories, and registers with wem_add_db_test; the cases run against
// fresh message and tag-archive databases made from our schema files, embedded and
// through the test server:
//
//     class TstDpXxxContract : public MessageDbContract
//     {
//         Q_OBJECT
//     public:
//         TstDpXxxContract() : MessageDbContract(traits, connectXxx, makeXxx) {}
//     };
//     WEM_TEST_MAIN(TstDpXxxContract)
//
// The cases look at the databases directly where the interface gives nothing back
// (stored messages, kinds, pseudo-tags). Passwords are checked only through the
// interface: how a provider keeps them is its own affair.

#include "tests/support/fbtestdb.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class MessageDbContract : public QObject
{
    Q_OBJECT
public:
    // What a provider keeps beyond the core that all of them share.
    struct Traits
    {
        // getPlaceId keeps work places in PLACES; otherwise it answers 0 for every name.
        bool keepsPlaces = true;
        // Stored messages carry IDUSER and IDPLACE, and the journal gives user and place
        // names and filters by them; otherwise both are left out and the two journal
        // filters are ignored.
        bool keepsUsersAndPlacesInMessages = true;
        // fillMessagesRules reads MESTAGS.IDPLACE into the tag's place id; otherwise
        // every tag gets 0.
        bool readsTagPlaces = true;
    };

    // A provider attached to both databases, ready for data operations; null, with the
    // reason in whyNot, when it could not attach.
    using ConnectedFactory =
        std::function<std::unique_ptr<QObject>(const FbTestDb &messages, const FbTestDb &tags, QString &whyNot)>;
    // A provider that was never started nor opened.
    using UnconnectedFactory = std::function<std::unique_ptr<QObject>()>;

    MessageDbContract(const Traits &traits, ConnectedFactory connected, UnconnectedFactory unconnected);
    ~MessageDbContract() override;

private slots:
    void initTestCase();

    // Interface ids and class names.
    void interfaceCastsAgree_data();
    void interfaceCastsAgree();
    void unconnectedAnswersFailureValues_data();
    void unconnectedAnswersFailureValues();
    void connectedReportsActive();

    // IWemUser.
    void addedUserIsListed_data();
    void addedUserIsListed();
    void unknownUserNameHasNoId();
    void sameNameTwiceKeepsTheLaterRow();
    void removedUserIsGone();
    void passwordCheck_data();
    void passwordCheck();
    void changedPasswordReplacesTheOld();
    void grantAndWithdrawRights_data();
    void grantAndWithdrawRights();
    void grantingAHeldRightFails();
    void createUserPrivelegesFillsTheRightsList();
    void createUserPrivelegesKeepsExistingRows();

    // IWemMessageStore.
    void placeIds_data();
    void placeIds();
    void differentPlacesHaveDifferentIds();
    void saveMessageStoresOneEvent_data();
    void saveMessageStoresOneEvent();
    void saveMessageWithoutSchemeStoresBlack();
    void saveMessageRefusesIncompleteMessages_data();
    void saveMessageRefusesIncompleteMessages();
    void saveMessageTextStoresAnOperatorMessage_data();
    void saveMessageTextStoresAnOperatorMessage();
    void saveMessageTextReusesKindAndPseudoTag();
    void fillMessagesRulesLoadsRules_data();
    void fillMessagesRulesLoadsRules();
    void fillMessagesRulesLoadsTags_data();
    void fillMessagesRulesLoadsTags();
    void fillMessagesRulesEmptiesListsWithoutDeleting();
    void rulesAnsweredLaterAreThoseFillMessagesRulesReads();
    void journalSelectsAndOrders_data();
    void journalSelectsAndOrders();
    void journalRecordCarriesEveryField();
    void journalReplacesTheList();

    // IWemTagHistory.
    void tagHistory_data();
    void tagHistory();

private:
    class Session;
    // The provider on fresh databases; null, with the reason, when there is none.
    std::unique_ptr<Session> openSession(QString &whyNot);
    void seedJournal(Session &session);
    void seedRules(Session &session);

    Traits traits;
    ConnectedFactory connected;
    UnconnectedFactory unconnected;
};
