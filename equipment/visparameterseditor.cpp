/*
 * Turns the activation of a bound label into a parameter table or a single value entry. showEditor
 * checks the user where needed and puts the label's parameter set into m_currentParameters, from
 * which showTable, refreshState and prmEdit then work. The table window and the value entry are
 * created at first use and kept for later ones; closeEditor forgets the set and ends both.
 */
#include "equipment/visparameterseditor.h"

#include "app/visualproject.h"
#include "core/filetext.h"
#include "core/processcontroller.h"
#include "core/vismessagedialog.h"
#include "core/wemuser.h"
#include "equipment/eqparameters.h"
#include "equipment/parametertablewindow.h"
#include "equipment/parametervalueeditor.h"
#include "visual/vislabel.h"

#include <QTableWidget>

namespace {
// Given to both the card confirmation and the permission check, so that the two concern the same
// operation.
const QString visParametersOperation = QStringLiteral("Параметры");
} // namespace

VisParametersEditor::VisParametersEditor(QObject *parent)
    : VisBaseEditor(parent)
{
}

VisParametersEditor::~VisParametersEditor()
{
    // The windows have no parent; one of them may be running its loop under us.
    if (m_tableDialog)
        m_tableDialog->deleteLater();
    // An entry with a parent is deleted by that parent; one created before there was a table
    // window has none and must be deleted here.
    if (m_valueEditor && !m_valueEditor->parent())
        m_valueEditor->deleteLater();
}

bool VisParametersEditor::bindVisual(QObject *component)
{
    auto *label = qobject_cast<VisLabel *>(component);
    if (!label || !qobject_cast<EqParameters *>(label->eqParameters().object()))
        return false;
    // Binding the same label twice must not open the editor twice for one activation, hence the
    // unique connection.
    connect(label, &VisBase::activated, this, &VisParametersEditor::showEditor, Qt::UniqueConnection);
    return true;
}

void VisParametersEditor::closeEditor()
{
    // Without a set, refreshState and prmEdit do nothing until the next activation.
    m_currentParameters = nullptr;
    if (m_valueEditor)
        m_valueEditor->abandon();
    if (m_tableDialog)
        m_tableDialog->hide();
}

void VisParametersEditor::close()
{
    closeEditor();
}

void VisParametersEditor::start(ProcessController *controller)
{
    VisBaseEditor::start(controller);
    if (controller)
        controller->registerRefresh(this);
}

void VisParametersEditor::workStop()
{
    closeEditor();
    VisBaseEditor::workStop();
}

void VisParametersEditor::showEditor()
{
    // sender() is set only while a signal is being delivered, so a direct call ends here. The
    // guarded pointer notices a label destroyed during the card wait below.
    QPointer<VisLabel> label = qobject_cast<VisLabel *>(sender());
    if (!label)
        return;
    auto *parameters = qobject_cast<EqParameters *>(label->eqParameters().object());
    if (!parameters)
        return;
    if (!label->hasController()) {
        VisualProject *project = visualProject();
        WemUser *user = project ? project->user() : nullptr;
        // With no user, or one of kind 0, the request ends silently, before a card is asked for.
        if (!user || user->kind == 0)
            return;
        QPointer<VisParametersEditor> self(this);
        QPointer<EqParameters> guard(parameters);
        const bool carded = project->confirmByCard(visParametersOperation);
        // The card wait ran the event loop.
        if (!self || !label || !guard || !carded)
            return;
        // The user is fetched again because the logged-in user may have changed during the wait;
        // the earlier pointer must not be used past it.
        user = currentUser();
        if (!user || !user->isPermitted(WemUser::SET_PARAMETERS, visParametersOperation)) {
            VisMessageDialog::alarm(QStringLiteral("У Вас нет прав для редактирования параметров!"), QString());
            return;
        }
    }
    // Must be set before the calls below, which read the set from here.
    m_currentParameters = parameters;
    // With 5 parameters, -1 shows the table, 0 to 4 open the value entry unless that parameter is
    // a heading, and 5 gives the alarm.
    const int n = label->parameterIndex();
    if (n < 0)
        showTable();
    else if (n < parameters->parameterCount() && parameters->parameterKind(n) != EqParameters::HeadingParameter)
        prmEdit(n);
    else
        VisMessageDialog::alarm(QStringLiteral("Параметр не найден!"), QString());
}

void VisParametersEditor::showTable()
{
    if (!m_tableDialog) {
        m_tableDialog = new ParameterTableWindow;
        m_tableDialog->setMessagesShown(false);
        connect(m_tableDialog, &ParameterTableWindow::closeRequested, this, &VisParametersEditor::close);
        connect(m_tableDialog, &ParameterTableWindow::rowActivated, this,
                QOverload<>::of(&VisParametersEditor::prmEdit));
    }
    m_tableDialog->fill(m_currentParameters);
    // Brings in the values now, so the window does not open waiting for the next refresh.
    refreshState();
    m_tableDialog->setWindowTitle(filetext::cut(m_currentParameters->title()));
    m_tableDialog->show();
}

void VisParametersEditor::refreshState()
{
    if (m_tableDialog && m_currentParameters)
        m_tableDialog->refreshValues(m_currentParameters);
}

void VisParametersEditor::prmEdit()
{
    // The row number serves as the parameter index, so the table must keep one row per parameter,
    // in the set's order.
    if (m_currentParameters && m_tableDialog)
        prmEdit(m_tableDialog->table()->currentRow());
}

void VisParametersEditor::prmEdit(int n)
{
    if (!m_currentParameters)
        return;
    // The table window may not exist yet when a label names a single parameter; the entry then has
    // no parent, a case the destructor handles.
    if (!m_valueEditor)
        m_valueEditor = new ParameterValueEditor(m_tableDialog);
    // The entry says itself why a value was not written; the panel keeps no change text.
    m_valueEditor->editParameter(m_currentParameters, n, m_valueEditor->parentWidget());
}
