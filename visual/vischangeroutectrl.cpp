/*
 * Decides whether an operator's change of route parameters may go ahead, and journals the ones it
 * lets through. The project is held from start() to workStop(), and outside that time doAction()
 * refuses. doAction() notes what was operated, waits for the card, checks the right, writes the
 * record and returns true.
 */
#include "visual/vischangeroutectrl.h"

#include "app/visualproject.h"
#include "core/vismessagedialog.h"
#include "visual/visbutton.h"
#include "visual/vischeckbox.h"
#include "visual/visgroupctrl.h"
#include "visual/visradiobutton.h"

VisChangeRouteCtrl::VisChangeRouteCtrl(QObject *parent)
    : UserActionController(parent)
{
}

void VisChangeRouteCtrl::start(ProcessController *controller)
{
    UserActionController::start(controller);
    m_project = visualProject();
}

void VisChangeRouteCtrl::workStop()
{
    m_project = nullptr;
    UserActionController::workStop();
}

bool VisChangeRouteCtrl::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisGroupCtrl *>(parent) != nullptr;
}

bool VisChangeRouteCtrl::doAction(QObject *visual, UserActionParams params)
{
    Q_UNUSED(params)
    if (!m_project)
        return false;
    // What the operator acted on, read before the card wait: meanwhile the refresh shows
    // a check box its variable again, which still holds the state before the click.
    QString object = QStringLiteral("?");
    // A visual of none of the three classes below, such as a VisButtonExt, is journalled with "?"
    // for both.
    QString text = QStringLiteral("?");
    if (auto *button = qobject_cast<VisButton *>(visual)) {
        object = button->ctrlInfo();
        text = button->textUnselected();
    } else if (auto *radio = qobject_cast<VisRadioButton *>(visual)) {
        object = radio->ctrlInfo();
        text = radio->text();
    } else if (auto *check = qobject_cast<VisCheckBox *>(visual)) {
        object = check->text();
        // The box has already changed when it asks, so this is the requested state: ticking a
        // cleared box gives "On".
        text = check->isChecked() ? QStringLiteral("On") : QStringLiteral("Off");
    }
    const QString operation = QStringLiteral("Параметры");
    const QPointer<VisChangeRouteCtrl> self(this);
    const bool carded = m_project->confirmByCard(operation);
    // self is tested first, since m_project is itself a member of the object that may be gone.
    if (!self || !m_project)
        return false;
    // The right is asked for only after the card step succeeded; either failure shows the same
    // alarm.
    if (!carded || !m_project->user()->isPermitted(WemUser::PRM_SPEC1, operation)) {
        VisMessageDialog::alarm(
            QStringLiteral("«Изменение параметров маршрута»\nНедостаточно прав на выполнение операции!"), QString());
        return false;
    }
    writeJournal(processController(), m_project, QStringLiteral("Изменение параметров маршрута"), 0xFFFFFF, 0x404000,
                 object, text);
    return true;
}
