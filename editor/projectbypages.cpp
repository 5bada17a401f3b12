#include "editor/projectbypages.h"

#include "app/wemproject.h"
#include "core/classlogger.h"
#include "core/componentfilexml.h"
#include "core/componentxml.h"
#include "core/projectfilestem.h"
#include "core/wemmodal.h"

namespace {

// A page name comes from the project file; one holding a path separator would put its
// page file outside the project's folder.
bool isSafePageName(const QString &name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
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

    ComponentFileXml reader;
    reader.setLogger(logger);
    const QString fileNameBefore = project->fileName();
    const QVector<QVariant> valuesBefore = ComponentXml::storedValues(project);
    const int pagesBefore = project->childCount();
    if (!reader.load(path, project))
        return false;
    project->setFileName(path);

    bool ok = true;
    for (int i = pagesBefore; ok && i < project->childCount(); ++i) {
        Component *page = project->child(i);
        if (!isSafePageName(page->objectName())) {
            logError(QStringLiteral("%1: page name \"%2\" would leave the project's folder")
                         .arg(path, page->objectName()),
                     WEM_SENDER);
            WemModal::messageBox(nullptr, QMessageBox::Critical, QStringLiteral("Ошибка"),
                                 QStringLiteral("Ошибка открытия файла! ") + pageFileName(path, page->objectName()));
            ok = false;
            break;
        }
        ok = reader.load(pageFileName(path, page->objectName()), page);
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

bool saveProjectByPages(const QString &path, Component *root, WemSystemLogger *logger)
{
    if (!root || path.isEmpty())
        return false;

    ComponentFileXml writer;
    writer.setLogger(logger);
    bool ok = writer.save(path, root, 0);
    for (int i = 0; i < root->childCount(); ++i) {
        Component *page = root->child(i);
        if (!isSafePageName(page->objectName())) {
            logError(QStringLiteral("%1: page name \"%2\" would leave the project's folder; page not written")
                         .arg(path, page->objectName()),
                     WEM_SENDER);
            ok = false;
            continue;
        }
        ok = writer.save(pageFileName(path, page->objectName()), page, -1) && ok;
    }
    return ok;
}
