/*
 * Puts one administration frame on a project screen; position and size are read from and written
 * to that frame directly, with no copy kept here. start() gives the frame the linked services and
 * takes the project's gate, after which refreshState() and gate changes both run applyState().
 * That method passes the frame the refusal text first and the working flag second, and workStop()
 * uses the same order to empty it.
 */
#include "users/visuserexadmin.h"

#include "core/processcontroller.h"
#include "users/iwemcardreader.h"
#include "users/iwemuserex.h"
#include "app/visualproject.h"
#include "users/userexadmingate.h"
#include "users/userexadminwdg.h"
#include "visual/viscontainer.h"

VisUserExAdmin::VisUserExAdmin(QObject *parent)
    : VisBase(parent)
    , m_frame(new UserExAdminWdg)
{
    setOwnedWidget(m_frame);
}

VisUserExAdmin::~VisUserExAdmin() = default;

QWidget *VisUserExAdmin::widget()
{
    return m_frame;
}

QPoint VisUserExAdmin::pos() const
{
    return m_frame->pos();
}

void VisUserExAdmin::setPos(const QPoint &pos)
{
    m_frame->move(pos);
}

QSize VisUserExAdmin::size() const
{
    return m_frame->size();
}

void VisUserExAdmin::setSize(const QSize &size)
{
    m_frame->resize(size);
}

void VisUserExAdmin::start(ProcessController *controller)
{
    m_controller = controller;
    if (controller)
        controller->registerRefresh(this);
    m_frame->setServices(qobject_cast<IWemUserEx *>(m_userEx.object()),
                         qobject_cast<IWemCardReader *>(m_cardReader.object()));
    m_gate = UserExAdminGate::forProject(visualProject());
    // A repeated start() with the same gate must not connect twice, or one change would run
    // applyState() several times.
    if (m_gate)
        connect(m_gate, &UserExAdminGate::changed, this, &VisUserExAdmin::applyState, Qt::UniqueConnection);
    VisBase::start(controller);
}

void VisUserExAdmin::workStop()
{
    VisBase::workStop();
    // Cleared before the frame is emptied, so that a later applyState() returns at once and does
    // not fill it again.
    m_controller = nullptr;
    m_frame->setRefusal(QString());
    m_frame->refresh(false);
}

void VisUserExAdmin::copyContentTo(Component *target)
{
    VisBase::copyContentTo(target);
    if (auto *other = qobject_cast<VisUserExAdmin *>(target))
        other->m_frame->setGeometry(m_frame->geometry());
}

bool VisUserExAdmin::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisContainer *>(parent) != nullptr;
}

void VisUserExAdmin::refreshState()
{
    applyState();
}

void VisUserExAdmin::applyState()
{
    if (!m_controller)
        return;
    const bool working = m_controller->state() == ProcessController::Working;
    // Nobody is asked for a right while there is nothing to administer.
    QString refusal;
    // A missing gate counts as a refusal with its own text; while the controller is not working or
    // the frame has no store, the text stays empty.
    if (working && m_frame->hasStore())
        refusal = m_gate ? m_gate->refusal() : UserExAdminGate::noProjectText();
    m_frame->setRefusal(refusal);
    m_frame->refresh(working);
}
