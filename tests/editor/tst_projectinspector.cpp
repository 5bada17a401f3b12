/*
 * Drives a ProjectInspector window the way a user would and checks what reaches the project, the
 * files on disk and the settings. A slot that needs a project plants a copy in the work directory,
 * builds the window on it, triggers menu actions or shortcuts by hand, and then compares the
 * window's state or reads the saved project again. Dialogs block inside the call that opens them,
 * so their answers are queued in a ModalScript before that call. Settings are passed in as a
 * private ini file or as null, which keeps a run apart from the user's own configuration.
 */
#include "app/mainwindow.h"
#include "app/wemproject.h"
#include "app/wemunit.h"
#include "editor/comptreemodel.h"
#include "editor/comptreeselectionmodel.h"
#include "editor/projecteditor.h"
#include "editor/projectinspector.h"
#include "editor/templates/templatedialog.h"
#include "editor/visualeditor.h"
#include "editor/wemtreeview.h"
#include "editor/wizards/boxcopywizard.h"
#include "editor/wizards/boxpastewizard.h"
#include "editor/actions/wemslotsviewer.h"
#include "propedit/helpbrowset.h"
#include "propedit/propertyeditormodel.h"
#include "propedit/wemobjectinspector.h"
#include "tests/editor/unitplant.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenfit.h"
#include "tests/support/wemtest.h"
#include "visual/componentmimedata.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QDockWidget>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QShortcut>
#include <QSignalSpy>
#include <QWebView>

