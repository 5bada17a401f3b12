// Settings files of the project's and the program's folders: every reader and writer of
// one meets a pipe, a device or a folder in its place without waiting on it, names it in
// the log and goes on with its defaults; a writer leaves what stands there and tells that
// it wrote nothing.

#include "tests/support/classlogspy.h"
#include "tests/support/modalscript.h"
#include "tests/support/specialfile.h"
#include "tests/support/wemtest.h"

#include "admin/visaeextprogramwdg.h"
#include "admin/visaereportpagewdg.h"
#include "admin/visaetaglistwidget.h"
#include "app/mainwindow.h"
#include "app/wemimagebox.h"
#include "app/wemproject.h"
#include "core/classlogger.h"
#include "core/processcontroller.h"
#include "core/scriptwatchdog.h"
#include "core/settingsfile.h"
#include "core/wemsettings.h"
#include "editor/projecteditor.h"
#include "editor/templates/templatedialog.h"
#include "messages/graphwdg.h"
#include "messages/tagslistwdg.h"
#include "messages/visaetrendswidget.h"
#include "messages/visgraphcontroller.h"
#include "messages/vistaghistorycontroller.h"
#include "providers/db/stationdblogin.h"
#include "reports/page/visreportpage.h"
#include "reports/page/visreportpagewdg.h"
#include "visual/unitnotesstore.h"
#include "visual/visadminctrl.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {

// A reader of a settings file: the file it reads, from the working folder, and what it
// makes of what it read, as one text.
struct SettingsReader
{
    QString file;
    // The text only has to be comparable: the test reads twice, once with no file and once with a
    // special file in its place, and asks for equal texts. The spy comes by reference because a
    // reader may have to put a fresh one in its place, as the main window's does.
    std::function<QString(ClassLogSpy &log)> read;
};

// A writer of a settings file: the file it writes, and whether it told that it did not
// write it (a false answer alone does not count where the writer tells the user).
struct SettingsWriter
{
    QString file;
    // True needs the whole report the writer owes, such as a false answer and a message that names
    // the file. A writer that tells through the log is checked on the spy passed in, one that
    // opens a message window on a ModalScript of its own.
    std::function<bool(ClassLogSpy &log)> toldNotWritten;
};

// The graph controller and the trend-set page both read a file called trends.ini. The site folder
// keeps the controller's file apart from the page's, which stands in the working folder itself.
const QString reportsFolder = QStringLiteral("reportsite");
const QString graphFolder = QStringLiteral("graphsite");
const QString templateSite = QStringLiteral("templatesite");

// Sets the controller up on the project and administration settings in folder.
void setUpIn(ProcessController &controller, const QString &folder)
{
    // Both settings files are given as absolute paths in one folder, so a row picks the one under
    // test by the file name alone: projectsite/plant.project.ini or projectsite/wemadmin.ini.
    controller.setUp(QDir::current().filePath(folder + QStringLiteral("/plant.project.ini")),
                     QDir::current().filePath(folder + QStringLiteral("/wemadmin.ini")), nullptr);
}

// A project editor whose project is saved as templatesite/plant.vpr, and the template
// dialog opened on it.
struct TemplateSite
{
    // Declared before the dialog, so it is destroyed after it: the dialog is handed a pointer to
    // this editor and must not outlive it.
    ProjectEditor editor;
    std::unique_ptr<TemplateDialog> dialog;
    TemplateSite()
    {
        // A global that outlives this object. Making the templates folder also makes templatesite
        // above it, which has to exist before the project can be saved there.
        templatesPath = QDir::current().filePath(templateSite + QStringLiteral("/templates/"));
        QDir().mkpath(templatesPath);
        editor.newProject();
        editor.project()->setObjectName(QStringLiteral("Проект"));
        // A failed check returns from the constructor at once and leaves the dialog null. The
        // object still exists then, so whoever uses it has to test the dialog first.
        QVERIFY(editor.saveProjectAs(QDir::current().filePath(templateSite + QStringLiteral("/plant.vpr"))));
        // Made only after the save: the files under test, plant.editors.ini and plant.anchors.ini,
        // stand beside plant.vpr and share its base name, so the project needs its place on disk
        // first.
        dialog = std::make_unique<TemplateDialog>();
        dialog->setProjectEditor(&editor);
    }
    QString read() const
    {
        // The constructor gave up before making the dialog. Its failed check has already failed
        // the test, so this text only avoids a null pointer.
        if (!dialog)
            return QStringLiteral("no dialog");
        return QStringLiteral("anchors %1, parents %2").arg(dialog->anchors().size()).arg(dialog->lastParents().size());
    }
};

