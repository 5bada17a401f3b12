/*
 * Moves a list of names between a settings array, memory and a menu; nothing is kept between
 * calls, so the list is the caller's to hold and write back.
 */
#include "core/recentfiles.h"

#include <QAction>
#include <QMenu>
#include <QSettings>

QStringList RecentFiles::read(QSettings *settings, const QString &arrayName, int limit)
{
    QStringList names;
    if (!settings)
        return names;
    const int n = settings->beginReadArray(arrayName);
    // The limit counts stored entries, not names kept: with limit 3, the entries a, a, b, c give
    // a, b.
    for (int i = 0; i < qMin(n, limit); ++i) {
        settings->setArrayIndex(i);
        const QString name = settings->value(QStringLiteral("Name")).toString();
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    settings->endArray();
    return names;
}

void RecentFiles::write(QSettings *settings, const QString &arrayName, const QStringList &names)
{
    if (!settings)
        return;
    // The size is stored too, so entries left from a longer list lie past the end for read().
    settings->beginWriteArray(arrayName, names.size());
    for (int i = 0; i < names.size(); ++i) {
        settings->setArrayIndex(i);
        settings->setValue(QStringLiteral("Name"), names.at(i));
    }
    settings->endArray();
}

void RecentFiles::putFirst(QStringList &names, const QString &name)
{
    names.removeAll(name);
    names.prepend(name);
}

QList<QAction *> RecentFiles::fillMenu(QMenu *menu, const QStringList &names)
{
    QList<QAction *> actions;
    if (!menu)
        return actions;
    // This deletes the actions the menu owns and no other widget shows; pointers from an earlier
    // call must not be used after it.
    menu->clear();
    for (const QString &name : names) {
        QAction *action = menu->addAction(name);
        action->setData(name);
        actions.append(action);
    }
    return actions;
}