namespace {

// Path of object names from the project down, as unitplant::at takes it. The component is a visual
// one: the context menu offers "Отобразить" for it but not for eq_X9.
const QString unit = QStringLiteral("Screens/Tabs/Page1/vu_M12_3");

QString plantCopy(const QString &folder)
{
    // The classes are registered before the copy is made, so a caller can load the returned
    // project file at once.
    registerComponentClasses();
    return unitplant::copyTo(QDir(wemtest::workDir()).filePath(folder));
}

// A settings file of the test's own with the given recent files.
std::unique_ptr<QSettings> settingsWith(const QString &name, const QStringList &recent)
{
    const QString path = QDir(wemtest::workDir()).filePath(name);
    // A leftover file from an earlier run could still hold a geometry or fonts, which would change
    // the start state the tests rely on.
    QFile::remove(path);
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    // The size is passed explicitly, so an empty list still stores an array, of size 0.
    settings->beginWriteArray(QStringLiteral("LastFiles"), recent.size());
    for (int i = 0; i < recent.size(); ++i) {
        settings->setArrayIndex(i);
        settings->setValue(QStringLiteral("Name"), recent.at(i));
    }
    settings->endArray();
    settings->sync();
    return settings;
}

// Reads back the array that settingsWith() writes and the window stores on closing. The entries
// keep their stored order, which is the order of the recent files.
QStringList storedRecent(QSettings &settings)
{
    QStringList names;
    const int n = settings.beginReadArray(QStringLiteral("LastFiles"));
    for (int i = 0; i < n; ++i) {
        settings.setArrayIndex(i);
        names << settings.value(QStringLiteral("Name")).toString();
    }
    // Without this the settings would stay inside the LastFiles group, and a later contains() with
    // a full key would look under that prefix.
    settings.endArray();
    return names;
}

// Separators become "-", so one list comparison covers the grouping of a menu as well as its texts
// and their order.
QStringList entries(QMenu *menu)
{
    QStringList texts;
    for (QAction *a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

bool isBold(QLabel *label)
{
    // 75 is the value of QFont::Bold on the 0 to 99 weight scale. The comparison is exact, so a
    // demi-bold label does not count as marked.
    return label->font().weight() == 75;
}

} // namespace

// QTest runs the slots in the order of declaration, and saveQuestionAnswers() once for each row of
// its _data slot. Windows and settings objects are local to a slot, so what passes between slots
// is limited to the work directory and global state such as helpPath.
class TstProjectInspector : public QObject
{
    Q_OBJECT
private slots:
    void startsWithoutProject();
    void startsOnTheFirstRecentFile();
    void recentFilesReadTenWrittenAll();
    void recentOrderAndHistoryMenu();
    void menusAndShortcuts();
    void contextMenuFollowsTheCurrentComponent();
    void clipboardKeysCopyAndPasteInTheWindow();
    void changedMarkFollowsEdits();
    void saveQuestionAnswers_data();
    void saveQuestionAnswers();
    void unnamedProjectIsSavedAs();
    void failedSaveKeepsTheMarkAndTheWindow();
    void cancelledOpenChangesNothing();
    void objectInspectorDockFollowsTheProject();
};

void TstProjectInspector::startsWithoutProject()
{
    // Neither a path nor a recent file is given, so the window has nothing to open.
    auto settings = settingsWith(QStringLiteral("empty.ini"), {});
    ProjectInspector inspector(nullptr, settings.get(), QString());
    QCOMPARE(inspector.windowTitle(), QStringLiteral("Инспектор проекта"));
    QVERIFY(!inspector.project());
    // "?" stands for no project at all. A new project that has no file yet shows an empty label
    // instead, as unnamedProjectIsSavedAs() checks.
    QCOMPARE(inspector.infoLabel()->text(), QStringLiteral("?"));
    QCOMPARE(inspector.treeView()->model()->rowCount(), 0);
    QVERIFY(!inspector.isChanged());
    QCOMPARE(inspector.treeView()->selectionMode(), QAbstractItemView::ExtendedSelection);
    // This compares pointers: view and editor must share one selection model, so that selecting in
    // the editor and clicking in the tree move the same current component.
    QCOMPARE(inspector.treeView()->selectionModel(), inspector.editor()->selectionModel());
    // Without a stored geometry the menus show whole and the window fits the station.
    QVERIFY(screenfit::fits(&inspector));
    QVERIFY(screenfit::cutCaptions(&inspector).isEmpty());
    QVERIFY(inspector.menuBar()->sizeHint().width() <= inspector.width());

    // A window without settings works the same.
    ProjectInspector bare(nullptr, nullptr, QString());
    QVERIFY(!bare.project());
    QVERIFY(bare.menuBar()->sizeHint().width() <= bare.width());
}

void TstProjectInspector::startsOnTheFirstRecentFile()
{
    const QString a = plantCopy(QStringLiteral("first/a"));
    const QString b = plantCopy(QStringLiteral("first/b"));
    auto settings = settingsWith(QStringLiteral("first.ini"), {a, QString(), b, a});
    // With an empty path the window falls back to the first recent entry, here a.
    ProjectInspector inspector(nullptr, settings.get(), QString());
    QVERIFY(inspector.project());
    QCOMPARE(inspector.editor()->fileName(), a);
    QCOMPARE(inspector.infoLabel()->text(), a);
    QVERIFY(!isBold(inspector.infoLabel()));
    // Empty and repeated entries are dropped; the opened one does not move.
    QCOMPARE(inspector.recentFiles(), QStringList({a, b}));

    // A path given at construction wins over the list and is not added to it.
    ProjectInspector given(nullptr, settings.get(), b);
    // The settings still name a first, so b can only come from the constructor argument.
    QCOMPARE(given.editor()->fileName(), b);
    QCOMPARE(given.recentFiles(), QStringList({a, b}));

    // A vanished file: the reader says so and there is no project.
    QFile::remove(b);
    // The message box opens inside the constructor, so the script and its answer must exist before
    // the window is built.
    ModalScript modals;
    modals.answer(QMessageBox::Ok);
    ProjectInspector vanished(nullptr, settings.get(), b);
    QCOMPARE(modals.seen().size(), 1);
    // The file a still exists and heads the recent list, yet it is not opened in place of the path
    // that failed.
    QVERIFY(!vanished.project());
    QCOMPARE(vanished.infoLabel()->text(), QStringLiteral("?"));
}

void TstProjectInspector::recentFilesReadTenWrittenAll()
{
    const QString plant = plantCopy(QStringLiteral("ten"));
    QStringList twelve;
    // These paths do not exist. They stay in the list all the same, so reading the recent files
    // does not check them against the disk.
    for (int i = 0; i < 12; ++i)
        twelve << QStringLiteral("/nowhere/p%1.vpr").arg(i);
    auto settings = settingsWith(QStringLiteral("ten.ini"), twelve);
    {
        ProjectInspector inspector(nullptr, settings.get(), plant);
        // Of p0 to p9 plus p10 and p11 only the first ten are read. The path given at construction
        // adds no entry.
        QCOMPARE(inspector.recentFiles(), twelve.mid(0, 10));
        inspector.openProject(plant);
        // The limit of ten holds for reading only: the opened file goes in front of the ten, which
        // makes eleven.
        QCOMPARE(inspector.recentFiles().size(), 11);
        // Closing stores the list and the geometry, both of which are checked after the block.
        inspector.close();
    }
    // The opened file first, then p0 to p9. The entries p10 and p11 were never read, so writing
    // the list loses them.
    QStringList expected{plant};
    expected << twelve.mid(0, 10);
    QCOMPARE(storedRecent(*settings), expected);
    QVERIFY(settings->contains(QStringLiteral("ProjectInspector/Geometry")));

    // Twelve in the list at close: all twelve are written, the next start reads ten.
    const QString other = plantCopy(QStringLiteral("ten/other"));
    const QString third = plantCopy(QStringLiteral("ten/third"));
    {
        // Eleven entries are stored now. Ten are read, plant and p0 to p8, and the two files
        // opened next bring the list to twelve.
        ProjectInspector inspector(nullptr, settings.get(), plant);
        inspector.openProject(other);
        inspector.openProject(third);
        QCOMPARE(inspector.recentFiles().size(), 12);
        inspector.close();
    }
    QCOMPARE(storedRecent(*settings).size(), 12);
    ProjectInspector again(nullptr, settings.get(), plant);
    QCOMPARE(again.recentFiles().size(), 10);
    // The latest opened comes first. Behind these two the ten hold plant and p0 to p6.
    QCOMPARE(again.recentFiles().mid(0, 2), QStringList({third, other}));
}

void TstProjectInspector::recentOrderAndHistoryMenu()
{
    const QString a = plantCopy(QStringLiteral("order/a"));
    const QString b = plantCopy(QStringLiteral("order/b"));
    auto settings = settingsWith(QStringLiteral("order.ini"), {});
    ProjectInspector inspector(nullptr, settings.get(), QString());
    inspector.openProject(a);
    inspector.openProject(b);
    // Opening a again moves its entry to the front, from {b, a} to {a, b}, and does not add a
    // second one.
    inspector.openProject(a);
    QCOMPARE(inspector.recentFiles(), QStringList({a, b}));
    QCOMPARE(entries(inspector.recentMenu()), QStringList({a, b}));
    // An entry of "&Недавние" loads its file.
    inspector.recentMenu()->actions().at(1)->trigger();
    QCOMPARE(inspector.editor()->fileName(), b);
    QCOMPARE(inspector.recentFiles(), QStringList({b, a}));
}

void TstProjectInspector::menusAndShortcuts()
{
    ProjectInspector inspector(nullptr, nullptr, QString());
    QStringList titles;
    QMap<QString, QStringList> menus;
    // The map sorts by key and loses the order of the menu bar, so titles keeps that order
    // separately. Each top action must own a menu, because entries() dereferences it.
    for (QAction *top : inspector.menuBar()->actions()) {
        titles << top->text();
        menus.insert(top->text(), entries(top->menu()));
    }
    QCOMPARE(titles, QStringList({"Файл", "Правка", "Запуск", "Сервис", "Настройки", "Справка"}));
    QCOMPARE(menus.value("Файл"), QStringList({"&Новый", "Открыть", "Сохранить", "Сохранить как...", "-", "&Недавние"}));
    QCOMPARE(menus.value("Правка"),
             QStringList({"Добавить", "Шаблон", "-", "Вырезать", "Копировать", "Вставить", "-", "Удалить", "-",
                          "На передний план", "На задний план", "Вверх", "Вниз", "-", "Свойства", "-", "Поиск",
                          "Продолжить поиск"}));
    QCOMPARE(menus.value("Запуск"), QStringList({"Запуск проекта", "Редактор отчётов"}));
    QCOMPARE(menus.value("Справка"), QStringList({"Контекстная справка", "О программе..."}));

    // An empty key sequence states that the action must have no shortcut, as for "На передний
    // план" while its counterpart has Ctrl+B.
    const QList<QPair<QString, QKeySequence>> keys{{"Запуск проекта", QKeySequence(Qt::Key_F5)},
                                                   {"Удалить", QKeySequence(Qt::Key_Delete)},
                                                   {"На задний план", QKeySequence(QStringLiteral("Ctrl+B"))},
                                                   {"На передний план", QKeySequence()},
                                                   {"Шаблон", QKeySequence(QStringLiteral("Ctrl+T"))},
                                                   {"Продолжить поиск", QKeySequence(Qt::Key_F3)},
                                                   {"Сохранить", QKeySequence(QKeySequence::Save)}};
    for (const auto &key : keys) {
        QAction *a = inspector.action(key.first);
        QVERIFY2(a, qPrintable(key.first));
        QCOMPARE(a->shortcut(), key.second);
        // A window shortcut works wherever the focus is inside the window, which an action bound
        // to one widget would not do. The context means nothing for an action without keys, so it
        // is skipped there.
        if (!key.second.isEmpty())
            QCOMPARE(a->shortcutContext(), Qt::WindowShortcut);
    }
    // QShortcut objects are separate from the shortcuts of actions checked above. The search goes
    // through the whole object tree, so an additional QShortcut on a child widget fails the
    // comparison too.
    QStringList shortcuts;
    for (QShortcut *s : inspector.findChildren<QShortcut *>())
        shortcuts << s->key().toString();
    // The objects are found in the order of the object tree. Sorting frees the check from that,
    // and as text F11 comes before F4.
    shortcuts.sort();
    QCOMPARE(shortcuts, QStringList({"Alt+F", "F11", "F4"}));

    // "Шаблон" opens the template dialog.
    inspector.action(QStringLiteral("Шаблон"))->trigger();
    QVERIFY(inspector.templateDialog());
    QVERIFY(inspector.templateDialog()->isVisible());
    QCOMPARE(inspector.templateDialog()->windowTitle(), QStringLiteral("Шаблон"));
}

// The signal is emitted directly in place of a right click. The entries are expected to depend on
// the editor's current component, so each half selects one first and then compares the menu the
// script has seen.
void TstProjectInspector::contextMenuFollowsTheCurrentComponent()
{
    const QString plant = plantCopy(QStringLiteral("context"));
    ProjectInspector inspector(nullptr, nullptr, plant);
    ProjectEditor *editor = inspector.editor();
    ModalScript modals;
    editor->selectComponent(unitplant::at(editor->project(), QStringLiteral("Equipment/Line1/eq_X9")));
    // The menu blocks inside the signal, so the entry to choose is queued beforehand.
    modals.answerMenu(QStringLiteral("Копировать"));
    emit inspector.treeView()->customContextMenuRequested(QPoint(5, 5));
    // The order differs from the "Правка" menu: here "На задний план" comes last, after "Вниз",
    // and the two entries for the system clipboard have a group of their own.
    const QStringList plain{"Добавить",         "Шаблон", "-", "Вырезать", "Копировать", "Вставить", "-",
                            "Копировать в буфер обмена", "Вставить из буфера обмена", "-", "Удалить", "-",
                            "Свойства",         "-",      "На передний план", "Вверх", "Вниз", "На задний план"};
    QCOMPARE(modals.seenMenus().value(0), plain);
    // "Копировать" fills the editor's own clipboard, which refers to the chosen component and is
    // marked as a copy rather than a cut.
    QVERIFY(editor->clipboard() && editor->clipboard()->isCopy());
    QCOMPARE(editor->clipboard()->component(), editor->currentComponent());

    editor->selectComponent(unitplant::at(editor->project(), unit));
    modals.answerMenu(QString());
    emit inspector.treeView()->customContextMenuRequested(QPoint(5, 5));
    QStringList visual = plain;
    // Index 12 of plain is "Свойства" and 13 the separator after it. Inserting at 13 and then at
    // 14 gives "Свойства", "-", "Отобразить", "-", "На передний план", so the new entry stands in
    // a group of its own.
    visual.insert(13, QStringLiteral("-"));
    visual.insert(14, QStringLiteral("Отобразить"));
    QCOMPARE(modals.seenMenus().value(1), visual);
}

// Ctrl+Shift+C and Ctrl+Shift+V, shown beside the tree's context menu entries, open the
// copy and paste wizards from the keyboard, also while the window is kept above the
// visual editor, whose own actions bear the same keys.
void TstProjectInspector::clipboardKeysCopyAndPasteInTheWindow()
{
    const QString plant = plantCopy(QStringLiteral("clipboardkeys"));
    ProjectInspector inspector(nullptr, nullptr, plant);
    ProjectEditor *editor = inspector.editor();
    // Looks the path up anew at each call, so components made by a paste are found too.
    auto at = [editor](const QString &path) { return unitplant::at(editor->project(), path); };
    // Qt delivers shortcuts to the active window only, so the window is activated and waited for
    // before the key goes to the tree. A failing QVERIFY returns from this lambda alone; the
    // checks on modals.seen() after each call then catch the missing dialog.
    const auto press = [&inspector](Qt::Key key) {
        QApplication::setActiveWindow(&inspector);
        QVERIFY(QTest::qWaitForWindowActive(&inspector));
        inspector.treeView()->setFocus();
        QTest::keyClick(inspector.treeView(), key, Qt::ControlModifier | Qt::ShiftModifier);
    };
    inspector.show();
    for (const bool aboveTheVisualEditor : {false, true}) {
        // Both passes work on one project, and the first leaves vu_M12_7 in it. The second needs
        // another name to show that its own paste worked.
        const QString replacement = aboveTheVisualEditor ? QStringLiteral("M12_8") : QStringLiteral("M12_7");
        if (aboveTheVisualEditor) {
            editor->selectComponent(at(QStringLiteral("Screens/Tabs/Page1")));
            inspector.action(QStringLiteral("Отобразить"))->trigger();
            QVERIFY(inspector.visualEditor());
            // The signal is emitted by hand to stand for the visual editor becoming active. The
            // inspector then becomes its child window, which is the situation the second pass is
            // about.
            emit inspector.visualEditor()->winActivate(inspector.visualEditor());
            QCOMPARE(inspector.parentWidget(), inspector.visualEditor());
        }
        editor->selectComponent(at(unit));
        // A fresh script for each pass, so the counts of seen dialogs below start from zero both
        // times.
        ModalScript modals;
        QStringList listed;
        // The script calls this with the open dialog and takes the returned value as its result.
        // The wizard is open only while this runs, so its list is copied out here for the check
        // after press().
        modals.answer([&listed](QDialog *d) {
            auto *wizard = qobject_cast<BoxCopyWizard *>(d);
            if (!wizard)
                return -1;
            for (int i = 0; i < wizard->componentView()->count(); ++i)
                listed << wizard->componentView()->item(i)->text();
            return int(QDialog::Accepted);
        });
        press(Qt::Key_C);
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().className, QStringLiteral("BoxCopyWizard"));
        QCOMPARE(listed.value(0), at(unit)->fullName());

        // The paste goes into the current component, so the page that holds the original is
        // selected first.
        editor->selectComponent(at(QStringLiteral("Screens/Tabs/Page1")));
        modals.answer([&replacement](QDialog *d) {
            auto *wizard = qobject_cast<BoxPasteWizard *>(d);
            if (!wizard)
                return -1;
            wizard->searchEdit()->setText(QStringLiteral("M12_3"));
            wizard->replaceEdit()->setText(replacement);
            // The apply button does the paste itself. The rejection afterwards only closes the
            // wizard and must not undo it.
            wizard->applyButton()->click();
            return int(QDialog::Rejected);
        });
        press(Qt::Key_V);
        QCOMPARE(modals.seen().size(), 2);
        QCOMPARE(modals.seen().at(1).className, QStringLiteral("BoxPasteWizard"));
        // No answer is left over, so each key press has opened exactly one dialog.
        QCOMPARE(modals.pending(), 0);
        // The name follows from the replacement: vu_M12_3 with M12_3 replaced by M12_7 becomes
        // vu_M12_7 in the first pass, and vu_M12_8 in the second.
        QVERIFY(at(QStringLiteral("Screens/Tabs/Page1/vu_") + replacement));
    }
}

void TstProjectInspector::changedMarkFollowsEdits()
{
    const QString plant = plantCopy(QStringLiteral("changed"));
    ProjectInspector inspector(nullptr, nullptr, plant);
    ProjectEditor *editor = inspector.editor();
    QVERIFY(!isBold(inspector.infoLabel()));
    Component *sensor = unitplant::at(editor->project(), QStringLiteral("Equipment/Line1/eq_X9/X9_sensor"));
    editor->selectComponent(sensor);
    inspector.action(QStringLiteral("Вверх"))->trigger(); // first already: nothing moves
    QVERIFY(!inspector.isChanged());
    inspector.action(QStringLiteral("Вырезать"))->trigger();
    editor->selectComponent(unitplant::at(editor->project(), QStringLiteral("Equipment/Line1/eq_M12_3")));
    inspector.action(QStringLiteral("Вставить"))->trigger();
    // The pointer taken before the cut is still valid and has a new parent, so cut and paste move
    // the component itself and do not make a copy.
    QCOMPARE(sensor->parent(), unitplant::at(editor->project(), QStringLiteral("Equipment/Line1/eq_M12_3")));
    QVERIFY(inspector.isChanged());
    QVERIFY(isBold(inspector.infoLabel()));

    inspector.action(QStringLiteral("Сохранить"))->trigger();
    QVERIFY(!inspector.isChanged());
    QVERIFY(!isBold(inspector.infoLabel()));

    // A rename marks the project too.
    editor->selectComponent(unitplant::at(editor->project(), unit));
    ModalScript modals;
    // Queued before componentRename(), which does not return until its input dialog is closed. The
    // cast is used unchecked, so that dialog has to be a QInputDialog.
    modals.answer([](QDialog *d) {
        qobject_cast<QInputDialog *>(d)->setTextValue(QStringLiteral("Belt_2"));
        return int(QDialog::Accepted);
    });
    editor->componentRename();
    QVERIFY(inspector.isChanged());
    // Saved and read again, the edits are there.
    inspector.action(QStringLiteral("Сохранить"))->trigger();
    // Reading into a separate project tests the files on disk and not the objects still in memory.
    WemProject reread;
    QVERIFY(loadProjectByPages(plant, &reread));
    // The name typed as Belt_2 comes back as Belt.2, both in the visual vu_Belt.2 and in the
    // equipment eq_Belt.2: one rename reaches both branches.
    QVERIFY(unitplant::at(&reread, QStringLiteral("Screens/Tabs/Page1/vu_Belt.2")));
    QVERIFY(unitplant::at(&reread, QStringLiteral("Equipment/Line1/eq_Belt.2/Belt.2sensor")));
    // The cut sensor must be gone from its old place in the files as well, or the save would have
    // doubled it.
    QVERIFY(!unitplant::at(&reread, QStringLiteral("Equipment/Line1/eq_X9/X9_sensor")));
}

void TstProjectInspector::saveQuestionAnswers_data()
{
    // Closed and saved are separate columns because "No" closes the window without writing, while
    // "Cancel" does neither.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Yes") << int(QMessageBox::Yes) << true << true;
    QTest::newRow("No") << int(QMessageBox::No) << true << false;
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << false << false;
}

void TstProjectInspector::saveQuestionAnswers()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    // The three rows use the same folder and the "Yes" row writes to it, so the later rows depend
    // on this call putting the original files back.
    const QString plant = plantCopy(QStringLiteral("question"));
    auto inspector = std::make_unique<ProjectInspector>(nullptr, nullptr, plant);
    inspector->show();
    ProjectEditor *editor = inspector->editor();
    editor->selectComponent(unitplant::at(editor->project(), QStringLiteral("Equipment/Line1/eq_X9")));
    // Moving to the back makes eq_X9 the first child of Line1, where the files have eq_M12_3. The
    // first child read back at the end therefore tells whether the save happened.
    editor->componentMoveToBack();
    QVERIFY(inspector->isChanged());
    ModalScript modals;
    modals.answer(answer);
    inspector->close();
    QCOMPARE(modals.seen().value(0).title, QStringLiteral("Закрытие проекта"));
    QCOMPARE(modals.seen().value(0).text, QStringLiteral("Сохранить текущие изменения?"));
    QCOMPARE(inspector->isVisible(), !closed);
    // A window that really closes also lets go of its project; after "Cancel" both are still
    // there.
    QCOMPARE(bool(inspector->project()), !closed);
    WemProject reread;
    QVERIFY(loadProjectByPages(plant, &reread));
    QCOMPARE(unitplant::at(&reread, QStringLiteral("Equipment/Line1"))->child(0)->objectName(),
             saved ? QStringLiteral("eq_X9") : QStringLiteral("eq_M12_3"));
}

