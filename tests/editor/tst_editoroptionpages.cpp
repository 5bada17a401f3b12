/*
 * Checks the option pages for the grid and for the fonts against real INI files. A case typically
 * starts from an empty file made by freshSettings(), stores what it wants the page to find, hands
 * the file over with setSettings(), looks at the controls and then reads back what save() wrote.
 * The order matters: keys are stored before setSettings(), because that is where the page takes
 * its values. Two cases need no file: one passes null settings, the other measures the layout.
 */
#include "editor/objectinspectoroptionswdg.h"
#include "editor/visualeditoroptionswdg.h"
#include "tests/support/screenfit.h"
#include "tests/support/wemtest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSettings>
#include <QSpinBox>
#include <QtTest>

namespace {

// The caller owns the result, while a page gets the bare pointer. The cases therefore declare the
// settings before the page, so that the page is destroyed first.
std::unique_ptr<QSettings> freshSettings(const QString &name)
{
    const QString path = QDir(wemtest::workDir()).filePath(name);
    // Names are reused, as by the four rows on badgrid.ini, so keys of an earlier row or run must
    // go first. A file that does not exist yet just makes this return false.
    QFile::remove(path);
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

} // namespace

class TstEditorOptionPages : public QObject
{
    Q_OBJECT
private slots:
    void settingsFilesLieInAFolderOfTheProgramsOwn();
    void gridPageShowsAndSavesTheGrid();
    // Qt Test calls this slot by its _data name to build the table, then runs the slot of the same
    // name once for each row.
    void gridPageTakesNoStepBelowOne_data();
    void gridPageTakesNoStepBelowOne();
    void fontPageShowsAndSavesTheFonts();
    void fontPageKeepsItsItemForAnUnknownValue();
    void pagesWithoutSettingsSaveNothing();
    void pagesFitWithTheirCaptionsWhole();
};

// The settings files lie in a temporary folder of this program's own, not in the run
// folder CTest starts it in, where the visual editor's tests, run beside it, write and
// remove their grid.ini too.
void TstEditorOptionPages::settingsFilesLieInAFolderOfTheProgramsOwn()
{
    const QString folder = wemtest::workDir();
    QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
    // Compared as QDir, so that two spellings of one folder still count as equal.
    QVERIFY2(QDir(folder) != QDir::current(), qPrintable(folder));
    QVERIFY2(folder.startsWith(QDir::tempPath() + QStringLiteral("/wem-test-")), qPrintable(folder));
}

void TstEditorOptionPages::gridPageShowsAndSavesTheGrid()
{
    auto settings = freshSettings(QStringLiteral("grid.ini"));
    VisualEditorOptionsWdg page;
    page.setSettings(settings.get());
    QCOMPARE(page.stepX()->value(), 4);
    QCOMPARE(page.stepY()->value(), 4);
    QVERIFY(page.snapping()->isChecked());
    QCOMPARE(page.snapping()->text(), QStringLiteral("Прилипать"));
    // Nothing was edited, so this shows that save() writes the values shown for missing keys too.
    page.save();
    settings->sync();
    QCOMPARE(settings->value(QStringLiteral("VisualEditor/GridStepX")).toInt(), 4);
    QCOMPARE(settings->value(QStringLiteral("VisualEditor/GridStepY")).toInt(), 4);
    QCOMPARE(settings->value(QStringLiteral("VisualEditor/GridEnabled")).toBool(), true);

    page.stepX()->setValue(8);
    page.snapping()->setChecked(false);
    page.save();
    // A second page has to get its values from the settings. The first would show 8 even if
    // nothing had been saved.
    VisualEditorOptionsWdg again;
    again.setSettings(settings.get());
    QCOMPARE(again.stepX()->value(), 8);
    QCOMPARE(again.stepY()->value(), 4);
    QVERIFY(!again.snapping()->isChecked());
}

void TstEditorOptionPages::gridPageTakesNoStepBelowOne_data()
{
    // A QVariant column lets one table hold both numbers and text.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("shown");
    QTest::newRow("0") << QVariant(0) << 1;
    QTest::newRow("-4") << QVariant(-4) << 1;
    // The range is closed at the top as well: 100 is brought down to 99.
    QTest::newRow("100") << QVariant(100) << 99;
    // Text that is no number ends at the lower limit 1, not at the 4 shown for a missing key.
    QTest::newRow("text") << QVariant(QStringLiteral("abc")) << 1;
}

void TstEditorOptionPages::gridPageTakesNoStepBelowOne()
{
    QFETCH(QVariant, stored);
    QFETCH(int, shown);
    auto settings = freshSettings(QStringLiteral("badgrid.ini"));
    settings->setValue(QStringLiteral("VisualEditor/GridStepX"), stored);
    VisualEditorOptionsWdg page;
    page.setSettings(settings.get());
    QCOMPARE(page.stepX()->value(), shown);
    // The control itself refuses 0 and goes to 1, so save() writes 1 whatever the row had stored.
    page.stepX()->setValue(0);
    QCOMPARE(page.stepX()->value(), 1);
    page.save();
    QCOMPARE(settings->value(QStringLiteral("VisualEditor/GridStepX")).toInt(), 1);
}

void TstEditorOptionPages::fontPageShowsAndSavesTheFonts()
{
    auto settings = freshSettings(QStringLiteral("fonts.ini"));
    ObjectInspectorOptionsWdg page;
    // The last family in the list, since an unknown name leaves the box at item 0 and would look
    // like a match if the first were used.
    const QString family = page.familyBox(0)->itemText(page.familyBox(0)->count() - 1);
    settings->setValue(QStringLiteral("ProjectInspector/TreeFontName"), family);
    settings->setValue(QStringLiteral("ProjectInspector/TreeFontSize"), 12);
    // A size stored as text is found just like the number 12 above.
    settings->setValue(QStringLiteral("ObjectInspector/TextEditorFontSize"), QStringLiteral("16"));
    page.setSettings(settings.get());
    QCOMPARE(page.familyBox(0)->currentText(), family);
    QCOMPARE(page.sizeBox(0)->currentText(), QStringLiteral("12"));
    // Index 1 stands for the object inspector's tree. Its size has no key yet, so 10 is selected.
    QCOMPARE(page.sizeBox(1)->currentText(), QStringLiteral("10"));
    QCOMPARE(page.sizeBox(2)->currentText(), QStringLiteral("16"));
    QCOMPARE(page.sizeBox(0)->count(), 11);
    QCOMPARE(page.sizeBox(0)->width(), 50);

    page.sizeBox(1)->setCurrentText(QStringLiteral("8"));
    page.save();
    QCOMPARE(settings->value(QStringLiteral("ProjectInspector/TreeFontName")).toString(), family);
    QCOMPARE(settings->value(QStringLiteral("ProjectInspector/TreeFontSize")).toString(), QStringLiteral("12"));
    QCOMPARE(settings->value(QStringLiteral("ObjectInspector/TreeFontSize")).toString(), QStringLiteral("8"));
    QCOMPARE(settings->value(QStringLiteral("ObjectInspector/TextEditorFontSize")).toString(), QStringLiteral("16"));
    // This name was never stored, so the key can only come from save().
    QVERIFY(settings->contains(QStringLiteral("ObjectInspector/TextEditorFontName")));
}

void TstEditorOptionPages::fontPageKeepsItsItemForAnUnknownValue()
{
    auto settings = freshSettings(QStringLiteral("badfonts.ini"));
    settings->setValue(QStringLiteral("ObjectInspector/TreeFontSize"), 13);
    settings->setValue(QStringLiteral("ObjectInspector/TreeFontName"), QStringLiteral("No Such Font Family"));
    ObjectInspectorOptionsWdg page;
    page.setSettings(settings.get());
    // A size missing from the list leaves the first item, 6, and not the 10 selected when the key
    // is absent.
    QCOMPARE(page.sizeBox(1)->currentText(), QStringLiteral("6"));
    QCOMPARE(page.familyBox(1)->currentIndex(), 0);
    page.save();
    // Saving replaces the unknown value: 13 becomes 6 even though the user touched nothing.
    QCOMPARE(settings->value(QStringLiteral("ObjectInspector/TreeFontSize")).toString(), QStringLiteral("6"));
    QCOMPARE(settings->value(QStringLiteral("ObjectInspector/TreeFontName")).toString(), page.familyBox(1)->itemText(0));
}

void TstEditorOptionPages::pagesWithoutSettingsSaveNothing()
{
    VisualEditorOptionsWdg grid;
    grid.setSettings(nullptr);
    grid.save();
    ObjectInspectorOptionsWdg fonts;
    fonts.setSettings(nullptr);
    fonts.save();
    // Without settings not even the defaults are applied: an empty file would have checked this
    // box.
    QVERIFY(!grid.snapping()->isChecked());
    QCOMPARE(fonts.sizeBox(0)->currentIndex(), 0);
}

void TstEditorOptionPages::pagesFitWithTheirCaptionsWhole()
{
    VisualEditorOptionsWdg grid;
    ObjectInspectorOptionsWdg fonts;
    // The casts give the braced list one element type, which the loop needs to deduce it.
    for (QWidget *page : {static_cast<QWidget *>(&grid), static_cast<QWidget *>(&fonts)}) {
        QVERIFY(screenfit::fits(page));
        QVERIFY2(screenfit::cutCaptions(page).isEmpty(), qPrintable(screenfit::cutCaptions(page).join('\n')));
    }
}

QTEST_MAIN(TstEditorOptionPages)
#include "tst_editoroptionpages.moc"
