// The report designer's main window: menus and shortcuts, the changed mark, the save
// question, failed saves and opens, the recent files, the companion windows, the test
// run in a report page window, and a demo template edited, saved and run.

#include "tests/reports/designertemplate.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenfit.h"
#include "tests/support/wemtest.h"

#include "reports/designer/reporteditor.h"
#include "reports/designer/reporteditorwidgetband.h"
#include "reports/designer/reporteditorwidgetmemo.h"
#include "reports/designer/reporteditorwidgetpage.h"
#include "reports/designer/reportgetchildclassdlg.h"
#include "reports/designer/reportinspector.h"
#include "reports/designer/reportobjectinspector.h"
#include "reports/designer/reportpropertymodel.h"
#include "reports/designer/reporttreeselectionmodel.h"
#include "reports/designer/reportvisualeditor.h"
#include "reports/engine/rpmemofix.h"
#include "reports/engine/rppagefix.h"
#include "reports/page/visreportpagewdg.h"

#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSaveFile>
#include <QSettings>
#include <QTreeView>
#include <QTreeWidget>

#include <memory>

using namespace designertest;

namespace {

// Resolves the name against the current directory, so the paths the tests later compare as strings
// (label, recent list, file name) have one absolute spelling.
QString templatePath(const QString &name)
{
    return QDir::current().absoluteFilePath(name);
}

// Saves the full listing through LSFilter and returns its absolute path, or an empty string when
// the save fails. Callers pass the result on unchecked, so a failed write shows up in their later
// comparisons.
QString writeListing(const QString &name)
{
    const QString path = templatePath(name);
    // The pointer takes ownership of the built report; save() gets a plain pointer, and the report
    // is freed on return.
    std::unique_ptr<Report> report(fullListing());
    return LSFilter().save(path, report.get()) ? path : QString();
}

// Lists the captions in menu order, with separators as "-" and mnemonic ampersands kept, so an
// expected list fixes order, grouping and mnemonics at once. The menu must not be null.
QStringList menuTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Matches the exact title among the menu bar's own entries and returns null when none matches;
// menuTexts() dereferences the result, so the title must exist.
QMenu *menuOf(QMainWindow *window, const QString &title)
{
    for (QAction *action : window->menuBar()->actions()) {
        if (action->text() == title)
            return action->menu();
    }
    return nullptr;
}

// A fresh settings file of the designer, with these recent files.
std::unique_ptr<QSettings> designerSettings(const QStringList &recent = {})
{
    // The relative name is reused by the tests, so the old file goes first; otherwise values
    // written by an earlier test would be read back by the next window.
    QFile::remove(QStringLiteral("designer.ini"));
    std::unique_ptr<QSettings> settings(new QSettings(QStringLiteral("designer.ini"), QSettings::IniFormat));
    // With no size given, endArray() stores the count from the highest index set. Stored entries
    // count from 1: index 0 becomes ReportLastFiles/1/Name, the key settingsWrittenOnClose()
    // reads.
    settings->beginWriteArray(QStringLiteral("ReportLastFiles"));
    for (int i = 0; i < recent.size(); ++i) {
        settings->setArrayIndex(i);
        settings->setValue(QStringLiteral("Name"), recent.at(i));
    }
    settings->endArray();
    // Writes the values out before a window uses them. The window gets a plain pointer, so the
    // tests declare the settings ahead of the window and they outlive it.
    settings->sync();
    return settings;
}

// Reads the changed mark as the user sees it, from the font of the file label, apart from the
// isChanged() flag.
bool labelIsBold(ReportInspector &window)
{
    // 75 is QFont::Bold on the 0 to 99 weight scale of Qt 5; on the Qt 6 scale bold is 700 and
    // this comparison would fail.
    return window.fileLabel()->font().weight() == 75;
}

// Marks the open template changed the way an edit does.
void editSomething(ReportInspector &window)
{
    // Goes through the editor's own commands, so the change takes the path of a user's edit. The
    // node paths belong to the template under test: Title inside PageHeader on the page.
    ReportEditor *editor = window.controller();
    editor->selectionModel()->setCurrentObject(nodeAt(editor->treeModel()->root(), "Лист/PageHeader/Title"),
                                               QItemSelectionModel::ClearAndSelect);
    editor->componentMoveDown();
    editor->componentCopy();
    // The copy was taken with Title current; the header is made current before the paste, so the
    // command acts on the header and not on Title.
    editor->selectionModel()->setCurrentObject(nodeAt(editor->treeModel()->root(), "Лист/PageHeader"),
                                               QItemSelectionModel::ClearAndSelect);
    editor->componentPaste();
}

} // namespace

