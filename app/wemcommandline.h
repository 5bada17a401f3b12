#pragma once

#include <QString>

// The program's own command-line options, "p:P:r:S:e:": -p or -P name the project file
// (-p first), and -r, -e and -S are switches that any argument turns on (-r 0 too).
// The arguments handed in must already be rid of Qt's own options (the application
// object takes those), or "-platform" would be read as -p "latform".
struct WemCommandLine
{
    QString primaryProject;   // -p
    QString secondaryProject; // -P
    bool autorun = false;     // -r
    bool reportEditorOnly = false; // -e
    bool unusedS = false;     // -S: accepted, never used

    // The -p path when it is not empty, else the -P path.
    QString projectFile() const;

    // Reads the options with getopt (which may reorder argv); a later option of the same
    // letter wins. Options getopt refuses are reported by it on stderr and otherwise
    // ignored. Paths are taken as UTF-8.
    static WemCommandLine parse(int argc, char **argv);
};
