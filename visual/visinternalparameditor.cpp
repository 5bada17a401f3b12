/*
 * Shows either the value entry of one parameter or the modal table of parameters and messages, all
 * through one object created at first use. showEditor stores the context of the call, open picks
 * the mode and blocks until the pop-up ends, and then the context is cleared. While the window is
 * up, a one-second timer pulls fresh values and message texts into it. closeFor can arrive during
 * that modal run; it drops the context and hides the window.
 */
#include "visual/visinternalparameditor.h"

#include "core/classlogger.h"
#include "core/vismessagedialog.h"
#include "core/wemfunctions.h"
#include "core/wemmodal.h"
#include "core/wemtimer.h"
#include "equipment/eqparameters.h"
#include "equipment/parametertablewindow.h"
#include "equipment/parametervalueeditor.h"
#include "messages/eqmessages.h"

#include <QStringList>
#include <QTableWidget>

namespace {
VisInternalParamEditor *visInternalParamEditorInstance = nullptr;
constexpr int VisInternalParamEditorRefreshMs = 1000;
} // namespace

VisInternalParamEditor::VisInternalParamEditor()
    : m_timer(new WemTimer(this))
{
    m_timer->setInterval(VisInternalParamEditorRefreshMs);
    connect(m_timer, &WemTimer::timeout, this, &VisInternalParamEditor::refreshState);
}

VisInternalParamEditor *VisInternalParamEditor::instance(bool create)
{
    if (!visInternalParamEditorInstance && create)
        visInternalParamEditorInstance = new VisInternalParamEditor;
    return visInternalParamEditorInstance;
}

bool VisInternalParamEditor::showEditor(EqParameters *parameters, int parameterIndex, EqMessages *messages,
                                        QWidget *anchor, QObject *owner)
{
    VisInternalParamEditor *editor = instance(true);
    // The flag stays set through the whole modal run, so a call made from inside it stops here,
    // before it can overwrite the context of the pop-up already shown.
    if (editor->m_open) {
        logWarning(QStringLiteral("Окно параметров уже открыто; второе не открывается"), WEM_SENDER);
        return false;
    }
    // Emptied for each new pop-up, so a cancelled one does not report the change of an earlier
    // one.
    editor->m_lastChange.clear();
    editor->m_parameters = parameters;
    editor->m_messages = messages;
    editor->m_owner = owner;
    editor->m_open = true;
    const bool shown = editor->open(parameters, parameterIndex, messages, anchor);
    editor->m_open = false;
    editor->m_parameters = nullptr;
    editor->m_messages = nullptr;
    editor->m_owner = nullptr;
    return shown;
}

bool VisInternalParamEditor::open(EqParameters *parameters, int parameterIndex, EqMessages *messages, QWidget *anchor)
{
    // With 5 parameters and no messages, index 4 opens its entry unless it is a heading, 5 raises
    // the alarm, and -1 falls through to the table.
    if (parameters && !messages && parameterIndex >= 0) {
        if (parameterIndex < parameters->parameterCount()
            && parameters->parameterKind(parameterIndex) != EqParameters::HeadingParameter) {
            // The result is dropped on purpose: a cancelled entry was still shown, and lastChange
            // tells whether a value was written.
            prmEdit(parameterIndex, anchor);
            return true;
        }
        VisMessageDialog::alarm(QStringLiteral("Параметр не найден!"), QString(), anchor);
        return false;
    }
    if (!parameters && !messages)
        return false;
    ParameterTableWindow *shown = window();
    shown->setMessagesShown(messages != nullptr);
    shown->fill(parameters);
    // Fills the messages at once, since the first timer tick comes only a second later.
    refreshState();
    m_timer->start();
    placeWidgetOver(shown, anchor, 0);
    WemModal::exec(shown);
    close();
    return true;
}

ParameterTableWindow *VisInternalParamEditor::window()
{
    if (!m_window) {
        m_window = new ParameterTableWindow;
        connect(m_window, &ParameterTableWindow::closeRequested, m_window, &QWidget::hide);
        connect(m_window, &ParameterTableWindow::rowActivated, this, QOverload<>::of(&VisInternalParamEditor::prmEdit));
    }
    return m_window;
}

QString VisInternalParamEditor::lastChange()
{
    // A mere query must not create the editor, hence false.
    VisInternalParamEditor *editor = instance(false);
    return editor ? editor->m_lastChange : QString();
}

bool VisInternalParamEditor::isOpen()
{
    VisInternalParamEditor *editor = instance(false);
    return editor && editor->m_open;
}

void VisInternalParamEditor::closeFor(QObject *owner)
{
    VisInternalParamEditor *editor = instance(false);
    // Owners are compared only when both are set, so a pop-up opened without an owner, or whose
    // owner has been destroyed, is closed by any caller.
    if (!editor || !editor->m_open || (owner && editor->m_owner && editor->m_owner != owner))
        return;
    // Cleared before the window goes, so that a late refresh or row activation finds no set to
    // work on.
    editor->m_parameters = nullptr;
    editor->m_messages = nullptr;
    editor->m_timer->stop();
    if (editor->m_valueDialog)
        editor->m_valueDialog->abandon();
    if (editor->m_window)
        editor->m_window->hide();
}

void VisInternalParamEditor::refreshState()
{
    if (!m_window)
        return;
    refreshParameters();
    refreshMessages();
}

void VisInternalParamEditor::refreshParameters()
{
    if (m_parameters)
        m_window->refreshValues(m_parameters);
}

void VisInternalParamEditor::refreshMessages()
{
    if (!m_messages)
        return;
    QStringList texts;
    m_messages->activeMessageTexts(texts);
    m_window->setMessages(texts);
}

void VisInternalParamEditor::prmEdit()
{
    // The table row is used directly as the parameter index, so rows and parameters must keep the
    // same order.
    if (m_parameters && m_window)
        prmEdit(m_window->table()->currentRow(), m_window);
}

bool VisInternalParamEditor::prmEdit(int n, QWidget *anchor)
{
    if (!m_parameters)
        return false;
    if (!m_valueDialog)
        m_valueDialog = new ParameterValueEditor;
    const QString change = m_valueDialog->editParameter(m_parameters, n, anchor);
    // A cancelled entry leaves the text of the previous successful change in the same window.
    if (!change.isEmpty())
        m_lastChange = change;
    return !change.isEmpty();
}

void VisInternalParamEditor::close()
{
    m_timer->stop();
    if (m_window)
        m_window->hide();
    m_parameters = nullptr;
    m_messages = nullptr;
}
