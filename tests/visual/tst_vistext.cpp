// The notepad of the scheme: loading at connection, the save twelve refreshes after the
// last change and at disconnection, the journal "labels.txt", Windows-1251 at the file
// boundary, and what it does when the file or the folder does not take the text.

#include "tests/support/classlogspy.h"
#include "tests/support/modalscript.h"
#include "tests/support/specialfile.h"
#include "tests/support/wemtest.h"

#include "core/classregistry.h"
#include "core/cp1251.h"
#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "visual/vislayoutpage.h"
#include "visual/vistext.h"
#include "visual/vistextwdg.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so the cases that care
// about the difference ask QFile::exists().
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening with WriteOnly cuts an existing file to nothing first. The data is flushed when the
// QFile goes out of scope, so the file is complete once the function has returned.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A project folder with the viewer "Notes" on the page "Page", started on a controller
// whose project settings lie in that folder. The test plays the controller's signals and
// refreshes; each refresh is one second of the virtual clock.
struct NotesScreen
{
    // Declared first and therefore destroyed last: the folder is still there while the controller
    // and the page are taken down.
    QTemporaryDir folder;
    ProcessController controller;
    VisLayoutPage page;
    VisText *notes = new VisText;

    NotesScreen()
    {
        page.setObjectName(QStringLiteral("Page"));
        notes->setObjectName(QStringLiteral("Notes"));
        notes->setTextFileName(QStringLiteral("смена.txt"));
        if (!page.addChild(notes))
            qFatal("the viewer does not fit on the page");
        // The settings files are named but not created here. What matters is their folder, under
        // which the viewer looks for its notes.
        controller.setUp(folder.filePath(QStringLiteral("project.ini")), folder.filePath(QStringLiteral("admin.ini")),
                         nullptr);
    }
    // Stops the work while the controller and the page still exist, since members are destroyed
    // after this body.
    ~NotesScreen() { notes->workStop(); }
    // "vistext" is the viewer's default folder name, which the last case checks. It is not created
    // here: some cases need it to be missing.
    QString dir() const { return folder.filePath(QStringLiteral("vistext")); }
    QString file() const { return dir() + QStringLiteral("/смена.txt"); }
    QString journal() const { return dir() + QStringLiteral("/labels.txt"); }
    void start() { notes->start(&controller); }
    // Emits the controller's signal directly, so a case decides when the connection comes and no
    // server takes part.
    void connectServers() { emit controller.afterConnect(); }
    void disconnectServers() { emit controller.beforeDisconnect(); }
    void refresh(int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            // The clock moves before the refresh, so the viewer sees the new second. After
            // refresh() the clock still shows the time of the last one, which the journal check
            // relies on.
            WemClock::advance(1000);
            notes->refreshState();
        }
    }
    VisTextWdg *editor() const { return notes->textWidget(); }
    // Replaces the whole text, as setPlainText() also does on a read-only editor. Cases use this
    // to put a change into a notepad that must not save it.
    void type(const QString &text) { editor()->setPlainText(text); }
    // For use once per screen and before start(): mkdir() fails if the folder exists. The bytes
    // are written as given, so Cyrillic text has to be converted by the caller.
    bool startWithFile(const QByteArray &bytes)
    {
        return QDir(folder.path()).mkdir(QStringLiteral("vistext")) && writeBytes(file(), bytes);
    }
};

} // namespace

