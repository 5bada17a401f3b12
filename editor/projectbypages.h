#pragma once

#include <QString>

class Component;
class WemProject;
class WemSystemLogger;

// A project stored as one main file (the root complete, its top-level pages bare) and one
// page file per top-level page beside it: the main file's path up to the first "." of its
// file name, then "." + the page's name + ".vpg".

// Fills a new, empty project root. On failure the reader has shown why, and the root is
// left as it was given: no pages, no properties or name from the files. A failure the
// reader shows is logged first as "Проект не загружен: <path>" with the box's text.
bool loadProjectByPages(const QString &path, WemProject *project, WemSystemLogger *logger = nullptr);
// Writes the main file and every page beside their old versions first and puts them in
// place only once all were written, so a failed save leaves every old file as it was.
// False, with the reason in `why` when given, when any file failed or two top-level
// parts would share one page file (nothing is written then).
bool saveProjectByPages(const QString &path, Component *root, WemSystemLogger *logger = nullptr,
                        QString *why = nullptr);
