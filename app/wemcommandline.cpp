/*
 * Turns the argument vector into a WemCommandLine in one getopt loop and picks the project file
 * from the result.
 */
#include "app/wemcommandline.h"

#include <unistd.h>

QString WemCommandLine::projectFile() const
{
    return primaryProject.isEmpty() ? secondaryProject : primaryProject;
}

WemCommandLine WemCommandLine::parse(int argc, char **argv)
{
    WemCommandLine options;
    // getopt keeps its position between calls; 0 makes glibc start over completely.
    optind = 0;
    int option;
    // Each letter has a colon and so consumes an argument: a bare "-r" at the end is refused,
    // lands in the default branch and leaves autorun off.
    while ((option = getopt(argc, argv, "p:P:r:S:e:")) != -1) {
        switch (option) {
        case 'p':
            options.primaryProject = QString::fromUtf8(optarg);
            break;
        case 'P':
            options.secondaryProject = QString::fromUtf8(optarg);
            break;
        case 'r':
            options.autorun = true;
            break;
        case 'e':
            options.reportEditorOnly = true;
            break;
        case 'S':
            options.unusedS = true;
            break;
        default:
            break;
        }
    }
    optind = 0;
    return options;
}
