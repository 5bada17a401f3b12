#pragma once

#include "app/wemproject.h"
#include "core/component.h"
#include "core/classregistry.h"
#include "core/wemlink.h"
#include "editor/projectbypages.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// The small plant of tests/editor/data/unitcopy: a page with the visual unit vu_M12_3
// (a label, a machine, a gate valve, a diverter, a trolley and a sensor picture that
// links into another unit) linked to the equipment unit eq_M12_3, beside eq_X9.
// copyTo() puts its files into a folder of the test, for the tests that save.
namespace unitplant {

inline QString sourceFolder()
{
    return qEnvironmentVariable("WEM_TEST_DATA", QStringLiteral(WEM_TEST_DATA_DIR)) + QStringLiteral("/unitcopy");
}

// Copies the plant's files into folder; the main file's path.
inline QString copyTo(const QString &folder)
{
    QDir().mkpath(folder);
    for (const QString &name : QDir(sourceFolder()).entryList(QDir::Files)) {
        QFile::remove(folder + QLatin1Char('/') + name);
        QFile::copy(sourceFolder() + QLatin1Char('/') + name, folder + QLatin1Char('/') + name);
        QFile(folder + QLatin1Char('/') + name).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return folder + QStringLiteral("/plant.vpr");
}

inline Component *at(Component *root, const QString &path)
{
    return findByRelativePath(root, QStringLiteral("/") + path);
}

struct Plant
{
    WemProject project;
    bool loaded = false;
    Plant()
    {
        registerComponentClasses();
        loaded = loadProjectByPages(sourceFolder() + QStringLiteral("/plant.vpr"), &project);
    }
    Component *at(const QString &path) { return unitplant::at(&project, path); }
};

// The linked object of a link property, null for none.
inline Component *linked(QObject *object, const char *property = "equipment")
{
    return object ? object->property(property).value<WemLink>().object() : nullptr;
}

} // namespace unitplant

#include "editor/comptreemodel.h"
#include "editor/comptreeselectionmodel.h"
#include "editor/projecteditor.h"
#include "tests/support/wemtest.h"

namespace unitplant {

// A project editor on a copy of the plant in a folder of the test.
struct EditedPlant
{
    ProjectEditor editor;
    QString path;
    bool loaded = false;
    explicit EditedPlant(const QString &folder)
    {
        registerComponentClasses();
        path = copyTo(QDir(wemtest::workDir()).filePath(folder));
        loaded = editor.loadProject(path);
    }
    Component *at(const QString &p) { return editor.project() ? unitplant::at(editor.project(), p) : nullptr; }
    // Selects the components, the first one current.
    void select(const QList<Component *> &components)
    {
        editor.selectionModel()->selectComponents(components, QItemSelectionModel::ClearAndSelect);
        editor.selectionModel()->setCurrentIndex(components.isEmpty() ? QModelIndex()
                                                                      : componentIndex(editor.model(), components.first()),
                                                 QItemSelectionModel::NoUpdate);
    }
};

} // namespace unitplant
