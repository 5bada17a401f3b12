#pragma once

#include "providers/db/fb/database.h"

#include <QString>

#include <functional>

// Lets an attachment go off the GUI thread. A detach asks the server, and one that has
// stopped answering would hold the caller until the network gives up; so the handle goes
// to a worker that disconnects it. An attachment of the embedded engine (no server named)
// is let go at once instead: nothing can hold it up, and until it goes its file is locked
// for every other process. Whatever else keeps the attachment (transactions,
// statements made on it) goes along in release, which the worker runs and drops first.
// A refusal is logged, on the GUI thread, as title and the driver's text under sender.
// The caller keeps nothing of the attachment afterwards.
void releaseAttachment(IBPP::Database database, const QString &title, const QString &sender,
                    std::function<void()> release = {});
// As releaseAttachment, but an embedded attachment goes to the worker as well: for a
// database that no other process waits to open, whose file the engine closes as its last
// attachment goes, which holds the caller a good tenth of a second.
void releaseAttachmentOffThread(IBPP::Database database, const QString &title, const QString &sender);
