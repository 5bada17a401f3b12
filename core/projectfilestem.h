#pragma once

#include <QString>

// The path of a project file up to the first "." of its file name (the whole path when
// the name has none): the files that belong to a project are named by appending to it,
// e.g. "D:/plant/main.xml" gives "D:/plant/main" and so "D:/plant/main.project.ini".
// Dots in folder names are kept, so such a folder does not misplace the files; "/" and
// "\\" both end a folder name.
QString projectFileStem(const QString &path);
