// The external programs page over "extprocs.ini": entries chosen in the add dialog, kept
// in Windows-1251 (plain text where that cannot hold them) across hiding and showing,
// their pictures, and a double-click that starts a program or raises its window.

#include "tests/admin/adminpanelcheck.h"
#include "tests/support/modalscript.h"
#include "tests/support/shellprograms.h"
#include "tests/support/wemtest.h"

#include "admin/processes/winprocess.h"
#include "admin/visaeextprogram.h"
#include "admin/visaeextprogramadd.h"
#include "admin/visaeextprogramwdg.h"
#include "core/classregistry.h"
#include "core/cp1251.h"

#include <QMessageBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSettings>

#include <memory>

using namespace shellprograms;

namespace {

using Entry = VisAEExtProgramWdg::Entry;

// Answers the add dialog: "..." chooses the file (nothing when empty: the choice is
// cancelled), the caption is typed, then "ОK" or, when it cannot be pressed, "Отмена".
void answerAdd(ModalScript &modals, const QString &file, const QString &caption = QString())
{
    modals.answer([&modals, file, caption](QDialog *d) {
        auto *add = qobject_cast<VisAEExtProgramAdd *>(d);
        if (!add)
            return int(QDialog::Rejected);
        if (file.isEmpty())
            modals.answer(QDialog::Rejected);
        else
            modals.answerFile(file);
        for (QPushButton *b : add->findChildren<QPushButton *>())
            if (b->text() == "...")
                b->click();
        if (!caption.isNull())
            add->captionEdit()->setText(caption);
        if (!add->okButton()->isEnabled())
            return int(QDialog::Rejected);
        add->okButton()->click();
        return add->result();
    });
}

QStringList listed(VisAEExtProgramWdg *page)
{
    QStringList names;
    for (int i = 0; i < page->list()->count(); ++i)
        names << page->list()->item(i)->text();
    return names;
}

QListWidgetItem *item(VisAEExtProgramWdg *page, const QString &name)
{
    const QList<QListWidgetItem *> found = page->list()->findItems(name, Qt::MatchExactly);
    return found.value(0);
}

// A script that leaves a marker file when it runs.
QString markingScript(const QString &path, const QString &marker)
{
    return script(path, QStringLiteral("echo ran > '%1'").arg(marker));
}

// Lists the program in "extprocs.ini" as a file written by hand would (plain texts; no
// caption key for an empty caption) and answers its entry.
Entry listProgram(const QString &path, const QString &caption)
{
    Entry entry;
    VisAEExtProgramAdd::splitPath(path, entry.directory, entry.name, entry.extension);
    entry.caption = caption;
    QSettings ini(VisAEExtProgramWdg::fileName(), QSettings::IniFormat);
    ini.setValue(entry.name + "/Path", entry.directory);
    ini.setValue(entry.name + "/EXT", entry.extension);
    if (!caption.isEmpty())
        ini.setValue(entry.name + "/Capt", caption);
    return entry;
}

} // namespace

class TstVisAEExtProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerComponentClasses(); }
    void init()
    {
        QFile::remove(VisAEExtProgramWdg::fileName());
        QDir().rmdir(VisAEExtProgramWdg::fileName());
    }

    void panelIsMadeByNameAndItsPageFits() { QCOMPARE(adminPanelFault("VisAEExtProgram"), QString()); }

    void addDialogFitsWithItsCaptionsWhole()
    {
        VisAEExtProgramAdd dialog;
        QVERIFY(dialog.width() >= 300 && dialog.height() >= 140);
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Редактор внешних приложений"));
        const QStringList cut = screenfit::cutCaptions(&dialog);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    }

    void pathsSplitIntoFolderNameAndExtension_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::newRow("program.exe") << "/opt/tools/program.exe" << "/opt/tools/" << "program" << ".exe";
        QTest::newRow("two dots") << "/opt/a.b.sh" << "/opt/" << "a.b" << ".sh";
        QTest::newRow("no dot") << "/usr/bin/xterm" << "/usr/bin/" << "xterm" << "";
        QTest::newRow("dot in a folder only") << "/opt/my.tools/run" << "/opt/my.tools/" << "run" << "";
        QTest::newRow("cancelled") << "" << "" << "" << "";
    }

    void pathsSplitIntoFolderNameAndExtension()
    {
        QFETCH(QString, path);
        QFETCH(QString, directory);
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QString madeDirectory, madeName, madeExtension;
        VisAEExtProgramAdd::splitPath(path, madeDirectory, madeName, madeExtension);
        QCOMPARE(madeDirectory, directory);
        QCOMPARE(madeName, name);
        QCOMPARE(madeExtension, extension);
    }

    // An added program with Cyrillic letters in its folder, name and caption comes back
    // unchanged after the page was hidden and shown; the file holds them as Windows-1251
    // bytes. A folder that code page cannot hold is kept as plain text.
    void cyrillicPathsSurviveHidingAndShowing_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("asBytes");
        QTest::newRow("cyrillic") << "Программы/Весовая" << true;
        QTest::newRow("beyond windows-1251") << "Ωμέγα/程序" << false;
    }

    void cyrillicPathsSurviveHidingAndShowing()
    {
        QFETCH(QString, folder);
        QFETCH(bool, asBytes);
        const QString path = script(folder + "/весы.sh", "exit 0");
        VisAEExtProgramWdg page;
        page.show();
        ModalScript modals;
        answerAdd(modals, path, QStringLiteral("Весы — учёт"));
        clickButton(&page, "+");
        QCOMPARE(modals.seen().size(), 2);
        QCOMPARE(listed(&page), QStringList{"весы"});
        page.hide();
        {
            QSettings raw(VisAEExtProgramWdg::fileName(), QSettings::IniFormat);
            QCOMPARE(raw.childGroups().size(), 1);
            const QVariant stored = raw.value(raw.childGroups().at(0) + "/Path");
            QCOMPARE(stored.type() == QVariant::ByteArray, asBytes);
            if (asBytes)
                QCOMPARE(stored.toByteArray(), toCp1251(QFileInfo(path).absolutePath() + "/"));
        }
        page.show();
        const Entry entry = page.entries().value("весы");
        QCOMPARE(entry.directory, QFileInfo(path).absolutePath() + "/");
        QCOMPARE(entry.extension, QStringLiteral(".sh"));
        QCOMPARE(entry.caption, QStringLiteral("Весы — учёт"));
        QCOMPARE(listed(&page), QStringList{"весы"});
    }

    // A file written by hand: plain texts are taken as they are, a group without keys
    // reads as empty texts, a program whose file is missing stays in the file unlisted.
    void aHandWrittenFileIsReadAsItIs()
    {
        const QString tool = script("tools/отчёт.sh", "exit 0");
        {
            QSettings file(VisAEExtProgramWdg::fileName(), QSettings::IniFormat);
            file.setValue(QStringLiteral("отчёт/Path"), QFileInfo(tool).absolutePath() + "/");
            file.setValue(QStringLiteral("отчёт/EXT"), ".sh");
            file.setValue("missing/Path", "/nowhere/");
            file.setValue("missing/EXT", ".sh");
            file.setValue("empty/Other", 1);
        }
        VisAEExtProgramWdg page;
        page.show();
        QCOMPARE(page.entries().size(), 3);
        QCOMPARE(page.entries().value("отчёт").caption, QString());
        QCOMPARE(page.entries().value("empty").directory, QString());
        QCOMPARE(listed(&page), QStringList{"отчёт"});
        page.hide();
        QSettings file(VisAEExtProgramWdg::fileName(), QSettings::IniFormat);
        QStringList groups = file.childGroups();
        groups.sort();
        QCOMPARE(groups, QStringList({"empty", "missing", "отчёт"}));
    }

    // The picture beside the program: ".ico" before ".jpg", ".jpeg" and ".png".
    void theIcoPictureComesBeforeThePng()
    {
        const QString tool = script("pictures/весы.sh", "exit 0");
        const QString base = QFileInfo(tool).absolutePath() + "/весы";
        QImage red(16, 16, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QImage blue(16, 16, QImage::Format_ARGB32);
        blue.fill(Qt::blue);
        QVERIFY(blue.save(base + ".png"));
        const Entry entry = listProgram(tool, QString());
        QCOMPARE(VisAEExtProgramWdg::pictureOf(entry), base + ".png");
        QVERIFY(red.save(base + ".ico"));
        QCOMPARE(VisAEExtProgramWdg::pictureOf(entry), base + ".ico");
        VisAEExtProgramWdg page;
        page.show();
        const QImage shown = item(&page, "весы")->icon().pixmap(16, 16).toImage();
        QCOMPARE(QColor(shown.pixel(8, 8)), QColor(Qt::red));
    }

    // A double-click on an entry without a caption starts its program, alone and without
    // arguments, also when its name has no dot; one with a caption raises its open window
    // and starts nothing, or starts the program when no window has that caption.
    void aDoubleClickStartsTheEntryOrRaisesItsWindow_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("windows");
        QTest::addColumn<bool>("started");
        QTest::newRow("no caption") << "run/склад.sh" << "" << QStringList() << true;
        QTest::newRow("no caption, no dot") << "run/склад" << "" << QStringList() << true;
        QTest::newRow("caption, window open") << "run/склад.sh" << "Склад" << QStringList{"СКЛАД"} << false;
        QTest::newRow("caption, no window") << "run/склад.sh" << "Склад" << QStringList{"Другое"} << true;
    }

    void aDoubleClickStartsTheEntryOrRaisesItsWindow()
    {
        QFETCH(QString, file);
        QFETCH(QString, caption);
        QFETCH(QStringList, windows);
        QFETCH(bool, started);
        FakeWindowLayer layer;
        layer.windows = windows;
        const QString marker = QDir::current().absoluteFilePath("ran.marker");
        QFile::remove(marker);
        const Entry entry = listProgram(markingScript(file, marker), caption);
        VisAEExtProgramWdg page;
        page.show();
        QVERIFY(item(&page, entry.name));
        emit page.list()->itemDoubleClicked(item(&page, entry.name));
        if (started) {
            QVERIFY(wemtest::waitUntil([&] { return QFile::exists(marker); }, 10000));
        } else {
            QCOMPARE(layer.raised, windows);
            QTest::qWait(100);
            QVERIFY(!QFile::exists(marker));
            QCOMPARE(page.program(entry.name)->process()->state(), QProcess::NotRunning);
        }
        QCOMPARE(layer.asked, caption.isEmpty() ? QStringList() : QStringList{caption});
        // An entry without a caption runs alone, without a component of the page.
        WinProcess *program = page.program(entry.name);
        QCOMPARE(program == nullptr, caption.isEmpty());
        if (program)
            QVERIFY(wemtest::waitUntil([&] { return program->process()->state() == QProcess::NotRunning; }, 10000));
    }

    // A program started from the page goes on when the dialog closes; its component goes
    // once the program has ended.
    void aStartedProgramOutlivesThePage()
    {
        FakeWindowLayer layer;
        const QString go = QDir::current().absoluteFilePath("outlive.go");
        QFile::remove(go);
        const Entry entry = listProgram(waitingScript("long/весы.sh", go), QStringLiteral("Весы"));
        auto page = std::make_unique<VisAEExtProgramWdg>();
        page->show();
        emit page->list()->itemDoubleClicked(item(page.get(), entry.name));
        QPointer<WinProcess> program(page->program(entry.name));
        QVERIFY(wemtest::waitUntil([&] { return program->process()->state() == QProcess::Running; }, 10000));
        page.reset();
        QVERIFY(program);
        QCOMPARE(program->process()->state(), QProcess::Running);
        release(go);
        QVERIFY(wemtest::waitUntil(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return !program;
            },
            10000));
    }

    // Each captioned entry runs its own program: a second one starts while the first
    // still runs.
    void twoCaptionedProgramsRunSideBySide()
    {
        FakeWindowLayer layer;
        const QString go = QDir::current().absoluteFilePath("side.go");
        const QString marker = QDir::current().absoluteFilePath("side.marker");
        QFile::remove(go);
        QFile::remove(marker);
        const Entry first = listProgram(waitingScript("side/весы.sh", go), QStringLiteral("Весы"));
        const Entry second = listProgram(markingScript("side/склад.sh", marker), QStringLiteral("Склад"));
        VisAEExtProgramWdg page;
        page.show();
        emit page.list()->itemDoubleClicked(item(&page, first.name));
        emit page.list()->itemDoubleClicked(item(&page, second.name));
        const bool secondRan = wemtest::waitUntil([&] { return QFile::exists(marker); }, 10000);
        release(go);
        QVERIFY2(secondRan, "the second program did not start while the first ran");
    }

    // A list file that cannot be read is not replaced by what the page read of it on
    // hiding; the administrator is told why nothing was written.
    void anUnreadableFileIsKept()
    {
        const QByteArray broken = "[склад\nPath=/opt/\n";
        QVERIFY(writeFileBytes(VisAEExtProgramWdg::fileName(), broken));
        // Shown twice: the second reading finds the file as broken as the first did.
        ModalScript modals;
        modals.answer(QMessageBox::Ok).answer(QMessageBox::Ok);
        VisAEExtProgramWdg page;
        for (int round = 0; round < 2; ++round) {
            page.show();
            page.hide();
        }
        QCOMPARE(fileBytes(VisAEExtProgramWdg::fileName()), broken);
        QCOMPARE(modals.seen().size(), 2);
        QVERIFY(modals.seen().at(0).text.contains(VisAEExtProgramWdg::fileName()));
    }

    // A program that cannot start (its file is not executable) is told, whether it starts
    // alone or through the page's program component.
    void aFailedStartIsTold_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::newRow("no caption") << "";
        QTest::newRow("caption") << "Склад";
    }

    void aFailedStartIsTold()
    {
        QFETCH(QString, caption);
        FakeWindowLayer layer;
        const QString path = script("broken/склад.sh", "exit 0", false);
        const Entry entry = listProgram(path, caption);
        VisAEExtProgramWdg page;
        page.show();
        ModalScript modals;
        modals.answer(QMessageBox::Ok);
        emit page.list()->itemDoubleClicked(item(&page, entry.name));
        QVERIFY(wemtest::waitUntil([&] { return modals.seen().size() == 1; }, 10000));
        QVERIFY(modals.seen().at(0).text.contains(path));
    }

    // "ОK" waits for a chosen file: a cancelled choice adds nothing and leaves the edit
    // empty; an entry added under a name that exists replaces it.
    void aCancelledChoiceAddsNothingAndASameNameReplaces()
    {
        const QString first = script("a/склад.sh", "exit 0");
        const QString second = script("b/склад.sh", "exit 0");
        VisAEExtProgramWdg page;
        page.show();
        ModalScript modals;
        answerAdd(modals, QString());
        clickButton(&page, "+");
        QVERIFY(page.entries().isEmpty());
        QCOMPARE(page.addDialog()->fileEdit()->text(), QString());
        QVERIFY(!page.addDialog()->okButton()->isEnabled());
        answerAdd(modals, first, QString());
        clickButton(&page, "+");
        QCOMPARE(page.entries().value("склад").caption, QStringLiteral("склад"));
        answerAdd(modals, second, "Второй");
        clickButton(&page, "+");
        QCOMPARE(page.entries().size(), 1);
        QCOMPARE(page.entries().value("склад").directory, QFileInfo(second).absolutePath() + "/");
        page.hide();
        page.show();
        QCOMPARE(listed(&page), QStringList{"склад"});
    }

    void removeTakesTheCurrentEntryOutOfTheFile()
    {
        const QString a = script("rm/a.sh", "exit 0");
        const QString b = script("rm/b.sh", "exit 0");
        VisAEExtProgramWdg page;
        page.show();
        ModalScript modals;
        answerAdd(modals, a);
        clickButton(&page, "+");
        answerAdd(modals, b);
        clickButton(&page, "+");
        page.list()->setCurrentItem(item(&page, "a"));
        clickButton(&page, "-");
        QCOMPARE(listed(&page), QStringList{"b"});
        page.hide();
        QSettings file(VisAEExtProgramWdg::fileName(), QSettings::IniFormat);
        QCOMPARE(file.childGroups(), QStringList{"b"});
    }

    // A list file that cannot be written (a folder has its name) is told on hiding.
    void anUnwritableFileIsTold()
    {
        QVERIFY(QDir().mkdir(VisAEExtProgramWdg::fileName()));
        VisAEExtProgramWdg page;
        page.show();
        QVERIFY(page.entries().isEmpty());
        ModalScript modals;
        modals.answer(QMessageBox::Ok);
        page.hide();
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY(modals.seen().at(0).text.contains(VisAEExtProgramWdg::fileName()));
        QVERIFY(QDir().rmdir(VisAEExtProgramWdg::fileName()));
    }
};

WEM_TEST_MAIN(TstVisAEExtProgram)
#include "tst_visaeextprogram.moc"