const QMap<QString, SettingsReader> &settingsReaders()
{
    // Built at the first call and kept for the whole run. The keys serve twice: the data function
    // makes row names of them, and the test looks its reader up by the same key. QMap sorts them,
    // so rows come in alphabetical order and not in the order written here.
    static const QMap<QString, SettingsReader> readers{
        {QStringLiteral("main window"),
         {QStringLiteral("wem.ini"),
          [](ClassLogSpy &log) {
              // Stands before the window so that it is in place while the window is constructed,
              // started and destroyed.
              ModalScript modals;
              MainWindow window;
              // The window starts the program's logger: the spy listens to that one.
              log = ClassLogSpy();
              // These globals keep their values between calls. Without the reset, the second
              // reading could show paths left by the first and match it by accident.
              imagesPath = helpPath = templatesPath = QStringLiteral("stale");
              // Called by name through the meta-object. The window lives in this thread, so the
              // call is direct and the paths are final when it returns.
              QMetaObject::invokeMethod(&window, "startup");
              return QStringList{imagesPath, helpPath, templatesPath}.join(QLatin1Char('|'));
          }}},
        {QStringLiteral("station login"),
         {QStringLiteral("wem.ini"),
          [](ClassLogSpy &) {
              const StationDbLogin login = StationDbLogin::read();
              return login.user + QLatin1Char('|') + login.password;
          }}},
        {QStringLiteral("administration password"),
         {QStringLiteral("wem.ini"), [](ClassLogSpy &) { return VisAdminCtrl().effectivePassword(); }}},
        {QStringLiteral("script budget"),
         {QStringLiteral("wem.ini"),
          [](ClassLogSpy &) {
              ScriptWatchdog::loadBudget();
              // The budget is static, so what is read back belongs to the class and not to any one
              // watchdog; no script engine is needed here.
              return QString::number(ScriptWatchdog::budgetMs());
          }}},
        {QStringLiteral("log filter"),
         {QStringLiteral("logger.ini"),
          [](ClassLogSpy &) {
              loadLoggerFilter();
              // Only the names in the filter are compared, not the level each one has.
              return QStringList(classLogger()->filter().keys()).join(QLatin1Char('|'));
          }}},
        {QStringLiteral("tag history's lists"),
         {QStringLiteral("tags_list.ini"),
          [](ClassLogSpy &) {
              TagsListWdg dialog;
              // The function is static and fills the dialog it is given, so the lists can be read
              // without a controller or a running project.
              VisTagHistoryController::readTagsList(&dialog);
              return dialog.groupNames().join(QLatin1Char('|'));
          }}},
        {QStringLiteral("tag lists panel"),
         {QStringLiteral("tags_list.ini"),
          [](ClassLogSpy &) {
              VisAETagListWidget panel;
              QMetaObject::invokeMethod(&panel, "refreshView");
              return QString::number(panel.table()->rowCount());
          }}},
        {QStringLiteral("external programs panel"),
         {QStringLiteral("extprocs.ini"),
          [](ClassLogSpy &) {
              VisAEExtProgramWdg panel;
              panel.readFile();
              return QStringList(panel.entries().keys()).join(QLatin1Char('|'));
          }}},
        {QStringLiteral("unit notes"),
         {QStringLiteral("infonotes.ini"),
          [](ClassLogSpy &) {
              // A new owner for each call, so the second reading does not ask for the store by the
              // owner of the first.
              QObject owner;
              UnitNotesStore *store = UnitNotesStore::of(nullptr, &owner);
              // A missing note gets a text of its own, which keeps it apart from a note that is
              // there but empty.
              return store->contains(QStringLiteral("Plant/Unit")) ? store->note(QStringLiteral("Plant/Unit"))
                                                                    : QStringLiteral("no note");
          }}},
        {QStringLiteral("trend-set page"),
         {QStringLiteral("trends.ini"),
          [](ClassLogSpy &) {
              VisAETrendsWidget page;
              page.setFilePath(QStringLiteral("trends.ini"));
              page.refreshView();
              return QString::number(page.table()->rowCount());
          }}},
        {QStringLiteral("graph controller"),
         {graphFolder + QStringLiteral("/trends.ini"),
          [](ClassLogSpy &) {
              // Declared before the graph controller, so it is destroyed after it: the controller
              // is started on this process.
              ProcessController process;
              setUpIn(process, graphFolder);
              VisGraphController controller;
              controller.start(&process);
              controller.doAction(nullptr, {});
              // The names are copied out while the window exists, for it is deleted just below. A
              // controller that opened no window gives a text of its own instead of a null pointer
              // access.
              const QString sets = controller.window() ? controller.window()->setNames().join(QLatin1Char('|'))
                                                       : QStringLiteral("no window");
              // The window goes before the controller is stopped. Deleting a null pointer does
              // nothing, so the case without a window needs no branch.
              delete controller.window();
              controller.workStop();
              return sets;
          }}},
        {QStringLiteral("report page"),
         {reportsFolder + QStringLiteral("/reports.ini"),
          [](ClassLogSpy &) {
              VisReportPage page;
              page.setReportsPath(QDir::current().filePath(reportsFolder));
              return QString::number(page.pageWidget()->reportTree()->topLevelItemCount());
          }}},
        {QStringLiteral("project settings"),
         {QStringLiteral("projectsite/plant.project.ini"),
          [](ClassLogSpy &) {
              ProcessController process;
              setUpIn(process, QStringLiteral("projectsite"));
              const QVariant value = process.projectSettings()->value(QStringLiteral("Plant"), QStringLiteral("Key"));
              // An invalid value means that the key is absent. It gets its own text, since
              // toString() would make an empty string of it, the same as for a key set to nothing.
              return value.isValid() ? value.toString() : QStringLiteral("not set");
          }}},
        {QStringLiteral("station's administration settings"),
         {QStringLiteral("projectsite/wemadmin.ini"),
          [](ClassLogSpy &) {
              ProcessController process;
              setUpIn(process, QStringLiteral("projectsite"));
              const QVariant value = process.adminSettings()->value(QStringLiteral("Plant"), QStringLiteral("Key"));
              return value.isValid() ? value.toString() : QStringLiteral("not set");
          }}},
        {QStringLiteral("template dialog's editors file"),
         {templateSite + QStringLiteral("/plant.editors.ini"), [](ClassLogSpy &) { return TemplateSite().read(); }}},
        {QStringLiteral("template dialog's anchors file"),
         {templateSite + QStringLiteral("/plant.anchors.ini"), [](ClassLogSpy &) { return TemplateSite().read(); }}},
    };
    return readers;
}