void TstProjectInspector::unnamedProjectIsSavedAs()
{
    ProjectInspector inspector(nullptr, nullptr, QString());
    ModalScript modals;
    inspector.action(QStringLiteral("&Новый"))->trigger();
    QVERIFY(inspector.project());
    // A new project counts as changed from the start, since nothing of it is on disk yet.
    QVERIFY(inspector.isChanged());
    QCOMPARE(inspector.infoLabel()->text(), QString());

    // "Сохранить" of a project without a name asks for one; cancelled, nothing changes.
    modals.answer(QDialog::Rejected);
    inspector.action(QStringLiteral("Сохранить"))->trigger();
    QCOMPARE(modals.seen().value(0).title, QStringLiteral("Сохранить проект"));
    QVERIFY(inspector.isChanged());

    // New again asks the question; Yes goes to the same dialog.
    const QString path = QDir(wemtest::workDir()).filePath(QStringLiteral("unnamed.vpr"));
    // The answers are used in the order in which the dialogs open: first the question, then the
    // file dialog that the save of an unnamed project needs.
    modals.answer(QMessageBox::Yes).answerFile(path);
    inspector.action(QStringLiteral("&Новый"))->trigger();
    QCOMPARE(modals.seen().value(1).title, QStringLiteral("Создание нового проекта"));
    QVERIFY(QFile::exists(path));
    // Saving under a new name enters the path in the recent files, just as opening does.
    QCOMPARE(inspector.recentFiles(), QStringList({path}));
    QVERIFY(inspector.isChanged()); // the new project after it
}

