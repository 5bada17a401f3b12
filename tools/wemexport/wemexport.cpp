/*
 * Loads a project without a user at the screen, picks one equipment object from its tree and hands
 * it to exportToCtrlTool. A dialog handler is installed around the whole run, so messages raised
 * on the way end up in errors as text. The stages of exportProject run in order, and the first to
 * fail appends its reason and returns 1. File names reach output only after the export has
 * succeeded.
 */
#include "tools/wemexport/wemexport.h"

#include "app/wemproject.h"
#include "core/classregistry.h"
#include "core/vismessagedialog.h"
#include "core/wemmodal.h"
#include "editor/export/ctrltoolexport.h"
#include "editor/projectbypages.h"
#include "equipment/eqbase.h"
#include "equipment/equipmentproject.h"

#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

const QString usage = QStringLiteral("usage: wemexport <project> <folder> <name> [<equipment path>]\n");

// The reader's messages go to errors; its questions (skip the object or stop loading?)
// are answered "stop".
void answerLoadingQuestions(QString *errors)
{
    WemModal::setAnswerer([errors](QDialog *dialog) -> int {
        if (qobject_cast<VisMessageDialog *>(dialog)) {
            bool question = false;
            // A question is known only by a button captioned exactly "Да": with another caption it
            // would be answered ResultOk.
            for (const QPushButton *button : dialog->findChildren<QPushButton *>())
                question = question || button->text() == QStringLiteral("Да");
            for (const QLabel *label : dialog->findChildren<QLabel *>()) {
                if (!label->text().isEmpty())
                    errors->append(label->text() + QLatin1Char('\n'));
            }
            return question ? VisMessageDialog::ResultYes : VisMessageDialog::ResultOk;
        }
        auto *box = qobject_cast<QMessageBox *>(dialog);
        // Any other kind of dialog gets 0, the value of QDialog::Rejected, and leaves no text in
        // errors.
        if (!box)
            return 0;
        errors->append(box->text() + QLatin1Char('\n'));
        if (box->standardButtons() & QMessageBox::Yes)
            return QMessageBox::Yes;
        return box->standardButtons() & QMessageBox::Ok ? QMessageBox::Ok : QMessageBox::Cancel;
    });
}

// Looks at the root's direct children only and takes the first match; one nested deeper is not
// found.
EqBase *findEquipmentProject(Component *root)
{
    for (int i = 0; Component *child = root->child(i); ++i) {
        if (auto *equipment = qobject_cast<EquipmentProject *>(child))
            return equipment;
    }
    return nullptr;
}

// Names from the project root down, separated by "/"; every name must be there.
Component *findByNames(Component *root, const QString &path)
{
    Component *current = root;
    const QStringList names = path.split(QLatin1Char('/'));
    for (const QString &name : names) {
        // An empty path and a leading, trailing or doubled "/" give an empty name, which fails the
        // whole path. A name not found leaves current null, caught here on the next round or
        // returned as null after the last.
        if (name.isEmpty() || name == QLatin1String("..") || !current)
            return nullptr;
        current = qobject_cast<Component *>(findChildByName(current, name));
    }
    return current;
}

int exportProject(const QStringList &arguments, QString *output, QString *errors)
{
    const QString projectPath = arguments.at(0);
    if (!QFileInfo(projectPath).isFile()) {
        errors->append(QStringLiteral("wemexport: нет файла проекта %1\n").arg(projectPath));
        return 1;
    }
    registerComponentClasses();
    WemProject project;
    if (!loadProjectByPages(projectPath, &project)) {
        errors->append(QStringLiteral("wemexport: проект %1 не загружен\n").arg(projectPath));
        return 1;
    }

    // Points into the tree of project, so it must not be used after that local is gone.
    EqBase *root = nullptr;
    if (arguments.size() > 3) {
        const QString path = arguments.at(3);
        Component *found = findByNames(&project, path);
        root = qobject_cast<EqBase *>(found);
        // Null both for a missing object and for one of another type; found tells which message
        // fits.
        if (!root) {
            errors->append(found ? QStringLiteral("wemexport: %1 не объект оборудования\n").arg(path)
                                 : QStringLiteral("wemexport: в проекте нет объекта %1\n").arg(path));
            return 1;
        }
    } else {
        root = findEquipmentProject(&project);
        if (!root) {
            errors->append(QStringLiteral("wemexport: в проекте нет оборудования (EquipmentProject)\n"));
            return 1;
        }
    }

    // A quit signal ends the export's work at once, with no file changed: only while the
    // three files are put in place does it wait (StagedFiles::replace).
    QString why;
    if (!exportToCtrlTool(arguments.at(1), arguments.at(2), root, &why)) {
        errors->append(QStringLiteral("wemexport: ") + why + QLatin1Char('\n'));
        return 1;
    }
    // Folder "out" and name "line1" give "out/tn/line1.ams" and so on. The names are rebuilt here,
    // so they must follow any change in exportToCtrlTool.
    const QString stem = arguments.at(1) + QStringLiteral("/tn/") + arguments.at(2);
    for (const char *ending : {".ams", ".mtr", ".flt"})
        output->append(stem + QLatin1String(ending) + QLatin1Char('\n'));
    return 0;
}

} // namespace

int runWemExport(const QStringList &arguments, QString *output, QString *errors)
{
    // exportProject reads the first three arguments unchecked and relies on this test.
    if (arguments.size() < 3 || arguments.size() > 4) {
        errors->append(usage);
        return 2;
    }
    answerLoadingQuestions(errors);
    const int code = exportProject(arguments, output, errors);
    // The handler holds the caller's errors pointer, so it must not outlive this call.
    WemModal::setAnswerer(WemModal::Answerer());
    return code;
}
