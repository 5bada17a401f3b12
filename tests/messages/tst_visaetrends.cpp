// The trend-set settings page: the table of the trend-set file, its colour pickers,
// adding, removing and saving sets.

#include "tests/support/modalscript.h"
#include "tests/support/wemtest.h"

#include "admin/visadminsettingseditor.h"
#include "core/processcontroller.h"
#include "messages/colorlisteditor.h"
#include "messages/graphwdg.h"
#include "messages/visaetrends.h"
#include "messages/visaetrendswidget.h"
#include "messages/visgraphcontroller.h"

#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>

#include <memory>

namespace {

// A cell without an item reads as an empty string, so a wrong table fails the comparison with
// readable text instead of dereferencing null.
QString cell(QTableWidget *table, int row, int column)
{
    QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

// Column 1 holds a widget and not an item, so cell() cannot read it. The cast gives null when the
// row has no picker; the tests dereference the result at once and so need an existing row.
ColorListEditor *picker(QTableWidget *table, int row)
{
    return qobject_cast<ColorListEditor *>(table->cellWidget(row, 1));
}

// QSettings merges new keys into a file that already exists, so whatever an earlier run left under
// this name must go first.
QString freshFile(const QString &name)
{
    const QString path = wemtest::workDir() + "/" + name;
    QFile::remove(path);
    return path;
}

// A fresh trend-set file of `count` sets named set0, set1, …, opened in a page.
void loadNamedSets(VisAETrendsWidget &page, const QString &name, int count)
{
    const QString path = freshFile(name);
    {
        // The inner scope ends the life of this QSettings, whose destructor writes the keys to the
        // disk before the page opens the path.
        QSettings file(path, QSettings::IniFormat);
        for (int i = 0; i < count; ++i)
            file.setValue(QString("plot%1/name").arg(i), QString("set%1").arg(i));
    }
    page.setFilePath(path);
    page.refreshView();
}

// Every key of the file and its value, as text, read from the disk.
QMap<QString, QString> fileValues(const QString &path)
{
    // QMap sorts by key, so two snapshots compare equal whatever order the groups have in the
    // file.
    QMap<QString, QString> values;
    const QSettings file(path, QSettings::IniFormat);
    for (const QString &key : file.allKeys())
        values.insert(key, file.value(key).toString());
    return values;
}

// The values as "key=value" lines, which a failed comparison shows.
QStringList lines(const QMap<QString, QString> &values)
{
    // The map is walked in key order, so equal files give equal lists and the first differing
    // element points at the key that changed.
    QStringList all;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        all << it.key() + "=" + it.value();
    return all;
}

// Three sets in the project folder's "trends.ini", each with the keys the page shows, the
// window's refresh time and a key of no reader here; and a key outside the sets.
QString writeFullSets(const QString &folder)
{
    const QString path = folder + "/trends.ini";
    QFile::remove(path);
    QSettings file(path, QSettings::IniFormat);
    // Each inner list is the group, then name, color, tags, legend, refreshTime and owner. The
    // groups are read in text order, boiler, plot10, plot2, which gives rows 0, 1 and 2. The
    // awkward values are deliberate: a group without a number, an empty legend and a colour text
    // that the picker cannot show.
    const QList<QStringList> sets{{"boiler", "Котёл", "#00008b", "K.T1;K.T2/10", "T1;T2", "5", "смена А"},
                                  {"plot10", "Сушилка", "Qt::blue", "D.T1", "T", "30", "x"},
                                  {"plot2", "Силос", "#000000", "S.T1", "", "2", "y"}};
    for (const QStringList &set : sets) {
        file.beginGroup(set.at(0));
        file.setValue("name", set.at(1));
        file.setValue("color", set.at(2));
        file.setValue("tags", set.at(3));
        file.setValue("legend", set.at(4));
        file.setValue("refreshTime", set.at(5).toInt());
        file.setValue("owner", set.at(6));
        file.endGroup();
    }
    // Written after the last endGroup(), so it belongs to no set; a save that rebuilt the file
    // from the table alone would lose it.
    file.setValue("version", 2);
    file.sync();
    return path;
}

} // namespace

// The class has no fields: each test builds its own page, and the tests that write use a file name
// or a temporary folder of their own, so they can run in any order.
class TestVisAETrends : public QObject
{
    Q_OBJECT
private slots:
    void addedRowsAreSavedAsPlotGroups()
    {
        VisAETrendsWidget page;
        page.setFilePath(freshFile("trends.ini"));
        // The file does not exist yet; that counts as an empty table and not as an error.
        page.refreshView();
        QCOMPARE(page.table()->rowCount(), 0);
        page.addItem();
        page.addItem();
        // Default names count from 1 while groups count from 0, so row 1 is "id2" here and is
        // saved as plot1 below.
        QCOMPARE(cell(page.table(), 1, 0), QString("id2"));
        QCOMPARE(cell(page.table(), 1, 2), QString("tag"));
        QCOMPARE(cell(page.table(), 1, 3), QString("legend"));
        QCOMPARE(picker(page.table(), 1)->color(), QColor("black"));
        // The edit goes straight into the table item, and saveConf() picks it up from there. The
        // text has ";" and "/", which mean something in an INI file or a key, so it also checks
        // that such tags come back unbroken.
        page.table()->item(0, 2)->setText("Силос.T1;Силос.T2/10");
        page.saveConf();
        QSettings file(page.filePath(), QSettings::IniFormat);
        QCOMPARE(file.childGroups(), (QStringList{"plot0", "plot1"}));
        QCOMPARE(file.value("plot0/color").toString(), QString("#000000"));
        QCOMPARE(file.value("plot0/tags").toString(), QString("Силос.T1;Силос.T2/10"));
        QCOMPARE(file.value("plot1/name").toString(), QString("id2"));
        // Read back at once.
        QCOMPARE(page.table()->rowCount(), 2);
        QCOMPARE(cell(page.table(), 0, 2), QString("Силос.T1;Силос.T2/10"));
        QCOMPARE(page.table()->horizontalHeaderItem(2)->text(), QString("теги через \";\""));
    }

