#pragma once

#include <QString>
#include <QStringList>

// The command wemexport: <project> <folder> <name> [<equipment path>]. Loads the project
// (kept by pages) and writes its equipment project, or the equipment object at the path
// below the project root ("Equipment/Priem"), as the controller tool's files
// <folder>/tn/<name>.ams, .mtr and .flt. Needs a QApplication. Answers the project
// reader's questions itself, stopping at the first ("Прервать загрузку?" is yes): a
// project that does not load whole is not exported. Returns the exit code: 0 written,
// 1 failed (the reason in errors), 2 wrong arguments; output names the files written.
// While the three files are put in place, the quit signals wait (QuitSignals::Hold).
int runWemExport(const QStringList &arguments, QString *output, QString *errors);
