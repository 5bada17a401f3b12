/*
 * Takes an operator's command through its checks to the journal and the device queue. sendCommand
 * holds the panel's one-command flag, asks canSend, then the rights check and confirmation, then
 * the optional value prompt, and asks canSend again before it journals and queues. The modal
 * windows let other events run, so the panel or the device can be deleted while one is open, and
 * guarded pointers are tested after each of these steps. A refusal at any step returns false with
 * nothing journalled or queued.
 */
#include "visual/vissubuniteditor.h"

#include "visual/useractioncontroller.h"

#include "app/visualproject.h"
#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/processcontroller.h"
#include "core/wemdataprovider.h"
#include "equipment/equipmentgroup.h"
#include "equipment/equipmentsubunit.h"
#include "equipment/vismchbcontrolconfirm.h"
#include "providers/comm/iwemcurrenttag.h"
#include "providers/db/iwemmessagestore.h"

VisSubUnitEditor::VisSubUnitEditor(QObject *parent)
    : Component(parent)
{
}

void VisSubUnitEditor::init(ProcessController *controller, VisualProject *project)
{
    m_processController = controller;
    m_visualProject = project;
}

ProcessController *VisSubUnitEditor::processController() const
{
    return m_processController;
}

VisualProject *VisSubUnitEditor::visualProject() const
{
    return m_visualProject;
}

void VisSubUnitEditor::writeUserAction(const UserActionKind &kind, const QString &objectName, const QString &text)
{
    // The same record as every operator action of the controllers.
    UserActionController::writeJournal(m_processController, m_visualProject, QString::fromUtf8(kind.messageText),
                                       kind.textColour, kind.backColour, objectName, text);
}

VisSubUnitEditor::CommandRun::CommandRun(VisSubUnitEditor *panel)
    : m_panel(panel)
    , m_started(panel && !panel->m_commandRunning)
{
    if (m_started)
        panel->m_commandRunning = true;
}

VisSubUnitEditor::CommandRun::~CommandRun()
{
    // Only the run that set the flag clears it, so a refused second run leaves the first one's
    // hold in place.
    if (m_started && m_panel)
        m_panel->m_commandRunning = false;
}

bool VisSubUnitEditor::commandPermitted(const QString &deviceTitle, const QString &rightWord,
                                        const QString &confirmation, IWemCurrentTag *tags,
                                        const QString &bellTagName)
{
    VisualProject *project = visualProject();
    if (!project) {
        // Nobody can be asked for the right: no command without it.
        logWarning(QStringLiteral("%1: no project to check the right, command not sent").arg(filetext::cut(deviceTitle)),
                   WEM_SENDER);
        return false;
    }
    const QPointer<VisSubUnitEditor> self(this);
    // The panel is tested after the rights check, so no confirmation opens for a panel that has
    // gone.
    if (!project->checkRight(WemUser::NOT_CHECK, commandOperation(deviceTitle, rightWord), nullptr) || !self)
        return false;
    return confirmation.isEmpty() || VisMchbControlConfirm::askConfirmation(confirmation, tags, bellTagName);
}

bool VisSubUnitEditor::sendCommand(EquipmentSubUnit *device, DeviceCommand command,
                                   const std::function<bool()> &canSend, const std::function<void()> &queue,
                                   const std::function<bool(DeviceCommand &)> &ask)
{
    // Lives until the function returns, so the flag covers every window as well as the queueing.
    const CommandRun run(this);
    if (!run.started() || !device)
        return false;
    // The modal windows may outlive the panel (the project is closed under them) or
    // the device.
    const QPointer<VisSubUnitEditor> self(this);
    const QPointer<EquipmentSubUnit> target(device);
    const auto there = [&self, &target] { return self && target; };

    if (!canSend() || !there())
        return false;
    // Read once before the windows, so the right is asked and the journal written under the same
    // title.
    const QString fullTitle = device->fullTitle();
    auto *tags = qobject_cast<IWemCurrentTag *>(device->effectiveDataProvider());
    const QString bellTag = device->effectiveTagPath() + QLatin1Char('.') + effectiveBeepTagName(device);
    if (!commandPermitted(fullTitle, command.rightWord, command.confirmation, tags, bellTag) || !there())
        return false;
    // ask changes this function's own copy of the command: text it adds reaches the journal record
    // below, not the caller's object.
    if (ask && (!ask(command) || !there()))
        return false;
    // The link may have gone and come back meanwhile: a command the device would drop,
    // or one computed from a register not read again, must not be journalled as sent.
    if (!canSend() || !there())
        return false;
    writeUserAction(ModeChangeAction, fullTitle, command.journalText);
    queue();
    return true;
}

QString VisSubUnitEditor::commandOperation(const QString &deviceTitle, const QString &rightWord)
{
    // Both values go in with one arg() call, so a title that itself contains %2 stays as it is;
    // chained calls would put the right word there.
    return QStringLiteral("Mchb~%1~Режим работы~%2").arg(deviceTitle, rightWord);
}
