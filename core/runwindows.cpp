#include "core/runwindows.h"

#include "core/processcontroller.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace {

struct TiedRunWindow
{
    QPointer<QWidget> window;
    QPointer<ProcessController> run;
};

QList<TiedRunWindow> &tiedRunWindows()
{
    static QList<TiedRunWindow> windows;
    return windows;
}

// The window's own close runs first (a dialog's reject, a viewer's timers); a window that
// refuses it, or does not free itself when closed, is hidden and freed all the same.
void closeTiedRunWindow(QWidget *window)
{
    const QPointer<QWidget> alive(window);
    if (!alive)
        return;
    alive->close();
    if (alive) {
        alive->hide();
        alive->deleteLater();
    }
}

} // namespace

ProcessController *RunWindows::runOf(const QObject *object)
{
    const QObject *root = object;
    while (root && root->parent())
        root = root->parent();
    return root ? root->findChild<ProcessController *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void RunWindows::tie(QWidget *window, const QObject *context)
{
    ProcessController *run = runOf(context);
    if (!window || !run)
        return;
    QList<TiedRunWindow> &windows = tiedRunWindows();
    windows.erase(std::remove_if(windows.begin(), windows.end(),
                                 [](const TiedRunWindow &tied) { return !tied.window || !tied.run; }),
                  windows.end());
    windows.append(TiedRunWindow{window, run});
    // A controller deleted without its project's stop (a test, a failed start) takes its
    // windows along all the same. The window as context: one gone first cuts the link.
    QObject::connect(run, &QObject::destroyed, window, [window] { closeTiedRunWindow(window); });
}

void RunWindows::closeAll(const ProcessController *run)
{
    if (!run)
        return;
    QList<QPointer<QWidget>> closing;
    QList<TiedRunWindow> &windows = tiedRunWindows();
    for (auto it = windows.begin(); it != windows.end();) {
        if (!it->window || !it->run || it->run == run) {
            if (it->window && it->run == run)
                closing.append(it->window);
            it = windows.erase(it);
        } else {
            ++it;
        }
    }
    // A window's close may run code of its own: the list is settled first.
    for (const QPointer<QWidget> &window : qAsConst(closing))
        closeTiedRunWindow(window);
}
