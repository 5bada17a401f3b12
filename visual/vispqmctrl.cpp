/*
 * Guards an operator action and records it in the journal. confirmAction() goes through the right,
 * the card and the question, and the first refusal ends it; actionDone() writes the record.
 * doAction() chains the two, while other callers may use them separately.
 */
#include "visual/vispqmctrl.h"

#include "app/visualproject.h"
#include "core/vismessagedialog.h"
#include "visual/visgroupctrl.h"

VisPQMCtrl::VisPQMCtrl(QObject *parent)
    : UserActionController(parent)
{
}

bool VisPQMCtrl::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisGroupCtrl *>(parent) != nullptr;
}

bool VisPQMCtrl::doAction(QObject *visual, UserActionParams params)
{
    Q_UNUSED(visual)
    const QPointer<VisPQMCtrl> self(this);
    const bool confirmed = confirmAction(params);
    // This object may be gone once the dialogs close, so the guard is tested before any member is
    // used.
    if (!self || !confirmed)
        return false;
    return actionDone(params);
}

bool VisPQMCtrl::confirmAction(UserActionParams params)
{
    const QPointer<VisPQMCtrl> self(this);
    if (m_privilege != WemUser::NOT_CHECK) {
        QPointer<VisualProject> project = visualProject();
        if (!project) {
            VisMessageDialog::alarm(QStringLiteral("Ошибка определения прав пользователя!"), QString());
            return false;
        }
        const QString operation = params.value(3);
        const bool carded = project->confirmByCard(operation);
        if (!self || !project)
            return false;
        if (!carded || !project->user()->isPermitted(m_privilege, operation)) {
            VisMessageDialog::alarm(QStringLiteral("Недостаточно прав на выполнение операции!"), QString());
            return false;
        }
    }
    // Without a question text the action passes, but only after the rights check above.
    if (!params.contains(3))
        return true;
    return VisMessageDialog::query(params.value(3), QString()) == VisMessageDialog::ResultYes;
}

bool VisPQMCtrl::actionDone(UserActionParams params)
{
    // Presence in the map decides, not content: an empty text at position 0 still replaces
    // m_messageType.
    const QString message = params.contains(0) ? params.value(0) : m_messageType;
    const QString object = params.contains(1) ? params.value(1) : m_messageObject;
    writeJournal(message, m_textColor, m_backgroundColor, object, params.value(2));
    return true;
}