// Each test builds its own settings and window and drives them through actions, slots and the
// editor. Modal dialogs block the call that opens them, so ModalScript is given its answers
// beforehand, in the order the dialogs will come; afterwards seen() tells which dialogs appeared.
// Tests share the current directory and designer.ini, so they remove or rewrite the files they
// depend on.
class TestReportInspector : public QObject
{
    Q_OBJECT
private slots:
    void menusAndShortcuts()
    {
        auto settings = designerSettings();
        ReportInspector window(nullptr, settings.get(), QString());
        QCOMPARE(window.windowTitle(), QStringLiteral("Инспектор отчёта"));
        QCOMPARE(menuTexts(menuOf(&window, "Файл")),
                 (QStringList{"&Новый", "Открыть", "Сохранить", "Сохранить как...", "-", "&Недавние"}));
        QCOMPARE(menuTexts(menuOf(&window, "Правка")),
                 (QStringList{"Добавить", "-", "Вырезать", "Копировать", "Вставить", "-", "Вверх", "Вниз", "-"}));
        QCOMPARE(menuTexts(menuOf(&window, "Запуск")), QStringList{"Запуск проекта"});
        // Actions are looked up by full caption, ampersand included. Удалить, Поиск and Продолжить
        // поиск are not in the three menus compared above, so this lookup is what checks that they
        // exist.
        const QList<QPair<QString, QKeySequence>> keys{
            {"&Новый", QKeySequence::New},         {"Открыть", QKeySequence::Open},
            {"Сохранить", QKeySequence::Save},     {"Сохранить как...", QKeySequence::SaveAs},
            {"Удалить", QKeySequence::Delete},     {"Запуск проекта", QKeySequence(Qt::Key_F5)},
            {"Поиск", QKeySequence("Ctrl+F")},     {"Продолжить поиск", QKeySequence(Qt::Key_F3)},
            {"Вверх", QKeySequence("Ctrl+Up")},    {"Вставить", QKeySequence("Ctrl+V")}};
        for (const auto &key : keys) {
            QAction *action = window.action(key.first);
            // Stops before the null dereference on the next line and prints the caption that was
            // not found.
            QVERIFY2(action, qPrintable(key.first));
            QCOMPARE(action->shortcut(), QKeySequence(key.second));
        }
        // The tree's context menu.
        ModalScript modals;
        // Queued before the call, because the menu has to be answered while createPopUpMenu() is
        // still running.
        modals.answerMenu(QString());
        window.createPopUpMenu(QPoint(5, 5));
        // value(0) gives an empty list when no menu was shown, so the comparison fails normally
        // instead of indexing past the end.
        QCOMPARE(modals.seenMenus().value(0), (QStringList{"Добавить", "-", "Удалить", "-", "Вырезать", "Копировать",
                                                           "Вставить", "-", "Вверх", "Вниз"}));
    }

    void startsEmptyWithoutFileOrRecent()
    {
        // Created before the window, so a dialog raised during construction would be recorded too
        // and break the check for no dialogs below.
        ModalScript modals;
        auto settings = designerSettings();
        ReportInspector window(nullptr, settings.get(), QString());
        QCOMPARE(window.treeView()->model()->rowCount(), 0);
        QVERIFY(window.fileLabel()->text().isEmpty());
        // With no template open there is nothing to write: both save commands must return without
        // a file dialog or a message.
        window.action("Сохранить")->trigger();
        window.action("Сохранить как...")->trigger();
        QVERIFY(modals.seen().isEmpty());
        QVERIFY(!labelIsBold(window));
    }

