#include "admin/processes/winprocess.h"

#include "admin/processes/servicesgroup.h"
#include "admin/processes/windowlayer.h"

WinProcess::WinProcess(QObject *parent)
    : ExtProcess(parent)
{
}

void WinProcess::start()
{
    if (!checkAppName()) {
        // Counts as started and failed, so that an owner waiting for the end is not held
        // for ever by a program that can never run.
        markStarted();
        endAbnormally(QStringLiteral("путь программы пуст"));
        return;
    }
    markStarted();
    // A window that was found stays "running" for good: no program of ours runs in it.
    if (!winCaption().isEmpty() && WindowLayer::current()->raiseWindow(winCaption()))
        return;
    launch();
}

bool WinProcess::canBeChildOf(Component *parent, int)
{
    return qobject_cast<ServicesGroup *>(parent) != nullptr;
}

bool WinProcess::canAddChild(Component *)
{
    return true;
}
