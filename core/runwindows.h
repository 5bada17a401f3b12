#pragma once

class ProcessController;
class QObject;
class QWidget;

// The windows a running project opens without a parent and leaves open beside its screens:
// trend and tag-list windows, lists, message boxes. They belong to the run, not to the
// visual that opened them: they close when the run ends, so that an ended run leaves no
// window to keep the program going, nor one that reads from the run's providers after
// they closed. Modal windows are not tied: they end before anything else can.
//
// The GUI thread only.
namespace RunWindows {

// The run an object of a project tree belongs to: the process controller its project root
// holds. Null outside a project.
ProcessController *runOf(const QObject *object);
// Ties the top-level window to the run of context (any object of the running project's
// tree): it closes, and goes, when the run ends (closeAll) or its controller goes. Outside
// a project it ties nothing and the window stays the caller's.
void tie(QWidget *window, const QObject *context);
// Closes every window tied to the run and lets them go; the project root calls it as it
// stops.
void closeAll(const ProcessController *run);

} // namespace RunWindows