    // Only the first 10 entries are read back, without empty or repeated ones; the first
    // opens.
    void recentFilesReadBack()
    {
        // This is the one entry written to disk; r1.xml to r11.xml are mere names, which shows
        // that listing an entry does not require its file.
        const QString first = writeListing("first.xml");
        QStringList stored{first};
        for (int i = 1; i < 12; ++i)
            stored << templatePath(QStringLiteral("r%1.xml").arg(i));
        // Index 3 repeats the first entry and index 4 is empty. Both lie within the first ten, so
        // each has to be dropped by the reader.
        stored[3] = first;
        stored[4] = QString();
        auto settings = designerSettings(stored);
        ReportInspector window(nullptr, settings.get(), QString());
        // The limit of ten applies before the filtering: of 12 stored entries, indexes 0 to 9 are
        // read and two of them dropped, leaving 8. The entries r10.xml and r11.xml do not move up
        // to fill the gaps. Index 4 is removed before 3, since removing 3 first would shift the
        // empty entry.
        QStringList expected = stored.mid(0, 10);
        expected.removeAt(4);
        expected.removeAt(3);
        QCOMPARE(window.recentFiles(), expected);
        QCOMPARE(menuTexts(window.recentMenu()), expected);
        QCOMPARE(window.fileLabel()->text(), first);
        QCOMPARE(window.controller()->fileName(), first);
        // Opening a template at start is not an edit, so the label stays plain.
        QVERIFY(!labelIsBold(window));
    }

    void openFromRecentMovesItFirst()
    {
        const QString a = writeListing("a.xml");
        const QString b = writeListing("b.xml");
        auto settings = designerSettings({a, b});
        ReportInspector window(nullptr, settings.get(), QString());
        // The window has started on a, the first entry, so the second menu entry is b. Choosing it
        // turns the list from a, b into b, a, with no second copy of b.
        window.recentMenu()->actions().at(1)->trigger();
        QCOMPARE(window.controller()->fileName(), b);
        QCOMPARE(window.recentFiles(), (QStringList{b, a}));
        QCOMPARE(menuTexts(window.recentMenu()), (QStringList{b, a}));
        ModalScript modals;
        // One answer is enough: nothing was edited, so no save question comes before the file
        // dialog. The list then turns back to a, b.
        modals.answerFile(a);
        window.action("Открыть")->trigger();
        QCOMPARE(window.recentFiles(), (QStringList{a, b}));
    }

    void changedMarkFollowsEditsAndSaves()
    {
        const QString path = writeListing("mark.xml");
        auto settings = designerSettings();
        ReportInspector window(nullptr, settings.get(), path);
        // Checked before the edit, so the bold label seen afterwards comes from the edit and not
        // from loading.
        QVERIFY(!labelIsBold(window));
        editSomething(window);
        QVERIFY(window.isChanged());
        QVERIFY(labelIsBold(window));
        ModalScript modals;
        const QString other = templatePath("saved-as.xml");
        modals.answerFile(other);
        window.action("Сохранить как...")->trigger();
        // A successful save under another name clears the flag and the bold label, and moves the
        // label and the head of the recent list to the new path.
        QVERIFY(!window.isChanged());
        QVERIFY(!labelIsBold(window));
        QCOMPARE(window.fileLabel()->text(), other);
        QVERIFY(QFile::exists(other));
        QCOMPARE(window.recentFiles().value(0), other);
    }