// Whether one of the windows seen holds the text.
bool seenTelling(const ModalScript &modals, const QString &text)
{
    // All windows seen are searched, not just the last, so a message counts even when another
    // window came before or after it.
    for (const ModalScript::Seen &seen : modals.seen()) {
        if (seen.text.contains(text))
            return true;
    }
    return false;
}

const QMap<QString, SettingsWriter> &settingsWriters()
{
    static const QMap<QString, SettingsWriter> writers{
        {QStringLiteral("report folder panel"),
         {reportsFolder + QStringLiteral("/reports.ini"),
          [](ClassLogSpy &) {
              ModalScript modals;
              // The page runs in no project: the folder is not stored, and said so first.
              modals.answer(QMessageBox::Ok).answer(QMessageBox::Ok);
              VisReportPage page;
              page.setReportsPath(QDir::current().filePath(reportsFolder));
              VisAEReportPageWdg panel;
              panel.setReportPage(&page);
              QMetaObject::invokeMethod(&panel, "createIniFile");
              // Two windows are expected and answered. The search names reports.ini together with
              // the words for not written, so the earlier message about the folder is not taken
              // for this one.
              return seenTelling(modals, QStringLiteral("reports.ini не записан"));
          }}},
        {QStringLiteral("trend-set page"),
         {QStringLiteral("trends.ini"),
          [](ClassLogSpy &) {
              ModalScript modals;
              modals.answer(QMessageBox::Ok);
              VisAETrendsWidget page;
              page.setFilePath(QStringLiteral("trends.ini"));
              page.addItem();
              // Both halves are needed: the false answer tells the calling code, the message tells
              // the user. The save stands first, because the window is seen only once it has run.
              return !page.saveSettings() && seenTelling(modals, QStringLiteral("trends.ini\" не записан"));
          }}},
        {QStringLiteral("tag lists panel"),
         {QStringLiteral("tags_list.ini"),
          [](ClassLogSpy &) {
              ModalScript modals;
              modals.answer(QMessageBox::Ok);
              VisAETagListWidget panel;
              return !panel.writeConf() && seenTelling(modals, QStringLiteral("не записаны в файл tags_list.ini"));
          }}},
        {QStringLiteral("external programs panel"),
         {QStringLiteral("extprocs.ini"),
          [](ClassLogSpy &) {
              ModalScript modals;
              modals.answer(QMessageBox::Ok);
              VisAEExtProgramWdg panel;
              return !panel.writeFile() && seenTelling(modals, QStringLiteral("не записан в файл extprocs.ini"));
          }}},
        {QStringLiteral("unit notes"),
         {QStringLiteral("infonotes.ini"),
          [](ClassLogSpy &log) {
              QObject owner;
              UnitNotesStore *store = UnitNotesStore::of(nullptr, &owner);
              // No window is scripted here: the store reports by its answer and by a log entry.
              // The note is set before the log is counted, as && works from left to right.
              return !store->setNote(QStringLiteral("Plant/Unit"), QStringLiteral("Заметка"))
                     && log.count(QStringLiteral("Файл заметок"), QStringLiteral("не записан")) > 0;
          }}},
        {QStringLiteral("project settings"),
         {QStringLiteral("projectsite/plant.project.ini"),
          [](ClassLogSpy &log) {
              ProcessController process;
              setUpIn(process, QStringLiteral("projectsite"));
              process.projectSettings()->setValue(QStringLiteral("Plant"), QStringLiteral("Key"), 2);
              // Setting the value alone is not the test: the answer of sync() is what tells
              // whether the file was written, and the log must name the file as well.
              return !process.projectSettings()->sync()
                     && log.count(QStringLiteral("plant.project.ini"), QStringLiteral("записать")) > 0;
          }}},
        {QStringLiteral("template dialog's editors file"),
         {templateSite + QStringLiteral("/plant.editors.ini"),
          [](ClassLogSpy &) {
              TemplateSite site;
              // Without a dialog nothing was told, so the answer is false and the row fails.
              if (!site.dialog)
                  return false;
              site.dialog->saveSetinsg();
              // One save covers this file and the anchors file. Each row looks for its own file's
              // name, so a message about the other file does not satisfy it.
              return site.dialog->logView()->toPlainText().contains(QStringLiteral("plant.editors.ini"));
          }}},
        {QStringLiteral("template dialog's anchors file"),
         {templateSite + QStringLiteral("/plant.anchors.ini"),
          [](ClassLogSpy &) {
              TemplateSite site;
              if (!site.dialog)
                  return false;
              site.dialog->saveSetinsg();
              return site.dialog->logView()->toPlainText().contains(QStringLiteral("plant.anchors.ini"));
          }}},
    };
    return writers;
}

