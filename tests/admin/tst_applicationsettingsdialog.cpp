// The program's options "Параметры": the four keys of group "MainWindow" read and
// written, the folders the program's at once, "Отмена" changing nothing.

#include "tests/support/modalscript.h"
#include "tests/support/screenfit.h"
#include "tests/support/wemtest.h"

#include "admin/applicationsettingsdialog.h"
#include "app/mainwindow.h"
#include "app/wemimagebox.h"
#include "editor/objectinspectoroptionswdg.h"
#include "editor/visualeditoroptionswdg.h"

#include <QMessageBox>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTreeWidget>

#include <memory>

namespace {

// A snapshot of three variables the whole program shares: current() copies them and apply()
// assigns them, so a test compares them in one step. A folder left out of operator== could change
// unnoticed in the cancel test.
struct Folders
{
    // The braces in the tests fill these in this order, and all are strings, so another order
    // would still compile while swapping the folders.
    QString images, help, templates;
    static Folders current() { return {imagesPath, helpPath, templatesPath}; }
    void apply() const
    {
        imagesPath = images;
        helpPath = help;
        templatesPath = templates;
    }
    bool operator==(const Folders &o) const { return images == o.images && help == o.help && templates == o.templates; }
};

// "wem.ini" of a station with the given keys in "MainWindow".
std::unique_ptr<QSettings> station(const QVariantMap &keys)
{
    const QString path = QDir(wemtest::workDir()).filePath("wem.ini");
    // Keys left by an earlier test would be read along with the given ones; the "no key" row and
    // the checks for unwritten keys need a file that starts without them.
    QFile::remove(path);
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    settings->beginGroup("MainWindow");
    for (auto it = keys.begin(); it != keys.end(); ++it)
        settings->setValue(it.key(), it.value());
    settings->endGroup();
    settings->sync();
    return settings;
}

// Gives an invalid QVariant for a key the file does not hold, which tells a key never written from
// one written empty. It looks inside "MainWindow" alone, so the editor pages' keys need their own
// QSettings.
QVariant reread(const QString &key)
{
    QSettings file(QDir(wemtest::workDir()).filePath("wem.ini"), QSettings::IniFormat);
    return file.value("MainWindow/" + key);
}

// Presses the first button, at any depth below the dialog, whose caption equals the text exactly.
// QFAIL returns from this helper alone: the test is marked failed but goes on with its next line.
void click(QWidget *dialog, const QString &text)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text() == text) {
            b->click();
            return;
        }
    QFAIL(qPrintable("no button " + text));
}

// The state each test starts from. The three values differ from one another, so a mix-up between
// the folders shows in a comparison.
const Folders stationFolders{"../Images/", "../wem-help/", "../wem-tmpl/"};

} // namespace