    void newAsksOnlyWhenChanged()
    {
        const QString path = writeListing("new.xml");
        auto settings = designerSettings();
        ReportInspector window(nullptr, settings.get(), path);
        ModalScript modals;
        window.action("&Новый")->trigger();
        // The template was loaded and left alone, so it is replaced without a question. The new
        // one is bold at once: a new project counts as changed before any edit.
        QVERIFY(modals.seen().isEmpty());
        QVERIFY(labelIsBold(window));
        QCOMPARE(window.controller()->treeModel()->root()->childCount(), 4);
        // The second call asks because of that initial mark. No discards the first new project,
        // and the one that replaces it is marked changed again.
        modals.answer(QMessageBox::No);
        window.action("&Новый")->trigger();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().at(0).title, QStringLiteral("Создание нового проекта"));
        QCOMPARE(modals.seen().at(0).text, QStringLiteral("Сохранить текущие изменения?"));
        QVERIFY(labelIsBold(window));
    }

    // The question before closing: Yes saves (an unnamed template through the save
    // dialog), No closes without saving, Cancel keeps the window and its companions.
    void saveQuestionOnClose_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("saved");
        QTest::newRow("yes, named") << int(QMessageBox::Yes) << true << true << true;
        QTest::newRow("yes, unnamed") << int(QMessageBox::Yes) << false << true << true;
        QTest::newRow("no") << int(QMessageBox::No) << true << true << false;
        // Cancel is the row where the window survives. In the "no" row it closes with the file
        // untouched, so closes and saved need separate columns.
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << true << false << false;
    }

    void saveQuestionOnClose()
    {
        QFETCH(int, answer);
        QFETCH(bool, named);
        QFETCH(bool, closes);
        QFETCH(bool, saved);
        const QString path = writeListing("close.xml");
        const QString unnamedTarget = templatePath("unnamed.xml");
        // Left over from an earlier run, this file would satisfy the exists check without any
        // save.
        QFile::remove(unnamedTarget);
        auto settings = designerSettings();
        ReportInspector window(nullptr, settings.get(), named ? path : QString());
        // Started without a path, the window has no template, so one is made here; having no file
        // name, it must ask for one when saved.
        if (!named)
            window.actNewProject();
        // The window must be visible first, or the visibility check after close() would prove
        // nothing in the closing rows.
        window.show();
        window.openObjectInspector();
        window.openVisualEditor();
        editSomething(window);
        // Read after the edit and before closing, so a difference later can come only from the
        // save made while closing.
        QFile original(path);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray originalBytes = original.readAll();
        original.close();
        ModalScript modals;
        modals.answer(answer);
        // The file dialog is expected in one row only. An answer queued for the other rows would
        // stay unused and fail the pending() check.
        if (answer == QMessageBox::Yes && !named)
            modals.answerFile(unnamedTarget);
        QCOMPARE(window.close(), closes);
        QCOMPARE(modals.seen().at(0).title, QStringLiteral("Закрытие проекта"));
        // Zero pending answers means every expected dialog did appear.
        QCOMPARE(modals.pending(), 0);
        QCOMPARE(window.isVisible(), !closes);
        // The companions share the window's fate: after Yes or No both pointers are null, after
        // Cancel both remain.
        QCOMPARE(bool(window.objectInspector()), !closes);
        QCOMPARE(bool(window.visualEditor()), !closes);
        if (named) {
            QFile after(path);
            QVERIFY(after.open(QIODevice::ReadOnly));
            QCOMPARE(after.readAll() != originalBytes, saved);
        } else {
            QCOMPARE(QFile::exists(unnamedTarget), saved);
        }
        // Closing does not clear the mark by itself: after No the window is gone from the screen,
        // yet isChanged() is still true because nothing was saved.
        QCOMPARE(window.isChanged(), !saved);
    }

    // Yes to the question whose save then fails: the window stays, with its changes.
    void failedSaveOnCloseKeepsWindow()
    {
        auto settings = designerSettings();
        ReportInspector window(nullptr, settings.get(), QString());
        window.actNewProject();
        window.show();
        ModalScript modals;
        // Three dialogs in a row: the question, the file dialog for the unnamed project, and the
        // error message. The folder cannot be created under /proc, so the save fails at opening
        // the file.
        modals.answer(QMessageBox::Yes).answerFile(QStringLiteral("/proc/no/such/folder/r.xml")).answer(QMessageBox::Ok);
        // close() must report refusal; accepting it here would lose the project the user just
        // asked to keep.
        QVERIFY(!window.close());
        QCOMPARE(modals.seen().size(), 3);
        QCOMPARE(modals.seen().at(2).title, QStringLiteral("Сохранение отчёта"));
        QVERIFY(window.isVisible());
        QVERIFY(window.isChanged());
        QVERIFY(window.controller()->fileName().isEmpty());
    }

    // A save that fails says why, in the system's words too, and keeps the mark and the
    // file name.
    void failedSaveSaysWhy()
    {
        const QString path = writeListing("fail.xml");
        auto settings = designerSettings();
        ReportInspector window(nullptr, settings.get(), path);
        editSomething(window);
        ModalScript modals;
        modals.answerFile(QStringLiteral("/proc/no/such/folder/r.xml")).answer(QMessageBox::Ok);
        window.action("Сохранить как...")->trigger();
        QCOMPARE(modals.seen().size(), 2);
        QVERIFY(modals.seen().at(1).text.contains(LSFilter::errorString()));
        QVERIFY(!LSFilter::errorString().isEmpty());
        // Repeats the failing open on the same path to obtain the system's own wording, so the
        // expected ending is not hard-coded and follows the language of the machine.
        QSaveFile probe(QStringLiteral("/proc/no/such/folder/r.xml"));
        QVERIFY(!probe.open(QIODevice::WriteOnly));
        QVERIFY(!probe.errorString().isEmpty());
        QVERIFY2(modals.seen().at(1).text.endsWith(probe.errorString()), qPrintable(modals.seen().at(1).text));
        QVERIFY(window.isChanged());
        QVERIFY(labelIsBold(window));
        QCOMPARE(window.fileLabel()->text(), path);
        // A path enters the recent list on success, not on the attempt.
        QVERIFY(!window.recentFiles().contains(QStringLiteral("/proc/no/such/folder/r.xml")));
    }

    // An open that fails says why, naming the file; a cancelled one does nothing; both keep
    // the template.
    void failedOrCancelledOpenKeepsTemplate_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason"); // empty: the reader's own
        // The root tag is left open, so the text is not well-formed XML. The other row closes it
        // and parses, but holds no page, and is refused for its content with a fixed message.
        QTest::newRow("broken") << QByteArray("<?xml version=\"1.0\"?>\n<object class=\"Report\" name=\"R\">")
                                << QString();
        QTest::newRow("no page") << QByteArray("<?xml version=\"1.0\"?>\n<object class=\"Report\" name=\"R\"/>\n")
                                 << QStringLiteral("В шаблоне нет страницы.");
    }

    void failedOrCancelledOpenKeepsTemplate()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString path = writeListing("keep.xml");
        const QString broken = templatePath("broken.xml");
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        auto settings = designerSettings();
        ReportInspector window(nullptr, settings.get(), path);
        window.openObjectInspector();
        // Kept to compare identity at the end: the same pointer shows the open report was neither
        // replaced nor loaded anew.
        Report *open = window.controller()->report();
        ModalScript modals;
        // The answers cover two runs of the command: the first takes the file and the error
        // message, the second the rejected file dialog. Hence two dialogs seen, then three.
        modals.answerFile(broken).answer(QMessageBox::Ok).answer(QDialog::Rejected);
        window.action("Открыть")->trigger();
        QCOMPARE(modals.seen().size(), 2);
        QCOMPARE(modals.seen().at(1).title, QStringLiteral("Загрузка проекта"));
        QVERIFY(modals.seen().at(1).text.contains(broken));
        QVERIFY(modals.seen().at(1).text.contains(reason.isEmpty() ? LSFilter::errorString() : reason));
        window.action("Открыть")->trigger();
        QCOMPARE(modals.seen().size(), 3);
        QCOMPARE(window.controller()->report(), open);
        QCOMPARE(window.controller()->fileName(), path);
        QVERIFY(window.objectInspector());
        QVERIFY(!window.recentFiles().contains(broken));
        // Saved, the open template is written, not the one that was refused.
        QVERIFY(window.controller()->saveReport());
        // A fresh editor reads the file back, which shows that the saved template can be loaded
        // again.
        QVERIFY(ReportEditor().loadReport(path));
    }

    // Started on a recent template it cannot load, the designer says why, as an open does,
    // and starts without a template.
    void startOnATemplateThatFailsSaysWhy_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // empty: no file
        QTest::addColumn<QString>("reason");   // empty: the reader's own
        // QByteArray() is null, while QByteArray("") is empty but not null. The test relies on
        // that difference to tell a file that does not exist from one of zero bytes.
        QTest::newRow("missing") << QByteArray() << QString();
        QTest::newRow("empty file") << QByteArray("") << QString();
        QTest::newRow("no page") << QByteArray("<?xml version=\"1.0\"?>\n<object class=\"Report\" name=\"R\"/>\n")
                                 << QStringLiteral("В шаблоне нет страницы.");
    }

    void startOnATemplateThatFailsSaysWhy()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString recent = templatePath("recent.xml");
        QFile::remove(recent);
        // isNull() and not isEmpty(): the "empty file" row must still create its file. The QFile
        // closes at the end of the block, so the bytes are on disk before the window reads them.
        if (!bytes.isNull()) {
            QFile file(recent);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        }
        auto settings = designerSettings({recent});
        // The answer has to be ready before the window exists, since the load starts with the
        // window and not with a user command.
        ModalScript modals;
        modals.answer(QMessageBox::Ok);
        ReportInspector window(nullptr, settings.get(), QString());
        window.show();
        // Delivers events already posted, so a message raised from a posted event is counted below
        // as well.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().at(0).title, QStringLiteral("Загрузка проекта"));
        QVERIFY(modals.seen().at(0).text.contains(recent));
        const QString why = reason.isEmpty() ? LSFilter::errorString() : reason;
        QVERIFY(!why.isEmpty());
        QVERIFY2(modals.seen().at(0).text.contains(why), qPrintable(modals.seen().at(0).text));
        QCOMPARE(window.treeView()->model()->rowCount(), 0);
        QVERIFY(window.fileLabel()->text().isEmpty());
        QVERIFY(!window.controller()->report());
        // The file stays in the recent list: the user may put it back.
        QCOMPARE(window.recentFiles(), QStringList{recent});
    }

    void companionWindows()
    {
        const QString path = writeListing("companions.xml");
        auto settings = designerSettings();
        ReportInspector window(nullptr, settings.get(), path);
        window.show();
        const QModelIndex root = window.treeView()->model()->index(0, 0);
        // Emits the view's signal directly in place of a mouse event; a double click on the root
        // opens the object inspector and the visual editor together.
        emit window.treeView()->doubleClicked(root);
        QVERIFY(window.objectInspector());
        QCOMPARE(window.objectInspectorDock()->objectName(), QStringLiteral("dockObjectInspector"));
        QCOMPARE(window.objectInspectorDock()->windowTitle(), QStringLiteral("Инспектор объектов"));
        QVERIFY(!(window.objectInspectorDock()->features() & QDockWidget::DockWidgetClosable));
        QVERIFY(window.visualEditor() && window.visualEditor()->isVisible());
        // The visual editor carries the file commands' shortcuts.
        QVERIFY(window.visualEditor()->actions().contains(window.action("Сохранить")));
        // A new project takes both companions down, so pointers to them must not be kept across
        // this call.
        window.actNewProject();
        QVERIFY(!window.objectInspector());
        QVERIFY(!window.visualEditor());
    }

    // A property edit marks the template changed and shows on the canvas.
    void propertyEditMarksAndRepaints()
    {
        const QString path = writeListing("edit.xml");
        auto settings = designerSettings();
        ReportInspector window(nullptr, settings.get(), path);
        window.openObjectInspector();
        window.openVisualEditor();
        ReportEditor *editor = window.controller();
        ReportModelObject *title = nodeAt(editor->treeModel()->root(), "Лист/PageHeader/Title");
        editor->selectionModel()->setCurrentObject(title, QItemSelectionModel::ClearAndSelect);
        ReportPropertyModel *rows = window.objectInspector()->propertyModel();
        QModelIndex data;
        // Column 0 holds property names and column 1 their values. Searching by name keeps the
        // test independent of the order of the rows.
        for (int row = 0; row < rows->rowCount(); ++row) {
            if (rows->index(row, 0).data().toString() == QLatin1String("data"))
                data = rows->index(row, 1);
        }
        // The property is a list of lines, so even a single line is passed as a QStringList.
        QVERIFY(rows->setData(data, QStringList{"Сводка [Day]"}, Qt::EditRole));
        QVERIFY(window.isChanged());
        QVERIFY(labelIsBold(window));
        // Title is the first memo of the first band, so the canvas is checked on the very object
        // edited through the property rows.
        ReportEditorWidgetMemo *memo = window.visualEditor()->canvas()->bands().at(0)->memos().at(0);
        QCOMPARE(memo->memoFix()->text(), QStringList{"Сводка [Day]"});
    }

    void runOpensReportPageWindow()
    {
        const QString path = writeListing("run.xml");
        auto settings = designerSettings();
        ReportInspector window(nullptr, settings.get(), path);
        window.action("Запуск проекта")->trigger();
        VisReportPageWdg *page = window.lastRunWindow();
        QVERIFY(page);
        QVERIFY(page->isVisible());
        // A page's proportions, within the designer's screen, frame included.
        const QRect area = page->screen()->availableGeometry();
        // The difference between outer and inner size is the room taken by title bar and borders.
        const QSize frame = page->frameGeometry().size() - page->size();
        // For a 1024x768 area and an 8x30 frame the limit is 1016x738, so the window becomes
        // 600x738. On a 1280x1024 area the limit is 1272x994 and 600x800 stays.
        QCOMPARE(page->size(), QSize(600, 800).boundedTo(area.size() - frame));
        QVERIFY(area.contains(page->frameGeometry()));
        QCOMPARE(page->reportTree()->topLevelItemCount(), 2);
        QCOMPARE(page->reportTree()->topLevelItem(0)->text(0), QStringLiteral("test"));
        QCOMPARE(page->reportTree()->topLevelItem(1)->text(0), QStringLiteral("0"));
        QCOMPARE(page->reportPath(page->reportTree()->topLevelItem(0)), path);
        page->close();
    }

    // A demo template opened, its title edited in the inspector, saved and run: the
    // page window prints the edit.
    void editedDemoTemplateRunsWithEdit()
    {
        QDir().mkpath(QStringLiteral("reports"));
        for (const QString &name : {QStringLiteral("arrivals.xml"), QStringLiteral("arrivals.csv")}) {
            // QFile::copy() refuses to overwrite, so a copy from an earlier run has to be removed
            // first.
            QFile::remove(QStringLiteral("reports/") + name);
            QVERIFY(QFile::copy(QStringLiteral(WEM_TEST_DATA_DIR "/../../../demo/reports/") + name, QStringLiteral("reports/") + name));
            // The copy takes over the permissions of its source; from a read-only source tree the
            // later save would fail without this.
            QFile::setPermissions(QStringLiteral("reports/") + name, QFile::ReadOwner | QFile::WriteOwner);
        }
        const QString path = QStringLiteral("reports/arrivals.xml");
        auto settings = designerSettings();
        ReportInspector window(nullptr, settings.get(), path);
        ReportEditor *editor = window.controller();
        ReportModelObject *title = nodeAt(editor->treeModel()->root(), "Лист/Шапка/Заголовок");
        QVERIFY(title);
        editor->selectionModel()->setCurrentObject(title, QItemSelectionModel::ClearAndSelect);
        window.openObjectInspector();
        ReportPropertyModel *rows = window.objectInspector()->propertyModel();
        // Should no row be called "data", the loop changes nothing and the text check at the end
        // fails.
        for (int row = 0; row < rows->rowCount(); ++row) {
            if (rows->index(row, 0).data().toString() == QLatin1String("data"))
                QVERIFY(rows->setData(rows->index(row, 1), QStringList{"Приёмка за смену (правка)"}, Qt::EditRole));
        }
        // Saved before the run, so the edit is in the file when the page window opens the template
        // by its path.
        window.action("Сохранить")->trigger();
        QVERIFY(!window.isChanged());
        window.action("Запуск проекта")->trigger();
        VisReportPageWdg *page = window.lastRunWindow();
        // The report is built for the current tree item, so the item is selected before
        // changeReport().
        page->reportTree()->setCurrentItem(page->reportTree()->topLevelItem(0));
        page->changeReport();
        QVERIFY(page->report());
        // The data file is read on a worker.
        QVERIFY(wemtest::waitUntil([page] { return !page->isBusy(); }));
        QVERIFY2(page->report()->pageCount() > 0, qPrintable(page->report()->errorString()));
        QVERIFY(reportbuild::pageTexts(page->report()->page(0)).contains(QStringLiteral("Приёмка за смену (правка)")));
        page->close();
    }

    void settingsWrittenOnClose()
    {
        const QString path = writeListing("settings.xml");
        auto settings = designerSettings({path});
        {
            // The inner scope destroys the first window before the settings are read and a second
            // window is built on them.
            ReportInspector window(nullptr, settings.get(), QString());
            window.show();
            window.openObjectInspector();
            window.setGeometry(QRect(30, 40, 500, 540));
            QVERIFY(window.close());
        }
        QVERIFY(settings->value(QStringLiteral("ReportInspector/windowState")).toByteArray().size() > 0);
        QCOMPARE(settings->value(QStringLiteral("ReportLastFiles/1/Name")).toString(), path);
        ReportInspector again(nullptr, settings.get(), QString());
        // The size comes back during construction, before any show(). The position is not
        // compared.
        QCOMPARE(again.size(), QSize(500, 540));
        QCOMPARE(again.recentFiles(), QStringList{path});
    }

    // A host hangs the designer on one of its windows (it stays above it) and takes it
    // off again; a visible designer stays visible.
    void hangsOnHostWindow()
    {
        auto settings = designerSettings();
        // Declared before the window, so it is destroyed after it; a parent destroyed first would
        // try to delete a window that lives on the stack.
        QWidget host;
        host.show();
        ReportInspector window(nullptr, settings.get(), QString());
        window.show();
        window.backgroundEditorActivate(&host);
        QCOMPARE(window.parentWidget(), &host);
        QVERIFY(window.windowFlags().testFlag(Qt::Dialog));
        // Qt hides a widget when its parent changes, so staying visible means the designer is
        // shown again after the move; the same holds after it is taken off.
        QVERIFY(window.isVisible());
        // A call that does not name the current host leaves the designer where it is; the one with
        // the host itself detaches it.
        window.backgroundEditorClose(nullptr);
        QCOMPARE(window.parentWidget(), &host);
        window.backgroundEditorClose(&host);
        QVERIFY(!window.parentWidget());
        QVERIFY(window.isVisible());
    }

    // Every window of the designer opens whole on the smallest station screen.
    void windowsFitTheScreen()
    {
        auto settings = designerSettings();
        ReportInspector window(nullptr, settings.get(), writeListing("fit.xml"));
        QVERIFY(screenfit::fits(&window));
        // A narrower window would push entries of the menu bar out of sight.
        QVERIFY(window.width() >= window.menuBar()->sizeHint().width());
        // The bottom edge must lie above 994.
        QVERIFY(window.geometry().bottom() < 1024 - 30);
        QVERIFY(screenfit::cutCaptions(&window).isEmpty());
        ReportGetChildClassDlg dialog;
        QVERIFY(screenfit::fits(&dialog));
        QCOMPARE(dialog.size(), QSize(289, 403));
        QVERIFY(screenfit::cutCaptions(&dialog).isEmpty());
        // Built without a parent or a dock, so its own opening size is what gets measured.
        ReportObjectInspector inspector(nullptr, settings.get());
        QVERIFY(screenfit::fits(&inspector));
    }
};

// The class is declared in a .cpp file, so its moc output is included below; without it the
// Q_OBJECT class would not link.
WEM_TEST_MAIN(TestReportInspector)
#include "tst_reportinspector.moc"