// Takes away whatever stands at path, a folder too.
void clearPlace(const QString &path)
{
    // A pipe or a link is unlinked without being opened, so nothing can wait here. Removal as a
    // file fails for a folder, which then goes with its contents. With nothing at path both steps
    // fail or do nothing, which is fine.
    if (!QFile::remove(path))
        QDir(path).removeRecursively();
}

// Whether what stands at path is still the special file of that kind.
bool stillStands(const QString &path, SpecialFile::Kind kind)
{
    struct stat standing;
    // stat() looks without opening, so a pipe cannot hold it up. It follows links, so a link to a
    // device counts as that device.
    if (::stat(QFile::encodeName(path).constData(), &standing) != 0)
        return false;
    switch (kind) {
    case SpecialFile::Pipe:
        return S_ISFIFO(standing.st_mode);
    // Both devices are character devices, and the mode does not tell them apart: this proves the
    // sort of file, not which device it is.
    case SpecialFile::NullDevice:
    case SpecialFile::ZeroDevice:
        return S_ISCHR(standing.st_mode);
    case SpecialFile::Folder:
        return S_ISDIR(standing.st_mode);
    }
    // Reached only by a value outside the listed kinds, such as a wrong number cast from the int
    // column.
    return false;
}

void addSpecialRows(const QStringList &names)
{
    QTest::addColumn<QString>("name");
    // The kind travels as an int, which test data can hold without a metatype declaration; the
    // tests cast it back.
    QTest::addColumn<int>("kind");
    // The empty device is not in this list; it has its row in the test of settingsfile::open.
    const QList<QPair<QString, SpecialFile::Kind>> kinds{
        {QStringLiteral("pipe"), SpecialFile::Pipe},
        {QStringLiteral("endless device"), SpecialFile::ZeroDevice},
        {QStringLiteral("folder"), SpecialFile::Folder}};
    for (const QString &name : names) {
        // Each name gives three rows, for example "unit notes, pipe", "unit notes, endless device"
        // and "unit notes, folder".
        for (const auto &kind : kinds)
            QTest::newRow(qPrintable(name + QStringLiteral(", ") + kind.first)) << name << int(kind.second);
    }
}

