/*
 * Lets a route switch through only after a rights check, and journals it when permitted. start()
 * takes the project that doAction() needs and workStop() drops it, so an action outside work is
 * refused without a message. The derived controllers differ in the texts and colours they hand to
 * the constructor.
 */
#include "visual/visrouteswitchctrl.h"

#include "app/visualproject.h"
#include "core/vismessagedialog.h"
#include "visual/visbutton.h"
#include "visual/visgroupctrl.h"

VisRouteSwitchCtrl::VisRouteSwitchCtrl(const Texts &texts, QObject *parent)
    : UserActionController(parent)
    , m_texts(texts)
{
}

void VisRouteSwitchCtrl::start(ProcessController *controller)
{
    UserActionController::start(controller);
    m_project = visualProject();
}

void VisRouteSwitchCtrl::workStop()
{
    m_project = nullptr;
    UserActionController::workStop();
}

bool VisRouteSwitchCtrl::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisGroupCtrl *>(parent) != nullptr;
}

bool VisRouteSwitchCtrl::doAction(QObject *visual, UserActionParams params)
{
    Q_UNUSED(params)
    if (!m_project)
        return false;
    // Stays in force for a visual that is not a VisButton, which is then checked as "?~" and the
    // default text.
    QString object = QStringLiteral("?");
    QString text = m_texts.defaultText;
    if (auto *button = qobject_cast<VisButton *>(visual)) {
        object = button->ctrlInfo();
        text = button->textUnselected();
    }
    const QPointer<VisRouteSwitchCtrl> self(this);
    // With ctrlInfo "M1" and the released caption "Start", the operation asked for is "M1~Start".
    const bool permitted =
        m_project->checkRight(WemUser::ZAPUSK_MARSH, object + QLatin1Char('~') + text, nullptr);
    // The check may have waited for a card: the project may have stopped meanwhile.
    if (!self)
        return false;
    if (!permitted) {
        // A refusal ends here, before the journal record.
        VisMessageDialog::alarm(m_texts.refusal, QString());
        return false;
    }
    writeJournal(processController(), m_project, m_texts.message, m_texts.textColour, m_texts.backColour, object,
                 text);
    return true;
}
