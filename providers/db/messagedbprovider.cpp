/*
 * Creates the journal writer at the first entry, replaces it when the target changes, and answers
 * casts to the two interfaces by class name.
 */
#include "providers/db/messagedbprovider.h"

#include <cstring>

MessageDbProvider::~MessageDbProvider()
{
    delete m_journal;
}

void *MessageDbProvider::qt_metacast(const char *className)
{
    // A cross-cast from this base: null when the concrete provider does not implement the
    // interface.
    if (className && std::strcmp(className, "IWemMessageStore") == 0)
        return dynamic_cast<IWemMessageStore *>(this);
    if (className && std::strcmp(className, "IWemTagHistory") == 0)
        return dynamic_cast<IWemTagHistory *>(this);
    return WemDataProvider::qt_metacast(className);
}

bool MessageDbProvider::isJournalIdle() const
{
    return !m_journal || m_journal->isIdle();
}

void MessageDbProvider::writeJournal(const JournalWriter::Target &target, const JournalWriter::Entry &entry)
{
    if (m_journal && m_journal->target() != target) {
        delete m_journal;
        m_journal = nullptr;
    }
    if (!m_journal) {
        m_journal = new JournalWriter(target, journalEvents());
        // The new writer missed earlier keepJournalAttached calls, so the remembered flag is
        // passed on before its first entry.
        m_journal->keepAttached(m_keepJournalAttached);
    }
    m_journal->write(entry);
}

void MessageDbProvider::keepJournalAttached(bool keep)
{
    m_keepJournalAttached = keep;
    if (m_journal)
        m_journal->keepAttached(keep);
}
