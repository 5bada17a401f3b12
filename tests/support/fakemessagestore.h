#pragma once

#include "core/iwemprocessserver.h"
#include "core/wemdataprovider.h"
#include "providers/db/iwemmessagestore.h"

#include <QMap>
#include <QStringList>

#include <functional>

// A message database for tests: records every call with its arguments and answers as
// the test sets it. It is also a process server that registers itself when started.
class FakeMessageStore : public WemDataProvider, public IWemMessageStore, public IWemProcessServer
{
    Q_OBJECT
    Q_INTERFACES(IWemMessageStore IWemProcessServer)
public:
    Q_INVOKABLE explicit FakeMessageStore(QObject *parent = nullptr);

    struct PlaceLookup
    {
        QString name;
        bool create;
    };
    struct SavedText
    {
        QString messageText;
        int textColor;
        int backColor;
        QString objectName;
        QString data;
        int userId;
        int placeId;
    };
    struct JournalQuery
    {
        QString unused;
        QDateTime from;
        QDateTime to;
        QString ruleFilter;
        QString descriptionFilter;
        QString dataFilter;
        QString userFilter;
        QString placeFilter;
    };

    // Answers.
    bool active = true;
    // Stored work places; getPlaceId with create adds a missing one under nextPlaceId.
    QMap<QString, int> places;
    int nextPlaceId = 1;
    // Every getPlaceId answers -1 (a failing database).
    bool placesFail = false;
    bool fillRulesResult = false;
    bool saveMessageResult = true;
    QList<WemJournalRecord> journal;
    int journalResult = 1;
    // Handed out by journalReader(); none: the journal is read through fillMessagesJournal.
    std::shared_ptr<JournalReader> reader;
    // Process-server side.
    bool fault = false;
    QString scriptedFaultText;
    QString scriptedStateText;

    // Records: every call's name in order, and the arguments of the ones that carry data.
    QStringList calls;
    QList<PlaceLookup> placeLookups;
    QList<SavedText> savedTexts;
    // Called as each text is saved, after it is recorded: what stood then.
    std::function<void()> onSavedText;
    QList<WemMessage *> savedMessages;
    QList<JournalQuery> journalQueries;
    bool opened = false;

    // Any parent: tests place it where they need it.
    bool canBeChildOf(Component *parent, int) override { return parent != nullptr; }
    void start(ProcessController *controller) override;

    // IWemMessageStore
    bool isActive() override;
    int getPlaceId(const QString &placeName, bool create) override;
    void saveMessageText(const QString &messageText, int textColor, int backColor, const QString &objectName,
                         const QString &data, int userId, int placeId) override;
    bool fillMessagesRules(QList<MessageTag *> &tags, QList<MessageRule *> &rules) override;
    bool saveMessage(WemMessage *message) override;
    int fillMessagesJournal(QList<WemJournalRecord> &records, const QString &unused, const QDateTime &from,
                            const QDateTime &to, const QString &ruleFilter, const QString &descriptionFilter,
                            const QString &dataFilter, const QString &userFilter, const QString &placeFilter) override;
    std::shared_ptr<JournalReader> journalReader() override { return reader; }

    // IWemProcessServer
    void open() override;
    void close() override;
    bool isOpen() override;
    bool isOnline() override;
    bool isFault() override;
    QString faultText() override;
    QString stateText() override;
};