    void twelveSetsReloadInTheReadersOrder()
    {
        VisAETrendsWidget page;
        loadNamedSets(page, "twelve.ini", 12);
        QStringList names;
        for (int row = 0; row < page.table()->rowCount(); ++row)
            names << cell(page.table(), row, 0);
        // Group names sort as text: "plot10" and "plot11" come before "plot2" because '1' is less
        // than '2'. Row numbers therefore stop matching group numbers from row 2 on.
        QCOMPARE(names.mid(0, 5), (QStringList{"set0", "set1", "set10", "set11", "set2"}));
    }

    void removingARowRemovesItsGroupAndSavingLeavesNoStaleGroup()
    {
        VisAETrendsWidget page;
        loadNamedSets(page, "three.ini", 3);
        page.table()->setCurrentCell(1, 0);
        page.remItem();
        // remItem() changes the file itself, before any saveConf(). A new QSettings is opened for
        // each check so that it reads the present state of the path.
        QCOMPARE(QSettings(page.filePath(), QSettings::IniFormat).childGroups(), (QStringList{"plot0", "plot2"}));
        QCOMPARE(cell(page.table(), 1, 0), QString("set2"));
        page.saveConf();
        // Each set stays in its group.
        QCOMPARE(QSettings(page.filePath(), QSettings::IniFormat).childGroups(), (QStringList{"plot0", "plot2"}));
        QCOMPARE(QSettings(page.filePath(), QSettings::IniFormat).value("plot2/name").toString(), QString("set2"));
        QCOMPARE(page.table()->rowCount(), 2);
        QCOMPARE(cell(page.table(), 1, 0), QString("set2"));
        // Without a current row nothing goes.
        page.table()->setCurrentCell(-1, -1);
        page.remItem();
        QCOMPARE(page.table()->rowCount(), 2);
    }