void TstProjectInspector::failedSaveKeepsTheMarkAndTheWindow()
{
    const QString plant = plantCopy(QStringLiteral("failing"));
    ProjectInspector inspector(nullptr, nullptr, plant);
    inspector.show();
    ProjectEditor *editor = inspector.editor();
    editor->selectComponent(unitplant::at(editor->project(), QStringLiteral("Equipment/Line1/eq_X9")));
    editor->componentMoveUp();
    // A directory now holds the name plant.Equipment.vpg.saving, so no file can be created under
    // it and the save of that page fails. It is made after the project has been loaded, so only
    // the writing is affected.
    QDir().mkpath(QFileInfo(plant).path() + QStringLiteral("/plant.Equipment.vpg.saving"));

    ModalScript modals;
    modals.answer(QMessageBox::Ok);
    inspector.action(QStringLiteral("Сохранить"))->trigger();
    QVERIFY(modals.seen().value(0).text.contains(QStringLiteral("plant.Equipment.vpg")));
    QVERIFY(inspector.isChanged());

    // The close that asked for the save does not happen; nor does the load.
    modals.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
    inspector.close();
    QVERIFY(inspector.isVisible());
    QVERIFY(inspector.project());
    modals.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
    inspector.action(QStringLiteral("Открыть"))->trigger(); // no file dialog follows
    // One box from the plain save, two from the close and two from the open. A file dialog would
    // have been the sixth.
    QCOMPARE(modals.seen().size(), 5);
    QCOMPARE(inspector.editor()->fileName(), plant);
    QVERIFY(inspector.isChanged());
    // Nor does the New.
    WemProject *edited = inspector.project();
    modals.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
    inspector.action(QStringLiteral("&Новый"))->trigger();
    QCOMPARE(modals.seen().size(), 7);
    // Index 5 is the question of "Новый", the first box after the five counted above.
    QCOMPARE(modals.seen().at(5).title, QStringLiteral("Создание нового проекта"));
    QCOMPARE(inspector.project(), edited);
    QCOMPARE(inspector.editor()->fileName(), plant);
    QVERIFY(inspector.isChanged());
}

