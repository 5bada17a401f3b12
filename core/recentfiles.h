#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;
class QSettings;

// The recently opened files of an editor window: most recent first, kept as an array of
// "Name" entries at the top level of the program's settings, and shown as a menu.
class RecentFiles
{
public:
    // The names of the array's first `limit` entries, without empty or repeated ones (they
    // would stand in the menu as dead or double lines).
    static QStringList read(QSettings *settings, const QString &arrayName, int limit);
    // Every name, in order.
    static void write(QSettings *settings, const QString &arrayName, const QStringList &names);
    // The name goes first; one already in the list moves there.
    static void putFirst(QStringList &names, const QString &name);
    // Empties the menu and adds an action per name, its text and its data the name (the
    // data is what to open: the text may gain a mnemonic "&"). The actions, in order.
    static QList<QAction *> fillMenu(QMenu *menu, const QStringList &names);
};
