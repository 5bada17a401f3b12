#pragma once

#include "providers/db/dpibppdb.h"
#include "tests/app/stationstore.h"
#include "tests/support/fbtestdb.h"
#include "tests/support/kvbusplant.h"
#include "tests/support/wemtest.h"

#include <QList>
#include <QString>

// The road of an operator's command end to end: an operator station whose journal and
// user store is a real message database (with its tag archive), and a plant on the KvBus
// simulator. The test adds its devices to line.plant, their tags to line.sim and its
// screen to station.screens. Test programs that use it are registered with
// wem_add_db_test and link kvbussimlib.
struct CommandSite
{
    FbTestDb messagesDb{{FbTestDb::messagesSchema()}, QStringLiteral("messages.fdb")};
    FbTestDb tagsDb{{FbTestDb::tagArchiveSchema()}, QStringLiteral("tags.fdb")};
    DpIBPPDB database;
    Station station;
    KvBusPlant line;

    CommandSite()
    {
        database.setHost(messagesDb.host());
        database.setDbMessages(messagesDb.path());
        database.setDbTags(tagsDb.path());
        station.screens->setUserInfoProvider(&database);
        station.root->setMessageStore(WemLink(&database));
    }
    ~CommandSite() { database.close(); }

    bool isValid() const { return messagesDb.isValid() && tagsDb.isValid(); }
    QString errorText() const { return messagesDb.errorText() + tagsDb.errorText(); }

    // Opens the message database and adds the administrator and the operator with their
    // rights; empty when it worked, else what went wrong.
    QString openWithOperator(const QString &name, const QString &password)
    {
        database.open();
        if (!wemtest::waitUntil([&] { return database.isOpen() || !database.isOnline(); }))
            return QStringLiteral("the attach never ended");
        if (!database.isOpen())
            return database.faultText() + database.stateText();
        if (!database.addUser(QStringLiteral("Администратор"), QStringLiteral("x"), QString())
            || !database.addUser(name, password, QString()))
            return QStringLiteral("the users could not be added");
        database.createUserPriveleges();
        return QString();
    }

    // The journal rows of the day with that action text.
    QList<WemJournalRecord> journalOf(const QString &data)
    {
        QList<WemJournalRecord> records;
        // The journal is written off the GUI thread: what was handed over comes first.
        wemtest::waitUntil([&] { return database.isJournalIdle(); });
        database.fillMessagesJournal(records, QString(), WemClock::now().addDays(-1), WemClock::now().addDays(1),
                                     QString(), QString(), QString(), QString(), QString());
        QList<WemJournalRecord> found;
        for (const WemJournalRecord &record : records)
            if (record.data == data)
                found << record;
        return found;
    }
};
