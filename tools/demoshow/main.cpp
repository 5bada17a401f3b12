// wemdemoshow <component path> [program options]
//
// The program as `wem` runs it, with an engineer at the console: once the project
// editor shows its project, the visual at <component path> (from the project root) is
// shown in the visual editor, marked, as "Отобразить" does. The demo runs it when there
// is no display to click on.

#include "app/wemstartup.h"
#include "core/standarderror.h"
#include "tools/demoshow/demoshow.h"

#include <QCoreApplication>

#include <vector>

namespace {

QString &demoPath()
{
    static QString path;
    return path;
}

// Runs as the application object is made, before the program's event loop.
void startDemoShow()
{
    auto *show = new DemoShow(demoPath(), QCoreApplication::instance());
    show->start();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        StandardError::writeLine(QStringLiteral("usage: wemdemoshow <component path> [program options]"));
        return 2;
    }
    demoPath() = QString::fromUtf8(argv[1]);
    std::vector<char *> arguments{argv[0]};
    for (int i = 2; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    int count = argc - 1;
    qAddPreRoutine(startDemoShow);
    return WemStartup::run(count, arguments.data());
}
