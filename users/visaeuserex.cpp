/*
 * Connects administration pages to the project's user store and to the gate that can refuse
 * administration. start() keeps the controller and listens to the gate; createWidget() makes a
 * frame and wires it to the refusal and refresh signals, through which the panel later drives it.
 * refreshState() and gate changes both end in applyState(), which does nothing before start() or
 * after workStop().
 */
#include "users/visaeuserex.h"

#include "admin/visadminsettingseditor.h"
#include "app/visualproject.h"
#include "core/processcontroller.h"
#include "users/iwemcardreader.h"
#include "users/iwemuserex.h"
#include "users/userexadmingate.h"
#include "users/userexadminwdg.h"

VisAEUserEx::VisAEUserEx(QObject *parent)
    : VisAEPanel(parent)
{
}

void VisAEUserEx::start(ProcessController *controller)
{
    m_controller = controller;
    if (controller)
        controller->registerRefresh(this);
    m_gate = UserExAdminGate::forProject(findVisualProject());
    if (m_gate)
        connect(m_gate, &UserExAdminGate::changed, this, &VisAEUserEx::applyState, Qt::UniqueConnection);
}

void VisAEUserEx::workStop()
{
    emit refusal(QString());
    emit refresh(false);
    // With the controller gone, a late gate change or refresh returns early from applyState() and
    // cannot fill a page again.
    m_controller = nullptr;
    VisAEPanel::workStop();
}

bool VisAEUserEx::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisAdminSettingsEditor *>(parent) != nullptr;
}

VisualProject *VisAEUserEx::findVisualProject() const
{
    for (const QObject *object = this; object; object = object->parent()) {
        // A parent that is no component ends the search, even if a project lies further up.
        if (!qobject_cast<const Component *>(object))
            return nullptr;
        if (auto *project = qobject_cast<VisualProject *>(const_cast<QObject *>(object)))
            return project;
    }
    return nullptr;
}

QWidget *VisAEUserEx::createWidget()
{
    VisualProject *project = findVisualProject();
    auto *frame = new UserExAdminWdg;
    IWemUserEx *store = project ? qobject_cast<IWemUserEx *>(project->userEx().object()) : nullptr;
    IWemCardReader *reader = project ? qobject_cast<IWemCardReader *>(project->cardReader().object()) : nullptr;
    frame->setServices(store, reader);
    connect(this, &VisAEUserEx::refusal, frame, &UserExAdminWdg::setRefusal);
    connect(this, &VisAEUserEx::refresh, frame, &UserExAdminWdg::refresh);
    return frame;
}

void VisAEUserEx::refreshState()
{
    applyState();
}

void VisAEUserEx::applyState()
{
    if (!m_controller)
        return;
    const bool working = m_controller->state() == ProcessController::Working;
    VisualProject *project = m_gate ? m_gate->project() : nullptr;
    // A true hasStore implies a gate, since the project came from it; that is why the gate is used
    // below without a test.
    const bool hasStore = project && qobject_cast<IWemUserEx *>(project->userEx().object());
    // Nobody is asked for a right while there is nothing to administer; without a project
    // there is no store either.
    emit refusal(working && hasStore ? m_gate->refusal() : QString());
    emit refresh(working);
}