void TstProjectInspector::cancelledOpenChangesNothing()
{
    const QString plant = plantCopy(QStringLiteral("cancelled"));
    ProjectInspector inspector(nullptr, nullptr, plant);
    WemProject *before = inspector.project();
    ModalScript modals;
    modals.answer(QDialog::Rejected);
    inspector.action(QStringLiteral("Открыть"))->trigger();
    QCOMPARE(modals.seen().value(0).className, QStringLiteral("QFileDialog"));
    QCOMPARE(modals.seen().value(0).title, QStringLiteral("Открыть проект"));
    // The same pointer proves that the project was neither closed nor read again.
    QCOMPARE(inspector.project(), before);
    QCOMPARE(inspector.editor()->fileName(), plant);

    // Chosen, the file opens and joins the recent files.
    const QString other = plantCopy(QStringLiteral("cancelled/other"));
    // One answer is enough, because the loaded project is unchanged and no save question comes
    // first.
    modals.answerFile(other);
    inspector.action(QStringLiteral("Открыть"))->trigger();
    QCOMPARE(inspector.editor()->fileName(), other);
    // The first project was given at construction and so never entered the list.
    QCOMPARE(inspector.recentFiles(), QStringList({other}));
    // The tester runs its checks as soon as it is constructed, here on the model as the second
    // load has left it.
    QAbstractItemModelTester tester(inspector.treeView()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void TstProjectInspector::objectInspectorDockFollowsTheProject()
{
    // The closing slash is needed, since the page name is appended to this string directly.
    const QString help = QDir(wemtest::workDir()).filePath(QStringLiteral("help/"));
    QDir().mkpath(help);
    QFile page(help + QStringLiteral("wemunit.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    // The anchor carries the property's name and the paragraph its text. The first is what F1
    // jumps to, the second is what the help label shows for the property.
    page.write("<div class=\"description\">\n<h2><a name=\"pos\"></a>pos</h2>\n<p>Place.</p>\n");
    page.close();
    helpPath = help;
    const QString plant = plantCopy(QStringLiteral("inspector"));
    auto settings = settingsWith(QStringLiteral("inspector.ini"), {});
    // Set before the object inspector exists, so the 12 points checked below show that it reads
    // its font size when it is created.
    settings->setValue(QStringLiteral("ObjectInspector/TreeFontSize"), 12);
    ProjectInspector inspector(nullptr, settings.get(), plant);
    ProjectEditor *editor = inspector.editor();
    QShortcut *f11 = nullptr;
    for (QShortcut *s : inspector.findChildren<QShortcut *>())
        if (s->key() == QKeySequence(Qt::Key_F11))
            f11 = s;
    QVERIFY(f11);
    // Before the inspector exists F11 does nothing.
    emit f11->activated();
    QVERIFY(!inspector.objectInspector());

    // F1 without an inspector opens the current component's class page.
    Component *unitVisual = unitplant::at(editor->project(), unit);
    editor->selectComponent(unitVisual);
    inspector.action(QStringLiteral("Контекстная справка"))->trigger();
    QVERIFY(HelpBrowset::instance());
    QWebView *view = HelpBrowset::instance()->view();
    // The page loads asynchronously, so the address is polled instead of being compared once.
    QTRY_COMPARE(view->url().fileName(), QStringLiteral("wemunit.html"));
    QVERIFY(view->url().fragment().isEmpty());

    inspector.action(QStringLiteral("Свойства"))->trigger();
    WemObjectInspector *objects = inspector.objectInspector();
    QDockWidget *dock = inspector.objectInspectorDock();
    QVERIFY(objects && dock);
    // QMainWindow saves and restores docks by their object names, so this name must stay stable.
    QCOMPARE(dock->objectName(), QStringLiteral("dockObjectInspector"));
    QCOMPARE(dock->windowTitle(), QStringLiteral("Инспектор объектов"));
    QCOMPARE(dock->widget(), objects);
    // DockWidgetClosable is left out: the user can move and float the dock but has no close button
    // on it.
    QCOMPARE(dock->features(), QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    QCOMPARE(dock->allowedAreas(), Qt::AllDockWidgetAreas);
    QCOMPARE(inspector.dockWidgetArea(dock), Qt::TopDockWidgetArea);
    QCOMPARE(objects->inspectedComponent(), unitVisual);
    QCOMPARE(objects->propertyView()->font().pointSize(), 12);
    // The window with its dock still fits the station, every caption whole.
    QVERIFY(screenfit::fits(&inspector));
    const QStringList cut = screenfit::cutCaptions(&inspector);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));

    // F11 goes to the first property of the class, F1 opens its page at the property.
    emit f11->activated();
    QCOMPARE(objects->currentPropertyName(), QStringLiteral("objectName"));
    PropertyEditorModel *rows = objects->propertyModel();
    QModelIndex pos;
    // The row is searched by its caption, so the test does not depend on where the class lists the
    // property.
    for (int row = 0; row < rows->rowCount(); ++row)
        if (rows->index(row, 0).data().toString() == QLatin1String("pos"))
            pos = rows->index(row, 0);
    QVERIFY(pos.isValid());
    objects->propertyView()->setCurrentIndex(pos);
    // setCurrentIndex() does not emit clicked(), so the signal is sent by hand for whatever the
    // window does on a click.
    emit objects->propertyView()->clicked(pos);
    QCOMPARE(objects->helpLabel()->text(), QStringLiteral("<p>Place.</p>"));
    inspector.action(QStringLiteral("Контекстная справка"))->trigger();
    QTRY_COMPARE(view->url().fragment(), QStringLiteral("pos"));
    QCOMPARE(view->url().fileName(), QStringLiteral("wemunit.html"));

    // An edit marks the project changed.
    QVERIFY(!inspector.isChanged());
    // A child row of pos: column 0 holds the caption and column 1 the editable value.
    const QModelIndex x = rows->index(0, 1, pos);
    QCOMPARE(x.siblingAtColumn(0).data().toString(), QStringLiteral("x"));
    // A write that changes nothing leaves the project unmarked.
    QVERIFY(rows->setData(x, x.data(Qt::EditRole)));
    QVERIFY(!inspector.isChanged());
    // Guards the next step: if x were 7 already, writing 7 would change nothing and the mark could
    // not be tested.
    QVERIFY(x.data(Qt::EditRole).toInt() != 7);
    QVERIFY(rows->setData(x, 7));
    QVERIFY(inspector.isChanged());
    // New options: the inspector reads its fonts again.
    settings->setValue(QStringLiteral("ObjectInspector/TreeFontSize"), 9);
    inspector.applySettings();
    QCOMPARE(objects->propertyView()->font().pointSize(), 9);
    // Opened again: the same inspector, its dock shown and docked.
    dock->setFloating(true);
    dock->hide();
    inspector.action(QStringLiteral("Свойства"))->trigger();
    QCOMPARE(inspector.objectInspector(), objects);
    QVERIFY(!dock->isHidden());
    QVERIFY(!dock->isFloating());

    // New: the inspector goes with its dock; the next one, in a new dock, has the new project.
    QPointer<WemObjectInspector> oldInspector = objects;
    QPointer<QDockWidget> oldDock = dock;
    ModalScript modals;
    // The edit of x has left the project changed, so "Новый" asks first, and "No" discards the
    // edit.
    modals.answer(QMessageBox::No);
    inspector.action(QStringLiteral("&Новый"))->trigger();
    // Checked right after the action, so the deletion must be done by the time trigger() returns.
    QVERIFY(oldInspector.isNull());
    QVERIFY(oldDock.isNull());
    // The shortcut outlives the inspector and must cope with its absence again, as it did at the
    // start.
    emit f11->activated();
    inspector.action(QStringLiteral("Свойства"))->trigger();
    objects = inspector.objectInspector();
    QVERIFY(objects && objects != oldInspector);
    QVERIFY(!inspector.objectInspectorDock()->isHidden());
    objects->getSlots();
    QAbstractItemModel *receivers = objects->slotsViewer()->receiverTree()->model();
    // The first row of the receiver tree is the project itself, so this shows that the new
    // inspector did not keep the old one. The cast gives both sides of the comparison the same
    // type.
    QCOMPARE(CompTreeModel::componentOf(receivers->index(0, 0)), static_cast<Component *>(inspector.project()));
    objects->slotsViewer()->close();

    // helpPath is global and outlives this test, so it is turned away from the folder made here.
    helpPath = QStringLiteral("../wem-help/");
    // The new project is changed from the start, so closing asks about saving it.
    modals.answer(QMessageBox::No);
    inspector.close();
    QVERIFY(!inspector.objectInspector());
    QVERIFY(settings->contains(QStringLiteral("ObjectInspector/Geometry")));
}

// The moc output is included at the end because the Q_OBJECT class is defined in a source file and
// not in a header.
WEM_TEST_MAIN(TstProjectInspector)
#include "tst_projectinspector.moc"