    // The readers list plot10 before plot2: a row removes the group it was read from.
    void removingARowRemovesTheGroupItWasReadFrom()
    {
        VisAETrendsWidget page;
        loadNamedSets(page, "eleven.ini", 11);
        // Row 2 holds plot10 here. A removal that built the group name from the row number would
        // delete plot2 instead, which the checks below would catch.
        QCOMPARE(cell(page.table(), 2, 0), QString("set10"));
        page.table()->setCurrentCell(2, 0);
        page.remItem();
        QSettings file(page.filePath(), QSettings::IniFormat);
        QVERIFY(!file.childGroups().contains("plot10"));
        QCOMPARE(file.value("plot2/name").toString(), QString("set2"));
        // The rows below moved up; each still removes its own group.
        QCOMPARE(cell(page.table(), 2, 0), QString("set2"));
        page.table()->setCurrentCell(2, 0);
        page.remItem();
        // The same QSettings object is used again after the page has changed the file, so sync()
        // is needed to take in those changes.
        file.sync();
        QVERIFY(!file.childGroups().contains("plot2"));
        QCOMPARE(file.childGroups().size(), 9);
        // A row added since the file was read has no group yet: nothing else goes.
        page.addItem();
        page.table()->setCurrentCell(page.table()->rowCount() - 1, 0);
        page.remItem();
        file.sync();
        QCOMPARE(file.childGroups().size(), 9);
        // Eleven sets were loaded and two removed; the added row came and went without touching
        // the file, so rows and groups both stand at 9.
        QCOMPARE(page.table()->rowCount(), 9);
    }

    // The page shows four keys of a set: a save, of an unchanged table too, keeps the
    // rest of each set in its own group, so the window still refreshes each set at its
    // own pace. A removed row's set still goes.
    void aSaveKeepsWhatThePageDoesNotShow()
    {
        QTemporaryDir folder;
        ProcessController process;
        // The project file's folder is the one that holds trends.ini. The controller below is
        // given no file name, so it finds the very file that the page edits.
        process.setUp(folder.filePath("p.project.ini"), folder.filePath("wemadmin.ini"), nullptr);
        const QString path = writeFullSets(QDir(folder.path()).absolutePath());
        const QMap<QString, QString> opened = fileValues(path);
        QCOMPARE(opened.value("plot10/refreshTime"), QString("30"));

        VisAETrendsWidget page;
        page.setFilePath(path);
        page.refreshView();
        QCOMPARE(page.table()->rowCount(), 3);
        QVERIFY(page.saveSettings());
        // Nothing was edited, so the whole file must match the snapshot, including "owner",
        // "version" and the colour text "Qt::blue".
        QCOMPARE(lines(fileValues(path)), lines(opened));

        VisGraphController controller;
        controller.start(&process);
        QVERIFY(controller.doAction(nullptr, {}));
        // Despite its name, setRefreshTime() is a query here: it takes a set's name and returns
        // that set's refreshTime from the file.
        QCOMPARE(controller.window()->setRefreshTime("Котёл"), 5);
        QCOMPARE(controller.window()->setRefreshTime("Сушилка"), 30);
        QCOMPARE(controller.window()->setRefreshTime("Силос"), 2);
        // The test deletes the window itself, before the page changes the file again.
        delete controller.window();

        // Removed, and saved once more: the set goes, the others stay as they were.
        page.refreshView();
        QCOMPARE(cell(page.table(), 1, 0), QString("Сушилка"));
        page.table()->setCurrentCell(1, 0);
        page.remItem();
        page.table()->item(0, 3)->setText("T1;T2;T3");
        QVERIFY(page.saveSettings());
        QMap<QString, QString> expected = opened;
        // The loop walks the keys of the untouched snapshot and removes from its copy, so the
        // removal cannot disturb the iteration.
        for (const QString &key : opened.keys()) {
            if (key.startsWith("plot10/"))
                expected.remove(key);
        }
        expected.insert("boiler/legend", "T1;T2;T3");
        QCOMPARE(lines(fileValues(path)), lines(expected));
        controller.workStop();
    }

    void coloursReloadAndUnknownTextsSurviveASave_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("saved");
        // The columns are the text in the file, the picker's entry after loading and the text
        // after a save. A colour on the list is saved as hex, so "navy" becomes "#000080". A text
        // the picker has no entry for leaves it blank, and the save must write the stored text
        // back unchanged.
        QTest::newRow("dark blue") << "#00008b" << "darkblue" << "#00008b";
        QTest::newRow("by name") << "navy" << "navy" << "#000080";
        QTest::newRow("light colour") << "yellow" << "" << "yellow";
        QTest::newRow("no colour") << "Qt::blue" << "" << "Qt::blue";
    }

    void coloursReloadAndUnknownTextsSurviveASave()
    {
        QFETCH(QString, stored);
        QFETCH(QString, picked);
        QFETCH(QString, saved);
        const QString path = freshFile("colours.ini");
        {
            QSettings file(path, QSettings::IniFormat);
            // The set has a colour and no name, tags or legend; it must still get a row.
            file.setValue("plot0/color", stored);
        }
        VisAETrendsWidget page;
        page.setFilePath(path);
        page.refreshView();
        QCOMPARE(picker(page.table(), 0)->currentText(), picked);
        page.saveConf();
        QCOMPARE(QSettings(path, QSettings::IniFormat).value("plot0/color").toString(), saved);
    }

