/*
 * Resolves the link to a message store when the panel starts, lets go of it on stop, and in
 * between opens a modal journal window on it. A plain interface pointer is paired with a guarded
 * object pointer, and readers go through store(), which consults the guard first.
 */
#include "messages/visjournaleditor.h"

#include "core/wemfunctions.h"
#include "core/wemmodal.h"
#include "messages/journalwindow.h"
#include "providers/db/iwemmessagestore.h"

#include <QApplication>

VisJournalEditor::VisJournalEditor(QObject *parent)
    : VisBaseEditor(parent)
{
}

VisJournalEditor::VisJournalEditor()
    : VisJournalEditor(nullptr)
{
}

IWemMessageStore *VisJournalEditor::store() const
{
    // m_store alone would dangle after the provider is deleted, whereas the guard turns null by
    // itself.
    return m_storeOwner ? m_store : nullptr;
}

void VisJournalEditor::start(ProcessController *controller)
{
    VisBaseEditor::start(controller);
    Component *target = m_firbirdDB.object();
    m_store = target ? qobject_cast<IWemMessageStore *>(target) : nullptr;
    m_storeOwner = m_store ? target : nullptr;
}

void VisJournalEditor::workStop()
{
    // Cleared before the base class stops, so store() already gives null while that runs.
    m_store = nullptr;
    m_storeOwner = nullptr;
    VisBaseEditor::workStop();
}

void VisJournalEditor::ShowJournal()
{
    IWemMessageStore *messages = store();
    if (!messages || !messages->isActive())
        return;
    auto *window = new JournalWindow(messages, nullptr);
    placeWidgetOver(window, QApplication::activeWindow(), 60);
    WemModal::exec(window);
    window->deleteLater();
}
