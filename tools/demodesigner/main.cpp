// wemdemodesigner [program options]
//
// The program as `wem` runs it, with an engineer at the console of the report designer:
// once the designer's window shows, the first memo of its template becomes the current
// row, the object inspector opens beside the tree and the visual editor to its right.
// The demo runs it (with -e 1) when there is no display, for its screenshot.

#include "app/wemstartup.h"
#include "reports/designer/reporteditor.h"
#include "reports/designer/reportinspector.h"
#include "reports/designer/reporttreemodel.h"
#include "reports/designer/reporttreeselectionmodel.h"
#include "reports/designer/reportvisualeditor.h"
#include "reports/designer/rmomemo.h"
#include "reports/designer/rmoreport.h"

#include <QApplication>
#include <QTimer>

namespace {

// The first memo or shape of the tree, depth first; null when there is none.
ReportModelObject *firstMemo(ReportModelObject *node)
{
    if (!node || qobject_cast<RMOMemo *>(node))
        return node;
    for (int i = 0; i < node->childCount(); ++i) {
        if (ReportModelObject *memo = firstMemo(node->child(i)))
            return memo;
    }
    return nullptr;
}

bool showDesignerWindows()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *designer = qobject_cast<ReportInspector *>(window);
        if (!designer || !designer->isVisible())
            continue;
        ReportEditor *editor = designer->controller();
        if (ReportModelObject *memo = firstMemo(editor->treeModel()->root()))
            editor->selectionModel()->setCurrentObject(memo, QItemSelectionModel::ClearAndSelect);
        designer->openObjectInspector();
        designer->showVisualComponent();
        if (ReportVisualEditor *visual = designer->visualEditor())
            visual->move(designer->frameGeometry().right() + 10, designer->y());
        return true;
    }
    return false;
}

// Runs as the application object is made, before the program's event loop.
void startDemoDesigner()
{
    auto *poll = new QTimer(QCoreApplication::instance());
    poll->setInterval(200);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        if (showDesignerWindows())
            poll->stop();
    });
    poll->start();
}

} // namespace

int main(int argc, char *argv[])
{
    qAddPreRoutine(startDemoDesigner);
    return WemStartup::run(argc, argv);
}