// The dialog gets a bare pointer to the settings, so tests declare the settings before the dialog
// and they are destroyed after it. New tests have to keep that order.
class TstApplicationSettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before each test function and each data row, so folders set by "OK" or by
    // apply() do not reach the next one.
    void init() { stationFolders.apply(); }

    void fitsTheSmallestScreenWithCaptionsWhole()
    {
        auto settings = station({});
        ApplicationSettingsDialog dialog;
        dialog.setSettings(settings.get());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Параметры"));
        QVERIFY(screenfit::fits(&dialog));
        QCOMPARE(screenfit::cutCaptions(&dialog), QStringList());
    }

    // The check box from "Autorun", the edits from the program's folders; the first page
    // is "Среда".
    void theEnvironmentPageShowsTheSettingsAndTheFolders_data()
    {
        QTest::addColumn<QVariantMap>("keys");
        QTest::addColumn<bool>("autorun");
        QTest::newRow("autorun on") << QVariantMap{{"Autorun", 1}} << true;
        QTest::newRow("autorun off") << QVariantMap{{"Autorun", 0}} << false;
        // A missing key has to read as off, the same as a stored 0.
        QTest::newRow("no key") << QVariantMap{} << false;
    }

    void theEnvironmentPageShowsTheSettingsAndTheFolders()
    {
        QFETCH(QVariantMap, keys);
        QFETCH(bool, autorun);
        auto settings = station(keys);
        // Set before the dialog is built and different from what init() set, so the edits match
        // only if they show the present values of the variables.
        Folders{"/pictures/", "/help/", "/templates/"}.apply();
        ApplicationSettingsDialog dialog;
        dialog.setSettings(settings.get());
        QCOMPARE(dialog.pageTree()->topLevelItemCount(), dialog.pages()->count());
        QCOMPARE(dialog.pageTree()->topLevelItem(0)->text(0), QStringLiteral("Среда"));
        QCOMPARE(dialog.pages()->currentIndex(), 0);
        QCOMPARE(dialog.autorun(), autorun);
        QCOMPARE(dialog.imagesEdit()->text(), QStringLiteral("/pictures/"));
        QCOMPARE(dialog.helpEdit()->text(), QStringLiteral("/help/"));
        QCOMPARE(dialog.templatesEdit()->text(), QStringLiteral("/templates/"));
    }

    // "OK" writes the four keys and makes the folders the program's at once, an empty
    // one too.
    void okWritesTheKeysAndSetsTheFoldersAtOnce()
    {
        // "Other" is no option of this dialog: saving has to leave it in the group, not clear the
        // group and write it anew.
        auto settings = station({{"Autorun", 0}, {"Other", "kept"}});
        ApplicationSettingsDialog dialog;
        dialog.setSettings(settings.get());
        dialog.setAutorun(true);
        dialog.imagesEdit()->setText("/srv/Картинки/");
        dialog.helpEdit()->setText("");
        dialog.templatesEdit()->setText("../шаблоны/");
        click(&dialog, "OK");
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The inner parentheses keep the commas of the braces from splitting the macro's
        // arguments.
        QCOMPARE(Folders::current(), (Folders{"/srv/Картинки/", "", "../шаблоны/"}));
        QCOMPARE(reread("Autorun").toInt(), 1);
        QCOMPARE(reread("ImagesPath").toString(), QStringLiteral("/srv/Картинки/"));
        QCOMPARE(reread("HelpPath").toString(), QString());
        // toString() gives an empty string for a missing key too, so the line above alone would
        // not show that the key was written.
        QVERIFY(reread("HelpPath").isValid());
        QCOMPARE(reread("TemplatesPath").toString(), QStringLiteral("../шаблоны/"));
        QCOMPARE(reread("Other").toString(), QStringLiteral("kept"));
    }

    void okWithoutChangesRewritesTheCurrentValues()
    {
        // The file starts without the folder keys, so finding them afterwards shows that "OK"
        // writes the present values and not just edited ones.
        auto settings = station({{"Autorun", 1}});
        ApplicationSettingsDialog dialog;
        dialog.setSettings(settings.get());
        click(&dialog, "OK");
        QCOMPARE(reread("Autorun").toInt(), 1);
        QCOMPARE(reread("ImagesPath").toString(), stationFolders.images);
        QCOMPARE(reread("HelpPath").toString(), stationFolders.help);
        QCOMPARE(reread("TemplatesPath").toString(), stationFolders.templates);
        QCOMPARE(Folders::current(), stationFolders);
    }

    // The project editor's pages follow "Среда", read from the same settings; "OK" writes
    // them with the rest, "Отмена" leaves them.
    void theEditorPagesReadAndWriteTheSameSettings_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("stepX");
        QTest::addColumn<QString>("fontSize");
        QTest::newRow("OK") << "OK" << 8 << "14";
        // Both rows start from 6 and 9 in the file and enter 8 and 14 in the pages. "OK" has to
        // leave 8 and 14 there, "Отмена" the old 6 and 9.
        QTest::newRow("Отмена") << "Отмена" << 6 << "9";
    }
    void theEditorPagesReadAndWriteTheSameSettings()
    {
        QFETCH(QString, button);
        QFETCH(int, stepX);
        QFETCH(QString, fontSize);
        auto settings = station({});
        // station() has closed its group, so these paths count from the root of the file and do
        // not land under "MainWindow".
        settings->setValue("VisualEditor/GridStepX", 6);
        settings->setValue("ObjectInspector/TreeFontSize", 9);
        settings->sync();
        ApplicationSettingsDialog dialog;
        dialog.setSettings(settings.get());
        dialog.show();
        QCOMPARE(dialog.pageTree()->topLevelItemCount(), 3);
        QCOMPARE(dialog.pageTree()->topLevelItem(1)->text(0), QStringLiteral("Визуальный редактор"));
        QCOMPARE(dialog.pageTree()->topLevelItem(2)->text(0), QStringLiteral("Инспектор объекта"));
        // QCOMPARE wants one type on both sides, hence the cast. The stack has to keep the order
        // of the tree, as item 2 is expected to show page 2.
        QCOMPARE(dialog.pages()->widget(1), static_cast<QWidget *>(dialog.visualEditorPage()));
        QCOMPARE(dialog.pages()->widget(2), static_cast<QWidget *>(dialog.objectInspectorPage()));
        dialog.pageTree()->setCurrentItem(dialog.pageTree()->topLevelItem(2));
        QCOMPARE(dialog.pages()->currentIndex(), 2);
        QCOMPARE(dialog.visualEditorPage()->stepX()->value(), 6);
        QCOMPARE(dialog.objectInspectorPage()->sizeBox(1)->currentText(), QStringLiteral("9"));
        dialog.visualEditorPage()->stepX()->setValue(8);
        dialog.objectInspectorPage()->sizeBox(1)->setCurrentText("14");
        click(&dialog, button);
        QSettings file(QDir(wemtest::workDir()).filePath("wem.ini"), QSettings::IniFormat);
        QCOMPARE(file.value("VisualEditor/GridStepX").toInt(), stepX);
        QCOMPARE(file.value("ObjectInspector/TreeFontSize").toString(), fontSize);
    }

    void cancelChangesNothing()
    {
        auto settings = station({{"Autorun", 0}});
        ApplicationSettingsDialog dialog;
        dialog.setSettings(settings.get());
        // A dialog never shown is hidden anyway; showing it lets the check below prove that
        // "Отмена" closed it. Rejected is 0, also the result of a new QDialog, so result() alone
        // would prove little.
        dialog.show();
        dialog.setAutorun(true);
        dialog.imagesEdit()->setText("/elsewhere/");
        click(&dialog, "Отмена");
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(Folders::current(), stationFolders);
        QCOMPARE(reread("Autorun").toInt(), 0);
        QVERIFY(!reread("ImagesPath").isValid());
    }

    // Without settings the dialog has no pages, and "OK" neither writes nor closes.
    void withoutSettingsThereIsNothingToSave()
    {
        ApplicationSettingsDialog dialog;
        dialog.setSettings(nullptr);
        QCOMPARE(dialog.pageTree()->topLevelItemCount(), 0);
        dialog.show();
        click(&dialog, "OK");
        QVERIFY(dialog.isVisible());
        QCOMPARE(Folders::current(), stationFolders);
    }

    // A settings file that cannot be written is told; the folders are taken all the same.
    void anUnwritableFileIsTold()
    {
        const QString path = QDir(wemtest::workDir()).filePath("locked.ini");
        // A directory under the file's name makes writing fail whatever rights the user has, while
        // a read-only file would not stop an administrator. mkpath() also succeeds if the
        // directory is already there.
        QVERIFY(QDir().mkpath(path));
        QSettings settings(path, QSettings::IniFormat);
        ApplicationSettingsDialog dialog;
        dialog.setSettings(&settings);
        dialog.imagesEdit()->setText("/new/");
        ModalScript modals;
        // Prepared before the click, because a modal message box holds click() until it is closed.
        modals.answer(QMessageBox::Ok);
        click(&dialog, "OK");
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY(modals.seen().at(0).text.contains("locked.ini"));
        QCOMPARE(imagesPath, QStringLiteral("/new/"));
        QDir(path).removeRecursively();
    }
};

WEM_TEST_MAIN(TstApplicationSettingsDialog)
#include "tst_applicationsettingsdialog.moc"