// A waiting reader is let go this often: a reader at fault costs that much per open.
constexpr int pipeReleaseMs = 100;

} // namespace

// The first test takes settingsfile::open by itself, with what it accepts and the exact text of a
// refusal. The other two run the tables of readers and writers above against special files, and
// find the same refusal by its words "no regular file" in the log.
class TestSettingsFile : public QObject
{
    Q_OBJECT
private slots:
    void opensOnlyARegularFileOfSaneSize_data()
    {
        QTest::addColumn<QString>("standing");
        // Empty when the store opens.
        QTest::addColumn<QString>("refusal");
        const QString notRegular = QStringLiteral("no regular file");
        QTest::newRow("nothing") << "nothing" << "";
        QTest::newRow("settings") << "settings" << "";
        QTest::newRow("at the limit") << "at the limit" << "";
        // The number is spelled out, 16 * 1024 * 1024, while the test sizes its files by
        // settingsfile::maxBytes. A change of that limit has to be made here too.
        QTest::newRow("a byte more") << "a byte more" << "larger than 16777216 bytes";
        QTest::newRow("pipe") << "pipe" << notRegular;
        QTest::newRow("endless device") << "endless device" << notRegular;
        QTest::newRow("empty device") << "empty device" << notRegular;
        QTest::newRow("folder") << "folder" << notRegular;
    }
    void opensOnlyARegularFileOfSaneSize()
    {
        QFETCH(QString, standing);
        QFETCH(QString, refusal);
        const QString path = QDir::current().filePath(QStringLiteral("opened.ini"));
        // All rows share this path, and a row that succeeds leaves a regular file behind, so the
        // place is cleared first.
        clearPlace(path);
        const QMap<QString, SpecialFile::Kind> kinds{{QStringLiteral("pipe"), SpecialFile::Pipe},
                                                     {QStringLiteral("endless device"), SpecialFile::ZeroDevice},
                                                     {QStringLiteral("empty device"), SpecialFile::NullDevice},
                                                     {QStringLiteral("folder"), SpecialFile::Folder}};
        // Declared outside the branch so that the special file stays in place through the opening
        // and the checks. It stays null in the rows with a regular file or none.
        std::unique_ptr<SpecialFile> special;
        if (kinds.contains(standing)) {
            special = std::make_unique<SpecialFile>(path, kinds.value(standing), pipeReleaseMs);
            QVERIFY(special->isValid());
        } else if (standing != QLatin1String("nothing")) {
            // Local to this branch: the file is closed, and its buffer written out, before the
            // store opens it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray settings("[Group]\nKey=value\n");
            QCOMPARE(file.write(settings), qint64(settings.size()));
            // A comment up to the size; one byte more need not be read.
            if (standing == QLatin1String("at the limit")) {
                // The settings take 18 bytes and the semicolon one. With a limit of 16777216 that
                // leaves 16777197 letters, and the file ends exactly at the limit.
                const QByteArray comment = ';' + QByteArray(int(settingsfile::maxBytes) - settings.size() - 1, 'c');
                QCOMPARE(file.write(comment), qint64(comment.size()));
            } else if (standing == QLatin1String("a byte more")) {
                // The file is stretched without writing the bytes. What fills it does not matter,
                // since the size alone must lead to the refusal.
                QVERIFY(file.resize(settingsfile::maxBytes + 1));
            }
        }
        ClassLogSpy log;
        const std::unique_ptr<QSettings> settings = settingsfile::open(path, QStringLiteral("Opener::test"));
        // The refusal must come from looking at the file, not from opening it: a pipe opened for
        // reading would wait for a writer.
        if (special)
            QCOMPARE(special->readersMet(), 0);
        // A refusal is a null pointer and exactly one log entry. The second count makes sure that
        // nothing else was logged beside the expected text.
        if (!refusal.isEmpty()) {
            QVERIFY(!settings);
            QCOMPARE(log.count(QStringLiteral("<< Opener::test >>\nФайл настроек %1 не открыт: %2").arg(path, refusal)), 1);
            QCOMPARE(log.entries().size(), 1);
            return;
        }
        QVERIFY(settings);
        QCOMPARE(log.entries(), QStringList());
        // In the "nothing" row there is no key to find yet; that the store opened without a log
        // entry is all that is checked up to here.
        if (standing != QLatin1String("nothing"))
            QCOMPARE(settings->value(QStringLiteral("Group/Key")).toString(), QStringLiteral("value"));
        // What names nothing is made at the first write.
        settings->setValue(QStringLiteral("Group/Other"), 2);
        // Writes to disk now instead of at some later time; only after it does the status tell
        // whether the write worked and the file exist for the check below.
        settings->sync();
        QCOMPARE(settings->status(), QSettings::NoError);
        QVERIFY(QFileInfo(path).isFile());
    }

