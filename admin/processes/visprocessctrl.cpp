/*
 * Turns a button's action into the start of an inner WinProcess. start copies the path, parameters
 * and caption into it, and doAction then works from that copy.
 */
#include "admin/processes/visprocessctrl.h"

#include "admin/processes/winprocess.h"
#include "core/classlogger.h"
#include "core/filetext.h"
#include "visual/visgroupctrl.h"

VisProcessCtrl::VisProcessCtrl(QObject *parent)
    : UserActionController(parent)
    , m_program(new WinProcess)
{
}

// The pointer is released rather than left to unique_ptr, whose delete would destroy the QProcess
// and end a running program with it. letGoLeavingProgram takes over the deletion.
VisProcessCtrl::~VisProcessCtrl()
{
    // The operator's program goes on when the project stops.
    ExtProcess::letGoLeavingProgram(m_program.release());
}

void VisProcessCtrl::start(ProcessController *controller)
{
    UserActionController::start(controller);
    m_program->setAppName(m_cmdLine);
    m_program->setParams(m_cmdParams);
    m_program->setWinCaption(m_winCaption);
    m_program->setAppDaemon(true);
    // The program has no parent: its log lines carry the controller's place instead.
    m_program->setObjectName(fullName());
}

bool VisProcessCtrl::canBeChildOf(Component *parent, int)
{
    return qobject_cast<VisGroupCtrl *>(parent) != nullptr;
}

bool VisProcessCtrl::doAction(QObject *, UserActionParams)
{
    // Tests the copy made by start, so an action before start, or with an empty path, launches
    // nothing and still returns true.
    if (m_program->appName().isEmpty())
        return true;
    logInfo(QStringLiteral("%1: запуск или вызов окна программы \"%2\"").arg(filetext::cut(fullName()), filetext::cut(m_program->appName())),
            WEM_SENDER);
    m_program->start();
    return true;
}

bool VisProcessCtrl::confirmAction(UserActionParams)
{
    return true;
}

bool VisProcessCtrl::actionDone(UserActionParams)
{
    return true;
}
