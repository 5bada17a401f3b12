/*
 * Stands in for a message database with members that the test reads and sets. Calls that carry
 * data record their arguments and answer with preset results, while open and close move a flag
 * that, together with the fault flag, decides the online state. Starting with a controller
 * registers the object as a server before the base class starts.
 */
#include "tests/support/fakemessagestore.h"

#include "core/processcontroller.h"

FakeMessageStore::FakeMessageStore(QObject *parent)
    : WemDataProvider(parent)
{
}

void FakeMessageStore::start(ProcessController *controller)
{
    if (controller)
        controller->addServer(this);
    WemDataProvider::start(controller);
}

bool FakeMessageStore::isActive()
{
    calls << QStringLiteral("isActive");
    return active;
}

int FakeMessageStore::getPlaceId(const QString &placeName, bool create)
{
    calls << QStringLiteral("getPlaceId");
    placeLookups.append({placeName, create});
    // Tested before the map, so even a stored place answers -1 while the failure is on.
    if (placesFail)
        return -1;
    if (places.contains(placeName))
        return places.value(placeName);
    if (!create)
        return -1;
    // With nextPlaceId at 1 and no places, creating "A" gives 1 and then "B" gives 2; asking for
    // "A" again finds the stored 1.
    const int id = nextPlaceId++;
    places.insert(placeName, id);
    return id;
}

void FakeMessageStore::saveMessageText(const QString &messageText, int textColor, int backColor,
                                       const QString &objectName, const QString &data, int userId, int placeId)
{
    calls << QStringLiteral("saveMessageText");
    savedTexts.append({messageText, textColor, backColor, objectName, data, userId, placeId});
    if (onSavedText)
        onSavedText();
}

bool FakeMessageStore::fillMessagesRules(QList<MessageTag *> &tags, QList<MessageRule *> &rules)
{
    calls << QStringLiteral("fillMessagesRules");
    // A failed call leaves the caller's lists as they were; a successful one hands them back
    // empty, and clearing them deletes none of the objects they point to.
    if (!fillRulesResult)
        return false;
    tags.clear();
    rules.clear();
    return true;
}

bool FakeMessageStore::saveMessage(WemMessage *message)
{
    calls << QStringLiteral("saveMessage");
    // Only the pointer is kept, so a test may look into the message only while it still exists.
    savedMessages.append(message);
    return saveMessageResult;
}

int FakeMessageStore::fillMessagesJournal(QList<WemJournalRecord> &records, const QString &unused,
                                          const QDateTime &from, const QDateTime &to, const QString &ruleFilter,
                                          const QString &descriptionFilter, const QString &dataFilter,
                                          const QString &userFilter, const QString &placeFilter)
{
    calls << QStringLiteral("fillMessagesJournal");
    journalQueries.append({unused, from, to, ruleFilter, descriptionFilter, dataFilter, userFilter, placeFilter});
    // The filters are recorded but not applied: the caller's list is replaced by the whole preset
    // journal.
    records = journal;
    return journalResult;
}

void FakeMessageStore::open()
{
    calls << QStringLiteral("open");
    opened = true;
}

void FakeMessageStore::close()
{
    calls << QStringLiteral("close");
    opened = false;
}

bool FakeMessageStore::isOpen()
{
    return opened;
}

bool FakeMessageStore::isOnline()
{
    return opened && !fault;
}

bool FakeMessageStore::isFault()
{
    return fault;
}

QString FakeMessageStore::faultText()
{
    return scriptedFaultText;
}

QString FakeMessageStore::stateText()
{
    return scriptedStateText;
}
