/*
 * Resolves two links at start and, on ShowWindow, runs the current-messages window over them. A
 * link to an object of another class resolves to null; without a provider no window opens.
 */
#include "messages/showcurrentmessageslist.h"

#include "core/wemfunctions.h"
#include "core/wemmodal.h"
#include "equipment/eqvarset.h"
#include "messages/currentmesswindow.h"
#include "messages/messageprocessmodul.h"

#include <QApplication>

ShowCurrentMessagesList::ShowCurrentMessagesList(QObject *parent)
    : VisBaseEditor(parent)
{
}

void ShowCurrentMessagesList::start(ProcessController *controller)
{
    m_provider = qobject_cast<MessageProcessModul *>(m_mesModul.object());
    m_beepSet = qobject_cast<EqVarSet *>(m_beepVarSet.object());
    VisBaseEditor::start(controller);
}

void ShowCurrentMessagesList::workStop()
{
    m_provider = nullptr;
    VisBaseEditor::workStop();
}

void ShowCurrentMessagesList::ShowWindow()
{
    if (!m_provider || !m_provider->rulesLoaded())
        return;
    auto *window = new CurrentMessWindow(m_provider, m_beepSet, nullptr);
    placeWidgetOver(window, QApplication::activeWindow(), 60);
    window->setModal(true);
    WemModal::exec(window);
    // The window was made without a parent, so nothing else here would free it once the modal run
    // ends.
    window->deleteLater();
}
