#pragma once

#include <QString>

class Component;
class WemProject;
class WemSystemLogger;

// A project stored as one main file (the root complete, its top-level pages bare) and one
// page file per top-level page beside it: the main file's path up to the first "." of its
// file name, then "." + the page's name + ".vpg".

// Fills a new, empty project root. On failure the reader has shown why, and the root is
// left as it was given: no pages, no properties or name from the files.
bool loadProjectByPages(const QString &path, WemProject *project, WemSystemLogger *logger = nullptr);
// Writes every file even when one fails; false when any failed (each failed file keeps
// its previous content).
bool saveProjectByPages(const QString &path, Component *root, WemSystemLogger *logger = nullptr);