    void readersLeaveASpecialFileAndUseTheirDefaults_data() { addSpecialRows(settingsReaders().keys()); }
    void readersLeaveASpecialFileAndUseTheirDefaults()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        // The const operator[] of QMap returns a copy. Binding it to a const reference keeps that
        // copy alive to the end of the test.
        const SettingsReader &reader = settingsReaders()[name];
        const QString path = QDir::current().filePath(reader.file);
        // The special file, like a regular one, needs its folder, and site folders such as
        // graphsite may not exist yet.
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        clearPlace(path);
        ClassLogSpy log;
        // What the reader makes of no file at all.
        const QString defaults = reader.read(log);
        // The first reading may have made the file itself, and the special file needs the place
        // empty.
        clearPlace(path);

        SpecialFile special(path, SpecialFile::Kind(kind), pipeReleaseMs);
        QVERIFY(special.isValid());
        // A fresh spy, so that entries of the first reading cannot pass for the refusal looked for
        // below.
        log = ClassLogSpy();
        const QString read = reader.read(log);
        QCOMPARE(special.readersMet(), 0);
        QCOMPARE(read, defaults);
        QVERIFY(stillStands(path, SpecialFile::Kind(kind)));
        const QString fileName = QFileInfo(path).fileName();
        // At least one entry, not exactly one: a reader may open its file more than once, and each
        // refusal is logged.
        QVERIFY2(log.count(fileName, QStringLiteral("no regular file")) > 0, qPrintable(log.entries().join('\n')));
    }

    void writersLeaveASpecialFileAndTellTheyDidNotWrite_data() { addSpecialRows(settingsWriters().keys()); }
    void writersLeaveASpecialFileAndTellTheyDidNotWrite()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        const SettingsWriter &writer = settingsWriters()[name];
        const QString path = QDir::current().filePath(writer.file);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        SpecialFile special(path, SpecialFile::Kind(kind), pipeReleaseMs);
        QVERIFY(special.isValid());
        ClassLogSpy log;
        QVERIFY(writer.toldNotWritten(log));
        // Catches a writer that never opens the special file but replaces it, for instance by
        // renaming a finished temporary file over it.
        QVERIFY(stillStands(path, SpecialFile::Kind(kind)));
        QCOMPARE(special.readersMet(), 0);
        const QString fileName = QFileInfo(path).fileName();
        QVERIFY2(log.count(fileName, QStringLiteral("no regular file")) > 0, qPrintable(log.entries().join('\n')));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code is included after it, where the class is complete.
WEM_TEST_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
