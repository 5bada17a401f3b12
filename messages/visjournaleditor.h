#pragma once

#include "core/wemlink.h"
#include "visual/visbaseeditor.h"

#include <QPointer>

class IWemMessageStore;

// The message journal among the project's pop-up panels: ShowJournal() opens the
// journal window on the linked message database.
class VisJournalEditor : public VisBaseEditor
{
    Q_OBJECT
    Q_PROPERTY(WemLink firbirdDB READ firbirdDB WRITE setFirbirdDB)
public:
    Q_INVOKABLE explicit VisJournalEditor(QObject *parent);
    Q_INVOKABLE VisJournalEditor();

    WemLink firbirdDB() const { return m_firbirdDB; }
    // The message store taken at the last start; null before it, after a stop, without
    // one, and once the provider behind it is gone.
    IWemMessageStore *store() const;

    void start(ProcessController *controller) override;
    void workStop() override;

public slots:
    void setFirbirdDB(const WemLink &link) { m_firbirdDB = link; }
    // Opens the journal modally; nothing unless the store is there and active.
    void ShowJournal();

private:
    WemLink m_firbirdDB;
    IWemMessageStore *m_store = nullptr;
    // The interface is not owned; the guard tells when the provider behind it is gone.
    QPointer<QObject> m_storeOwner;
};
