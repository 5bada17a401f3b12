#include "users/userexadmingate.h"

#include "app/visualproject.h"
#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/processcontroller.h"
#include "core/wemtimer.h"
#include "core/wemuser.h"

#include <QPointer>

namespace {
constexpr int userExAdminGateRetryMs = 10;

QString userExAdminGateName()
{
    // No project object bears such a name, so no link path can end here.
    return QStringLiteral("#userExAdminGate");
}
} // namespace

UserExAdminGate::UserExAdminGate(VisualProject *project)
    : QObject(project)
    , m_project(project)
{
    setObjectName(userExAdminGateName());
    connect(project, &VisualProject::loggedOut, this, &UserExAdminGate::withdraw);
}

UserExAdminGate *UserExAdminGate::forProject(VisualProject *project)
{
    if (!project)
        return nullptr;
    if (auto *gate = project->findChild<UserExAdminGate *>(userExAdminGateName(), Qt::FindDirectChildrenOnly))
        return gate;
    return new UserExAdminGate(project);
}

QString UserExAdminGate::loginKey(const WemUser *user)
{
    return QStringLiteral("%1/%2/%3").arg(user->kind).arg(user->id).arg(user->name);
}

QString UserExAdminGate::refusal()
{
    if (!m_project)
        return noProjectText();
    const WemUser *user = m_project->user();
    if (user->kind == 0)
        return noUserText();
    // The login sets its user before it ends, and at its end it closes the store that
    // the frames would have just connected: the check waits for it.
    if (m_project->isLoginRunning())
        return checkingText();
    const QString key = loginKey(user);
    if (key != m_loginKey) {
        m_loginKey = key;
        m_decision = Decision::None;
    }
    switch (m_decision) {
    case Decision::Granted:
        return QString();
    case Decision::Refused:
        return m_reason;
    case Decision::Pending:
        return checkingText();
    case Decision::None:
        break;
    }
    m_decision = Decision::Pending;
    schedule();
    return checkingText();
}

void UserExAdminGate::schedule()
{
    // Not at once, and not inside a step of the controller (a step that pauses for a state
    // text runs due timers): the card wait must not hold the refresh.
    WemTimer::singleShot(userExAdminGateRetryMs, this,
                         [this] { ProcessController::outsideTick(this, [this] { check(); }); });
}

void UserExAdminGate::check()
{
    VisualProject *project = m_project;
    if (!project || m_decision != Decision::Pending)
        return;
    const WemUser *user = project->user();
    if (user->kind == 0 || loginKey(user) != m_loginKey || project->isLoginRunning()) {
        // Another login came meanwhile: the next refresh asks for it.
        m_decision = Decision::None;
        emit changed();
        return;
    }
    const QString name = user->name;
    if (!user->isPermitted(WemUser::USERS, operationName())) {
        m_decision = Decision::Refused;
        m_reason = noRightText();
        logInfo(QStringLiteral("Пользователю %1 не разрешено администрирование пользователей")
                    .arg(filetext::cut(name)),
                WEM_SENDER);
        emit changed();
        return;
    }
    const QPointer<UserExAdminGate> self(this);
    const quint64 logouts = m_logouts;
    const bool confirmed = project->confirmByCard(operationName(), nullptr);
    // The card wait ran the event loop: the gate, the project or the login may be gone.
    if (!self || m_logouts != logouts || !m_project || m_decision != Decision::Pending)
        return;
    m_decision = confirmed ? Decision::Granted : Decision::Refused;
    m_reason = confirmed ? QString() : noCardText();
    emit changed();
}

void UserExAdminGate::withdraw()
{
    ++m_logouts;
    m_loginKey.clear();
    m_decision = Decision::None;
    m_reason.clear();
    emit changed();
}
