#include "editor/projectbypages.h"

#include "app/wemproject.h"
#include "core/classlogger.h"
#include "core/componentfilexml.h"
#include "core/componentxml.h"
#include "core/filetext.h"
#include "core/projectfilestem.h"
#include "core/stagedfiles.h"
#include "core/wemmodal.h"

#include <QStringList>

namespace {

// A page name comes from the project file; one holding a path separator would put its
// page file outside the project's folder.
bool isSafePageName(const QString &name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

// Whether a link path can name the page: none reaches a page without a name, and ".." in
// a path goes up.
bool isNameablePage(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String("..");
}

QString pageFileName(const QString &path, const QString &pageName)
{
    return projectFileStem(path) + QLatin1Char('.') + pageName + QStringLiteral(".vpg");
}

} // namespace

bool loadProjectByPages(const QString &path, WemProject *project, WemSystemLogger *logger)
{
    if (!project || path.isEmpty())
        return false;

    // A box of a failed load waits for the user: the log says what did not load before
    // it, so that whoever watches the station (a supervisor, the demo) learns it meanwhile.
    const auto notLoaded = [&path](const QString &why) {
        logError(QStringLiteral("Проект не загружен: %1\n%2").arg(filetext::cut(path), why), WEM_SENDER);
    };
    ComponentFileXml reader;
    reader.setLogger(logger);
    reader.setBeforeFailureBox(notLoaded);
    const QString fileNameBefore = project->fileName();
    const QVector<QVariant> valuesBefore = ComponentXml::storedValues(project);
    const int pagesBefore = project->childCount();
    if (!reader.loadProjectFile(path, project))
        return false;
    project->setFileName(path);

    // Every page is checked before any is read: a page listed twice would have one file
    // read into two places.
    bool ok = true;
    QStringList pageNames;
    for (int i = pagesBefore; ok && i < project->childCount(); ++i) {
        const QString name = project->child(i)->objectName();
        QString why;
        // The page file would be opened outside the folder; the others are faults of the
        // project file itself.
        QString box = ComponentFileXml::structureErrorText(path);
        if (!isSafePageName(name)) {
            why = QStringLiteral("page name \"%1\" would leave the project's folder");
            box = QStringLiteral("Ошибка открытия файла! ") + filetext::cut(pageFileName(path, name));
        } else if (!isNameablePage(name)) {
            why = QStringLiteral("page name \"%1\" cannot be named in a link");
        } else if (pageNames.contains(name)) {
            why = QStringLiteral("page \"%1\" is listed twice");
        }
        pageNames << name;
        if (!why.isEmpty()) {
            logError(filetext::cut(path) + QStringLiteral(": ") + why.arg(filetext::cut(name)), WEM_SENDER);
            notLoaded(box);
            WemModal::messageBox(nullptr, QMessageBox::Critical, QStringLiteral("Ошибка"), box);
            ok = false;
        }
    }
    for (int i = pagesBefore; ok && i < project->childCount(); ++i) {
        Component *page = project->child(i);
        ok = reader.loadPage(pageFileName(path, page->objectName()), page);
    }
    if (!ok) {
        while (project->childCount() > pagesBefore) {
            const int before = project->childCount();
            delete project->child(pagesBefore);
            if (project->childCount() >= before)
                break;
        }
        ComponentXml::restoreStoredValues(project, valuesBefore);
        project->setFileName(fileNameBefore);
        return false;
    }
    reader.resolveLinks();
    return true;
}

bool saveProjectByPages(const QString &path, Component *root, WemSystemLogger *logger, QString *why)
{
    auto fail = [why](const QString &reason) {
        logError(reason, WEM_SENDER);
        if (why)
            *why = reason;
        return false;
    };
    if (!root || path.isEmpty())
        return fail(QStringLiteral("Проект не сохранён: нет проекта или имени файла"));

    QStringList targets{path};
    for (int i = 0; i < root->childCount(); ++i) {
        const QString name = root->child(i)->objectName();
        if (!isSafePageName(name))
            return fail(QStringLiteral("Проект не сохранён: имя \"%1\" выводит файл страницы из папки проекта").arg(filetext::cut(name)));
        // Such a project would not load again.
        if (!isNameablePage(name))
            return fail(QStringLiteral("Проект не сохранён: у части проекта имя \"%1\", которое не назвать в связи").arg(filetext::cut(name)));
        const QString page = pageFileName(path, name);
        if (targets.contains(page))
            return fail(QStringLiteral("Проект не сохранён: у двух частей проекта один файл страницы %1").arg(filetext::cut(page)));
        targets << page;
    }

    // Every file is written beside its target first; only then are they put in place.
    StagedFiles files(targets);
    for (int i = 0; i < targets.size(); ++i) {
        ComponentFileXml writer;
        writer.setLogger(logger);
        const QString stage = files.stagingPath(i);
        const bool ok = i == 0 ? writer.save(stage, root, 0) : writer.save(stage, root->child(i - 1), -1);
        if (!ok && !writer.writeFailure().isEmpty())
            return fail(QStringLiteral("Проект не сохранён: файл %1 не записан: %2")
                            .arg(filetext::cut(targets.at(i)), writer.writeFailure()));
        if (!ok)
            return fail(QStringLiteral("Проект не сохранён: ") + writer.saveError());
    }
    int failed = -1;
    QString reason;
    if (!files.replace(&failed, &reason))
        return fail(QStringLiteral("Проект не сохранён: файл %1 не заменён: %2").arg(filetext::cut(targets.value(failed)), reason));
    return true;
}
