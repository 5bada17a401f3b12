#pragma once

#include "core/wemdataprovider.h"
#include "providers/db/iwemmessagestore.h"
#include "providers/db/iwemtaghistory.h"
#include "providers/db/journalwriter.h"

// The common base of the message-database providers, which answer IWemMessageStore and
// IWemTagHistory in one class, and write the message journal through a JournalWriter.
//
// Callers cast a provider to an interface by the interface's id or by its class name;
// moc answers class names only for direct bases, and the two adapters below stand
// between a provider and those two interfaces.
class MessageDbProvider : public WemDataProvider
{
public:
    using WemDataProvider::WemDataProvider;
    // What is still queued goes on being written; its outcomes are told to nobody.
    ~MessageDbProvider() override;
    void *qt_metacast(const char *className) override;

    // Every message handed over is written or given up, and its outcome told.
    bool isJournalIdle() const;

protected:
    // Queues the entry for the target. A writer for another target (the settings changed)
    // is let go first and still writes what it holds.
    void writeJournal(const JournalWriter::Target &target, const JournalWriter::Entry &entry);
    // While the provider is open the writer keeps its attachment between messages.
    void keepJournalAttached(bool keep);
    // How the provider tells what became of its messages.
    virtual JournalWriter::Events journalEvents() = 0;

private:
    JournalWriter *m_journal = nullptr;
    bool m_keepJournalAttached = false;
};

// IWemMessageStore and IWemTagHistory both declare isActive(), for two different
// databases; these two give each its own name, so that one class can answer both.
class MessageDbStoreBase : public IWemMessageStore
{
public:
    bool isActive() final { return isMessageStoreActive(); }

protected:
    virtual bool isMessageStoreActive() = 0;
};

class MessageDbHistoryBase : public IWemTagHistory
{
public:
    bool isActive() final { return isTagHistoryActive(); }

protected:
    virtual bool isTagHistoryActive() = 0;
};