    void theColourPickerOffersDarkColoursOnly()
    {
        ColorListEditor colours;
        for (const char *name : {"black", "blue", "darkgreen", "navy"})
            QVERIFY2(colours.findText(name) >= 0, name);
        for (const char *name : {"white", "yellow", "aqua"})
            QVERIFY2(colours.findText(name) < 0, name);
        // The entry's colour sits in the decoration role, where a combo box draws it as a swatch
        // beside the name.
        QCOMPARE(colours.itemData(1, Qt::DecorationRole).value<QColor>(), QColor("blue"));
        // A colour that is not on the list clears the selection instead of choosing the nearest
        // entry, and color() then returns an invalid colour. Callers must check for that.
        colours.setColor(QColor(1, 2, 3));
        QCOMPARE(colours.currentIndex(), -1);
        QVERIFY(!colours.color().isValid());
    }

    void thePanelEditsItsControllersFile()
    {
        VisAdminSettingsEditor editor;
        VisAETrends panel;
        QVERIFY(panel.canBeChildOf(&editor, 1));
        QVERIFY(!panel.canBeChildOf(&panel, 1));

        std::unique_ptr<QWidget> page(panel.createWidget());
        auto *trends = qobject_cast<VisAETrendsWidget *>(page.get());
        QVERIFY(trends);
        // With no controller linked the page falls back to a relative file name.
        QCOMPARE(trends->filePath(), QString("trends.ini"));

        QTemporaryDir folder;
        ProcessController process;
        process.setUp(folder.filePath("p.project.ini"), folder.filePath("wemadmin.ini"), nullptr);
        VisGraphController controller;
        controller.setIniFileName("boiler");
        controller.start(&process);
        panel.setGraphCtrl(WemLink(&controller));
        // reset() deletes the first page, so the pointer trends dangles from here on. The new page
        // takes its path from the linked controller: "boiler" gains the project folder and the
        // ".ini" ending.
        page.reset(panel.createWidget());
        QCOMPARE(qobject_cast<VisAETrendsWidget *>(page.get())->filePath(),
                 QDir(folder.path()).absolutePath() + "/boiler.ini");
        // What the page saves is what the controller's window shows.
        auto *edited = qobject_cast<VisAETrendsWidget *>(page.get());
        edited->addItem();
        QVERIFY(edited->saveSettings());
        QVERIFY(controller.doAction(nullptr, {}));
        QCOMPARE(controller.window()->setNames(), QStringList{"id1"});
        delete controller.window();
        controller.workStop();

        VisAETrends copy;
        panel.setTitle("Графики");
        panel.copyContentTo(&copy);
        // The copy links to the same controller object and not to a clone. The cast gives both
        // sides of QCOMPARE one type.
        QCOMPARE(copy.graphCtrl().object(), static_cast<Component *>(&controller));
        QCOMPARE(copy.title(), QString("Графики"));
    }

    void anEmptyPathOrAnUnwritableFile()
    {
        VisAETrendsWidget page;
        page.addItem();
        // With no path set, saving reports success but stores nothing, so the refresh below drops
        // the added row.
        QVERIFY(page.saveSettings());
        page.refreshView();
        QCOMPARE(page.table()->rowCount(), 0);

        // A file stands where the folder should be.
        const QString blocker = freshFile("blocker");
        // A plain file cannot have children, so "blocker/trends.ini" cannot be created even by a
        // user with full rights; removing write permission would not guarantee that.
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        page.setFilePath(blocker + "/trends.ini");
        page.addItem();
        ModalScript modals;
        // The answer must be queued before the save, because the message box is modal and would
        // otherwise block the test.
        modals.answer(QMessageBox::Ok);
        QVERIFY(!page.saveSettings());
        QVERIFY(modals.seen().value(0).text.contains(blocker + "/trends.ini"));
    }
};

// The moc include below must stay, because a Q_OBJECT class defined in a .cpp file gets its
// meta-object code only through it.
WEM_TEST_MAIN(TestVisAETrends)
#include "tst_visaetrends.moc"