class TestVisText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerComponentClasses(); }
    void init() { WemClock::useTestClock(); }

    void theSettersKeepOnlyTheLastElement_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("keptName");
        QTest::addColumn<QString>("dirName");
        QTest::addColumn<QString>("keptDir");
        QTest::newRow("plain") << "notes.txt" << "notes.txt" << "vistext" << "vistext";
        QTest::newRow("relative paths") << "sub/dir/notes.txt" << "notes.txt" << "a/b/folder" << "folder";
        // The two setters differ. The file name keeps its extension, while the folder name is cut
        // at its first dot: "folder.ext" becomes "folder" and, in the next row, "b.c.d" becomes
        // "b".
        QTest::newRow("full paths") << "/etc/passwd" << "passwd" << "/var/lib/folder.ext" << "folder";
        QTest::newRow("backslashes") << "C:\\work\\заметки.txt" << "заметки.txt" << "C:\\a\\b.c.d" << "b";
        // For the folder the last element is "..", and nothing is left before its first dot, so
        // the name becomes empty.
        QTest::newRow("climbing") << "../../x.txt" << "x.txt" << ".." << "";
    }
    void theSettersKeepOnlyTheLastElement()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, keptName);
        QFETCH(QString, dirName);
        QFETCH(QString, keptDir);
        VisText notes;
        notes.setTextFileName(fileName);
        notes.setTextFileDir(dirName);
        QCOMPARE(notes.textFileName(), keptName);
        QCOMPARE(notes.textFileDir(), keptDir);
    }

    void theFilesStayInsideTheProjectFolder()
    {
        NotesScreen screen;
        // Reduced to an empty name by the setter, so the files would lie in the project folder
        // itself; the journal path at the end of this case shows it.
        screen.notes->setTextFileDir(QStringLiteral("../.."));
        // The last element of this path is "..", which is not usable as a file name.
        screen.notes->setTextFileName(QStringLiteral("x/.."));
        screen.start();
        // ".." names no file: nothing is loaded, the notepad stays read-only.
        QVERIFY(screen.notes->textFilePath().isEmpty());
        screen.connectServers();
        // The connection normally opens the notepad for typing; without a file path it must not.
        QVERIFY(screen.editor()->isReadOnly());
        QCOMPARE(screen.notes->journalPath(), screen.folder.path() + QStringLiteral("/labels.txt"));
    }

    // A note in the journal's file would get every save appended to itself: it is not
    // opened, and the journal stays as it was.
    void aNoteNamedLikeTheJournalIsNotOpened()
    {
        NotesScreen screen;
        screen.notes->setTextFileName(QStringLiteral("labels.txt"));
        // A journal with an entry of another viewer, in the encoding of the real one, so that both
        // a display and a change of it would be noticed.
        const QByteArray journal = toCp1251(QStringLiteral("Tue Mar 3 10:00:00 2026 Page.Other : Смена 1\n\n"));
        QVERIFY(QDir(screen.folder.path()).mkdir(QStringLiteral("vistext")));
        QVERIFY(writeBytes(screen.journal(), journal));
        screen.start();
        QVERIFY(screen.notes->textFilePath().isEmpty());
        screen.connectServers();
        QVERIFY(screen.editor()->isReadOnly());
        QVERIFY(!screen.editor()->toPlainText().contains(QStringLiteral("Смена 1")));
        // Disconnection is the other moment at which a viewer saves, so the journal is compared
        // only after it.
        screen.disconnectServers();
        QCOMPARE(readBytes(screen.journal()), journal);
    }

    void isReadOnlyUntilConnectedThenShowsTheFile()
    {
        NotesScreen screen;
        // Before start() the editor is already read-only and shows a fixed text in place of a
        // note.
        QVERIFY(screen.editor()->isReadOnly());
        QCOMPARE(screen.editor()->toPlainText(), QStringLiteral("Read only"));
        QCOMPARE(screen.editor()->frameShape(), QFrame::Box);
        QCOMPARE(screen.editor()->frameShadow(), QFrame::Sunken);
        // The file has "\r\n" line ends and the editor is expected to show "\n", so the two are
        // compared in different forms below.
        QVERIFY(screen.startWithFile(toCp1251(QStringLiteral("Смена 1\r\nПринял: Иванов \"А\"\r\n"))));
        screen.start();
        // Refreshes alone load nothing; the file is read when the servers are connected.
        screen.refresh(3);
        QVERIFY(screen.editor()->isReadOnly());
        screen.connectServers();
        QVERIFY(!screen.editor()->isReadOnly());
        QVERIFY(screen.notes->isConnected());
        QCOMPARE(screen.editor()->toPlainText(), QStringLiteral("Смена 1\nПринял: Иванов \"А\"\n"));
        // Nothing changed: nothing is written, not even at disconnection.
        screen.refresh(20);
        // With no change pending, disconnection must not save either. The missing journal shows
        // that no save took place, as a successful one adds an entry.
        screen.disconnectServers();
        QVERIFY(!QFile::exists(screen.journal()));
        QCOMPARE(readBytes(screen.file()), toCp1251(QStringLiteral("Смена 1\r\nПринял: Иванов \"А\"\r\n")));
        QVERIFY(screen.editor()->isReadOnly());
        // A notepad with nothing left to save gives up the note's text for a fixed one while
        // offline.
        QCOMPARE(screen.editor()->toPlainText(), QStringLiteral("Text Example (Read Only)"));
    }

    void savesTwelveRefreshesAfterTheLastChange()
    {
        NotesScreen screen;
        screen.start();
        // A missing file gives an empty notepad; folder and file come with the first save.
        screen.connectServers();
        QCOMPARE(screen.editor()->toPlainText(), QString());
        QVERIFY(!screen.editor()->isReadOnly());
        // Typing on every refresh never saves.
        for (int i = 0; i < 30; ++i) {
            // Each pass sets a different text, so the wait starts again with each refresh and
            // thirty of them bring no save.
            screen.type(QStringLiteral("Смена %1").arg(i));
            screen.refresh();
        }
        QVERIFY(!QFile::exists(screen.file()));
        screen.type(QStringLiteral("Бункер 2 на зачистке"));
        // The count in full: one refresh notices the change, eleven more pass without a save, and
        // the next one writes the file. That makes thirteen after typing, the number other cases
        // use.
        screen.refresh(); // sees the change
        screen.refresh(11);
        QVERIFY(!QFile::exists(screen.file()));
        QVERIFY(screen.notes->isModified());
        screen.refresh();
        QVERIFY(!screen.notes->isModified());
        // The text as it is, in Windows-1251, with no line end added.
        QCOMPARE(readBytes(screen.file()), toCp1251(QStringLiteral("Бункер 2 на зачистке")));
        // The entry carries the time of the save, the object path and the text, and ends with an
        // empty line. The clock has not moved since the saving refresh, so now() gives the same
        // second.
        const QString entry = WemClock::now().toString(Qt::TextDate)
                              + QStringLiteral(" Page/Notes : Бункер 2 на зачистке\n\n");
        QCOMPARE(readBytes(screen.journal()), toCp1251(entry));
        // Saved once: the journal does not grow while nothing changes.
        screen.refresh(30);
        // Thirty refreshes are more than two full waits, enough for a repeated save to show as a
        // second entry.
        QCOMPARE(readBytes(screen.journal()), toCp1251(entry));
        QCOMPARE(readBytes(screen.file()), toCp1251(QStringLiteral("Бункер 2 на зачистке")));
    }

    void disconnectionSavesAtOnce()
    {
        NotesScreen screen;
        QVERIFY(screen.startWithFile("old"));
        screen.start();
        screen.connectServers();
        screen.type(QStringLiteral("новое"));
        // Two refreshes are far short of the thirteen a timed save takes, so the new text can only
        // have been written by the disconnection.
        screen.refresh(2);
        screen.disconnectServers();
        QCOMPARE(readBytes(screen.file()), toCp1251(QStringLiteral("новое")));
        // Only the end of the journal is compared, which leaves the time stamp out.
        QVERIFY(readBytes(screen.journal()).endsWith(toCp1251(QStringLiteral("Page/Notes : новое\n\n"))));
        QCOMPARE(screen.editor()->toPlainText(), QStringLiteral("Text Example (Read Only)"));
        QVERIFY(screen.editor()->isReadOnly());
        QVERIFY(!screen.notes->isConnected());
    }

    void aTextWindows1251CannotHoldIsNotSavedAndTheOperatorIsTold()
    {
        NotesScreen screen;
        QVERIFY(screen.startWithFile("old"));
        screen.start();
        screen.connectServers();
        ModalScript modals;
        modals.answer(1);
        // The check mark and the two Japanese signs have no code in Windows-1251, while the
        // Cyrillic word has.
        screen.type(QStringLiteral("Норма ✓ 日本"));
        // More than two full waits pass, yet the operator is expected to see a single message for
        // the same text.
        screen.refresh(30);
        QCoreApplication::processEvents();
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY(modals.seen().at(0).text.contains(QStringLiteral("Windows-1251")));
        // The old note is untouched: the text is refused before anything is written, not saved
        // with replaced signs.
        QCOMPARE(readBytes(screen.file()), QByteArray("old"));
        QVERIFY(!QFile::exists(screen.journal()));
        QVERIFY(screen.notes->isModified());
        // Once the operator takes the signs out, it is saved.
        screen.type(QStringLiteral("Норма"));
        // The corrected text is a new change, so it takes the full thirteen refreshes again.
        screen.refresh(13);
        QCOMPARE(readBytes(screen.file()), toCp1251(QStringLiteral("Норма")));
        QCoreApplication::processEvents();
        // The successful save brings no further message.
        QCOMPARE(modals.seen().size(), 1);
    }

    void aFailedSaveIsRetriedEveryTenSecondsAndJournalledOnceItWorks()
    {
        NotesScreen screen;
        screen.start();
        screen.connectServers();
        // A folder where the file should be: no file can be written there.
        QVERIFY(QDir().mkpath(screen.file()));
        // Created before typing, so it counts the errors of the save attempts from the first one
        // on.
        ClassLogSpy log;
        screen.type(QStringLiteral("заметка"));
        // The thirteenth refresh makes the first attempt, which fails on the folder and leaves the
        // text marked as modified.
        screen.refresh(13);
        QCOMPARE(log.count(QStringLiteral("error write file")), 1);
        QVERIFY(screen.notes->isModified());
        // Nine seconds after the failure there is no new attempt yet; the tenth, below, makes it.
        screen.refresh(9);
        QCOMPARE(log.count(QStringLiteral("error write file")), 1);
        screen.refresh();
        QCOMPARE(log.count(QStringLiteral("error write file")), 2);
        // The journal is written after the note, so a failed save leaves no entry for a text that
        // is not in the file.
        QVERIFY(!QFile::exists(screen.journal()));

        QVERIFY(QDir(screen.file()).removeRecursively());
        // The last failure was at the previous refresh, so ten more reach the next attempt, which
        // now finds the path free.
        screen.refresh(10);
        QCOMPARE(readBytes(screen.file()), toCp1251(QStringLiteral("заметка")));
        // Three attempts were made, but the text is in the journal once.
        QCOMPARE(readBytes(screen.journal()).count(toCp1251(QStringLiteral(" : заметка"))), 1);
        QVERIFY(!screen.notes->isModified());
    }

    void aSaveFailingAtDisconnectionKeepsTheTextForTheNextConnection()
    {
        NotesScreen screen;
        screen.start();
        screen.connectServers();
        // A folder with the note's name makes the save at disconnection fail.
        QVERIFY(QDir().mkpath(screen.file()));
        screen.type(QStringLiteral("не потерять"));
        // One refresh notices the change, but the wait is far from over, so the first attempt is
        // the one at disconnection.
        screen.refresh();
        screen.disconnectServers();
        QVERIFY(screen.editor()->isReadOnly());
        // The editor keeps the unsaved text and does not change to the fixed offline one, which
        // would have lost it.
        QCOMPARE(screen.editor()->toPlainText(), QStringLiteral("не потерять"));
        QVERIFY(screen.notes->isModified());

        // Back online: the text is not replaced by the file's, and is saved once it can.
        QVERIFY(QDir(screen.file()).removeRecursively());
        // At this point no file exists. Loading as usual would empty the notepad, as a missing
        // file does, so the pending text must take precedence.
        screen.connectServers();
        QVERIFY(!screen.editor()->isReadOnly());
        QCOMPARE(screen.editor()->toPlainText(), QStringLiteral("не потерять"));
        // The save comes without any new typing, because the text still counts as modified.
        screen.refresh(12);
        QCOMPARE(readBytes(screen.file()), toCp1251(QStringLiteral("не потерять")));
    }

    void aFileWithAZeroByteIsShownReadOnlyAndNeverCut()
    {
        // The length is given explicitly, four bytes, the zero and four more, because without it
        // the array would end at the zero.
        const QByteArray bytes("head\0tail", 9);
        NotesScreen screen;
        QVERIFY(screen.startWithFile(bytes));
        screen.start();
        screen.connectServers();
        // The editor shows the part before the zero byte. Saving that would cut the file from nine
        // bytes to four, hence the read-only state.
        QCOMPARE(screen.editor()->toPlainText(), QStringLiteral("head"));
        QVERIFY(screen.editor()->isReadOnly());
        screen.refresh(20);
        screen.disconnectServers();
        QCOMPARE(readBytes(screen.file()), bytes);
        QVERIFY(!QFile::exists(screen.journal()));
    }

    // A note that is no regular file, or larger than the limit, is not read: a pipe would
    // hold the station for ever, an endless device or a huge file would abort it for want
    // of memory. The notepad stays read-only and empty, the log says why, and the file is
    // left as it is.
    void aFileThatIsNotReadStaysReadOnly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("pipe") << "pipe" << "no regular file";
        QTest::newRow("endless device") << "zero" << "no regular file";
        QTest::newRow("folder") << "folder" << "no regular file";
        QTest::newRow("a byte over the limit") << "large"
                                               << QStringLiteral("larger than %1 bytes").arg(VisText::MaxFileBytes);
    }
    void aFileThatIsNotReadStaysReadOnly()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        NotesScreen screen;
        QVERIFY(QDir(screen.folder.path()).mkdir(QStringLiteral("vistext")));
        // Used by the three special kinds only. It is declared after the screen and so goes first,
        // while the temporary folder still exists.
        std::unique_ptr<SpecialFile> special;
        QByteArray large;
        if (kind == "large") {
            // Builds lines of 64 bytes, 63 letters and a line end, repeats them as often as they
            // fit into the limit and adds one byte. This is exactly one too many as long as the
            // limit is a multiple of 64.
            QByteArray line(63, 'a');
            line += '\n';
            large = line.repeated(int(VisText::MaxFileBytes / line.size()));
            large += 'a';
            QVERIFY(writeBytes(screen.file(), large));
        } else {
            special = std::make_unique<SpecialFile>(screen.file(), kind == "pipe"   ? SpecialFile::Pipe
                                                                   : kind == "zero" ? SpecialFile::ZeroDevice
                                                                                    : SpecialFile::Folder);
            QVERIFY(special->isValid());
        }
        ClassLogSpy log;
        screen.start();
        screen.connectServers();
        QVERIFY(screen.editor()->isReadOnly());
        QCOMPARE(screen.editor()->toPlainText(), QString());
        // The entry must name the file and the reason, and appear once for the connection.
        QCOMPARE(log.count(QStringLiteral("error read file %1: %2").arg(screen.file(), why)), 1);
        // The change is made past the read-only state, so the refreshes and the disconnection have
        // something they could wrongly save.
        screen.type(QStringLiteral("заметка"));
        screen.refresh(20);
        screen.disconnectServers();
        // Only the large file is read back: reading the pipe could block the test, and the endless
        // device would have no end.
        if (kind == "large")
            QVERIFY(readBytes(screen.file()) == large);
        QVERIFY(!QFile::exists(screen.journal()));
    }

    // A journal that is a pipe would hold every save until somebody read it: the note is
    // saved, the journal is not written, and the log says why.
    void aJournalThatIsAPipeIsNotWritten()
    {
        NotesScreen screen;
        QVERIFY(screen.startWithFile("old"));
        // Takes the journal's place before the start. It needs the "vistext" folder, which
        // startWithFile() has just made.
        SpecialFile pipe(screen.journal(), SpecialFile::Pipe);
        QVERIFY(pipe.isValid());
        ClassLogSpy log;
        screen.start();
        screen.connectServers();
        screen.type(QStringLiteral("новое"));
        screen.refresh(13);
        QCOMPARE(readBytes(screen.file()), toCp1251(QStringLiteral("новое")));
        // The note counts as saved although its journal entry could not be written, so it is not
        // tried again for the journal's sake.
        QVERIFY(!screen.notes->isModified());
        QCOMPARE(log.count(QStringLiteral("error write file %1: no regular file").arg(screen.journal())), 1);
    }

    void withoutAControllerNothingIsLoadedOrSaved()
    {
        QTemporaryDir folder;
        VisText notes;
        // Without a controller there is no project folder to resolve the names against, so the
        // path stays empty.
        notes.start(nullptr);
        QVERIFY(notes.textFilePath().isEmpty());
        // Called directly, because there is no controller whose signals could lead here; the same
        // goes for dieAfterDisconnect() below.
        notes.birthAfterConnect();
        QVERIFY(notes.textWidget()->isReadOnly());
        notes.textWidget()->setPlainText(QStringLiteral("x"));
        // Fifteen refreshes are more than the thirteen after which a change is normally saved.
        for (int i = 0; i < 15; ++i)
            notes.refreshState();
        notes.dieAfterDisconnect();
        QVERIFY(notes.textFilePath().isEmpty());
        notes.workStop();
    }

    void twoViewersOfOneFileBothJournal()
    {
        NotesScreen screen;
        auto *second = new VisText;
        second->setObjectName(QStringLiteral("Notes2"));
        second->setTextFileName(QStringLiteral("смена.txt"));
        QVERIFY(screen.page.addChild(second));
        screen.start();
        second->start(&screen.controller);
        screen.connectServers();
        screen.type(QStringLiteral("первый"));
        second->textWidget()->setPlainText(QStringLiteral("второй"));
        // Both viewers notice their change in the first pass and save in the thirteenth.
        // screen.refresh() moves the clock and serves the first viewer, then the second is
        // refreshed at the same time, so its text is written last.
        for (int i = 0; i < 13; ++i) {
            screen.refresh();
            second->refreshState();
        }
        // The later save replaces the whole file, while the journal keeps both texts, as entries
        // are appended.
        QCOMPARE(readBytes(screen.file()), toCp1251(QStringLiteral("второй")));
        const QByteArray journal = readBytes(screen.journal());
        QVERIFY(journal.contains(toCp1251(QStringLiteral("Page/Notes : первый"))));
        QVERIFY(journal.contains(toCp1251(QStringLiteral("Page/Notes2 : второй"))));
        // The destructor of NotesScreen stops its own viewer only, so the second one is stopped
        // here, before the controller goes.
        second->workStop();
    }

    void stopOfWorkEndsTheSaving()
    {
        NotesScreen screen;
        screen.start();
        screen.connectServers();
        screen.type(QStringLiteral("после остановки"));
        // The change is noticed, so a save is pending when the work stops.
        screen.refresh();
        // Stopping does not save at once, unlike disconnection: the pending change stays in the
        // editor and no file appears.
        screen.notes->workStop();
        screen.refresh(20);
        QVERIFY(!QFile::exists(screen.file()));
        // The controller's signals no longer reach it.
        screen.disconnectServers();
        // A disconnection that still reached the viewer would have saved the text and put the
        // fixed offline one in its place.
        QCOMPARE(screen.editor()->toPlainText(), QStringLiteral("после остановки"));
    }

    void copiesGeometryAndFrameNotTheFile()
    {
        std::unique_ptr<Component> made(createComponent("VisText"));
        auto *notes = qobject_cast<VisText *>(made.get());
        QVERIFY(notes);
        // The defaults of a viewer made by class name; the helper paths of NotesScreen depend on
        // this folder name.
        QCOMPARE(notes->textFileName(), QStringLiteral("unknow.txt"));
        QCOMPARE(notes->textFileDir(), QStringLiteral("vistext"));
        notes->setPos(QPoint(5, 6));
        notes->setSize(QSize(300, 200));
        notes->setShadow(QFrame::Raised);
        notes->setShape(QFrame::Panel);
        notes->setTextFileName(QStringLiteral("a.txt"));
        VisText copy;
        notes->copyContentTo(&copy);
        QCOMPARE(copy.pos(), QPoint(5, 6));
        QCOMPARE(copy.size(), QSize(300, 200));
        QCOMPARE(copy.shadow(), QFrame::Raised);
        QCOMPARE(copy.shape(), QFrame::Panel);
        // The copy keeps the default file name and not "a.txt", so a copied viewer does not start
        // writing into the note of the first one.
        QCOMPARE(copy.textFileName(), QStringLiteral("unknow.txt"));
        VisLayoutPage page;
        Component other;
        QVERIFY(notes->canBeChildOf(&page, 1));
        QVERIFY(!notes->canBeChildOf(&other, 1));
    }
};

QTEST_MAIN(TestVisText)
#include "tst_vistext.moc"
