// Tag history: the tag-history controller and "tags_list.ini", the tag list dialog, and
// the snapshot table with its families of tags and its CSV file.

#include "tests/support/faketaghistory.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/modalscript.h"
#include "tests/support/wemtest.h"

#include "core/cp1251.h"
#include "core/wemclock.h"
#include "messages/taghistsnapshot.h"
#include "messages/tagslistwdg.h"
#include "messages/vistaghistorycontroller.h"
#include "visual/visgroupctrl.h"

#include <QDateTimeEdit>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTreeWidget>

#include <cerrno>

namespace {

// The moment each snapshot test counts from; points and reads are placed as offsets in seconds
// from it.
const QDateTime snapTime(QDate(2026, 4, 5), QTime(6, 0));

// Gives the archive's number for a moment so many seconds from snapTime. A negative offset lies
// before the snapshot: snapAt(-1) is 05:59:59.
double snapAt(int seconds)
{
    return FakeTagHistory::seconds(snapTime.addSecs(seconds));
}

// Reads the display text from the model and not from the painted view, so the table need not be
// visible. The cells come in model row order.
QStringList tableColumn(QTableView *table, int column)
{
    QStringList cells;
    const QAbstractItemModel *model = table->model();
    for (int row = 0; row < model->rowCount(); ++row)
        cells << model->index(row, column).data().toString();
    return cells;
}

QStringList tableHeaders(QTableView *table)
{
    QStringList headers;
    const QAbstractItemModel *model = table->model();
    for (int column = 0; column < model->columnCount(); ++column)
        headers << model->headerData(column, Qt::Horizontal).toString();
    return headers;
}

// A snapshot on a fake archive, its time editor a minute before the archive's points.
struct Snapshot
{
    // Declared before the view, so it is built first and destroyed last. The view holds a pointer
    // to it and must not outlive it.
    FakeTagHistory archive;
    TagHistSnapShot view;

    Snapshot() { view.setTagHistory(&archive); }
    // Sets the time and waits up to ten seconds for the snapshot. The spy exists before the time
    // is set, so a signal sent during the call itself is counted too. Only a change of the time
    // starts a read, so a second call needs a different time or it runs into the limit.
    bool readAt(const QDateTime &time)
    {
        QSignalSpy shown(&view, &TagHistSnapShot::snapshotShown);
        view.timeEditor()->setDateTime(time);
        return shown.count() > 0 || shown.wait(10000);
    }
};

} // namespace

class TestTagHistory : public QObject
{
    Q_OBJECT
private slots:
    // Time-outs run on the test clock for the whole class, so a test reaches them with
    // WemClock::advance and not by waiting.
    void initTestCase() { WemClock::useTestClock(); }
    // Runs after each test and each data row, failed ones included. The settings file is removed
    // so that groups written by one test can't turn up in the next. Widgets waiting for a deferred
    // delete are destroyed here, because a test function does not itself return to the event loop.
    void cleanup()
    {
        QFile::remove("tags_list.ini");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A tag is split at ".." into a name part, a first number and a last number, and this may
    // repeat. "Silo3_T..1..3" gives "Silo3_T", "1" and "3", and numbers below ten are padded to
    // two digits.
    void familiesExpand_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("tooMany");
        QTest::newRow("one range") << "Silo3_T..1..3" << QStringList{"Silo3_T01", "Silo3_T02", "Silo3_T03"} << false;
        // Each number of the first range is combined with each number of the second, so two by two
        // gives four names.
        QTest::newRow("two ranges") << "S..1..2..T..1..2" << QStringList{"S01T01", "S01T02", "S02T01", "S02T02"}
                                    << false;
        QTest::newRow("wide numbers stay whole") << "K..99..101" << QStringList{"K99", "K100", "K101"} << false;
        // A range without its last number gives no names, but it is not reported as too many; the
        // two outcomes must stay apart.
        QTest::newRow("no end") << "T..5" << QStringList{} << false;
        QTest::newRow("backwards") << "T..5..1" << QStringList{} << false;
        QTest::newRow("letters count as 0") << "T..x..1" << QStringList{"T00", "T01"} << false;
        QTest::newRow("over a thousand") << "T..1..100000" << QStringList{} << true;
        // Neither range passes a thousand alone. The product does, 2 * 600 = 1200, so the limit
        // has to be applied to the whole family.
        QTest::newRow("a thousand by two") << "A..1..2..B..1..600" << QStringList{} << true;
        // Counts that overflow a signed 64-bit number must still be seen as too many.
        QTest::newRow("the whole positive range") << "T..0..9223372036854775807" << QStringList{} << true;
        // This range holds 2^64 numbers, a count that wraps to 0 even in an unsigned 64-bit
        // variable.
        QTest::newRow("the whole range") << "T..-9223372036854775808..9223372036854775807" << QStringList{} << true;
        // Two valid names at the very top of the range. A loop that steps once past its last
        // number would overflow here.
        QTest::newRow("ends at the largest number") << "T..9223372036854775806..9223372036854775807"
                                                    << QStringList{"T9223372036854775806", "T9223372036854775807"}
                                                    << false;
        // Each count fits by itself, 2 and 2^62, but their product 2^63 is one more than a signed
        // 64-bit number can hold.
        QTest::newRow("two names by half the range") << "A..1..2..B..1..4611686018427387904" << QStringList{}
                                                      << true;
    }

    void familiesExpand()
    {
        QFETCH(QString, tag);
        QFETCH(QStringList, names);
        QFETCH(bool, tooMany);
        // Starts as the opposite of the expected answer, so the last comparison passes only if
        // expandTagRange writes the flag both when it refuses and when it accepts.
        bool refused = !tooMany;
        QStringList got = TagHistSnapShot::expandTagRange(tag.split(".."), &refused);
        // Both lists are sorted as text, which puts K100 before K99. The test therefore fixes the
        // set of names and not their order.
        std::sort(got.begin(), got.end());
        std::sort(names.begin(), names.end());
        QCOMPARE(got, names);
        QCOMPARE(refused, tooMany);
    }

    void aTooLargeFamilyIsRefusedWithAMessage()
    {
        TagHistSnapShot view;
        ModalScript modals;
        // The answer is queued before the call, because a modal box blocks inside addTag until
        // something closes it.
        modals.answer(QMessageBox::Ok);
        view.addTag("T..1..100000", "");
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY(modals.seen().at(0).text.contains("T..1..100000"));
        QVERIFY(view.tagNames().isEmpty());
        // This family expands to nothing, so its legend "x" must be dropped with it. Otherwise "x"
        // would stand first and "Extra" would no longer match the tag X.
        view.addTag("T..5", "x");
        view.addTag("X", "Extra");
        QCOMPARE(view.tagNames(), QStringList{"X"});
        QCOMPARE(view.legends(), QStringList{"Extra"});
    }

    void valuesStandInColumnsByFamily()
    {
        Snapshot s;
        // The later point is given first on purpose: the view has to pick the value 11 at 10 s,
        // not the first entry of the list.
        s.archive.setPoints("K1_T01", {{snapAt(100), 1}, {snapAt(10), 11}});
        s.archive.setPoints("K1_T02", {{snapAt(50), 2}});
        // The read covers 720 seconds, so the point at 700 s is inside and the one at 721 s is
        // outside.
        s.archive.setPoints("K2_T01", {{snapAt(700), 1234567}, {snapAt(721), 9}});
        // One second before the snapshot, so this tag has no value and three records remain for
        // four tags.
        s.archive.setPoints("K2_T02", {{snapAt(-1), 5}});
        for (const char *tag : {"K1_T01", "K1_T02", "K2_T01", "K2_T02"})
            s.view.addTag(tag, "");
        // An empty list differs from a list of empty strings. With no legends at all the first
        // column is headed by its family key, "K1_"; the empty strings that addTag stored would
        // give blank headers.
        s.view.setLegends({});
        QVERIFY(s.readAt(snapTime));
        const QList<FakeTagHistory::Read> reads = s.archive.reads();
        // One read for each tag, all over the same twelve minutes.
        QCOMPARE(reads.size(), 4);
        QCOMPARE(reads.at(0).from, snapTime);
        QCOMPARE(reads.at(0).to, snapTime.addSecs(720));
        // The earliest point of each tag, whatever order the archive gave.
        QCOMPARE(s.view.records().size(), 3);
        QCOMPARE(s.view.records().at(0).value, 11.0);
        QCOMPARE(s.view.records().at(0).time, snapAt(10));
        QCOMPARE(tableHeaders(s.view.table()), (QStringList{"K1_", "2"}));
        // Both K1_ tags share the first column, one below the other in the order they were added.
        // Only the first two rows are compared.
        QCOMPARE(tableColumn(s.view.table(), 0).mid(0, 2), (QStringList{"11", "2"}));
        // Values are shown with six significant digits, so 1234567 becomes 1.23457e+06 and its
        // last digits are lost in the table.
        QCOMPARE(tableColumn(s.view.table(), 1).value(0), QString("1.23457e+06"));
        // Of the chosen points at 10, 50 and 700 s the field shows the latest, which is 06:11:40.
        QCOMPARE(s.view.timeField()->text(), snapTime.addSecs(700).toString("dd:MM:yyyy hh:mm:ss"));
        // Not the number of rows in the table model: the first column has just shown two values
        // while this count is 1.
        QCOMPARE(s.view.rowCount(), 1);
    }

    // The rows agree with a key that is the first name without its last three characters. The
    // key's length is set by the first tag and then applied to the other tags.
    void familyKeysFollowTheFirstName_data()
    {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QStringList>("legends");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("headers");
        // Names shorter than three characters leave no key to compare, so each tag gets its own
        // column.
        QTest::newRow("two characters: a column each") << QStringList{"AB", "CD"} << QStringList{"", ""} << 2
                                                      << QStringList{"", ""};
        // Exactly three characters leave an empty key, which fits each name. All tags fall into
        // one column, headed by the first legend alone.
        QTest::newRow("three characters: one column") << QStringList{"ABC", "DEF", "GHI"}
                                                      << QStringList{"x", "y", "z"} << 1 << QStringList{"x"};
        // The first name gives the key "K1_". K1_T0012 begins with it and joins that column
        // although it is longer; K22T01 begins with "K22" and opens a second one.
        QTest::newRow("lengths differ") << QStringList{"K1_T01", "K1_T0012", "K22T01"} << QStringList{}
                                        << 2 << QStringList{"K1_", "2"};
    }

    void familyKeysFollowTheFirstName()
    {
        QFETCH(QStringList, tags);
        QFETCH(QStringList, legends);
        QFETCH(int, columns);
        QFETCH(QStringList, headers);
        Snapshot s;
        for (int i = 0; i < tags.size(); ++i) {
            // Only the earliest point, at 5 s, carries a value other than zero. The two later
            // points are there for the row count below.
            s.archive.setPoints(tags.at(i), {{snapAt(5), double(i + 1)}, {snapAt(6), 0}, {snapAt(7), 0}});
            // value(i) gives an empty string past the end of the list, so a data row may have
            // fewer legends than tags.
            s.view.addTag(tags.at(i), legends.value(i));
        }
        // Replaces the legends collected by addTag with the row's own list. This matters for the
        // last row, where the list must be truly empty for the key to appear as a header.
        s.view.setLegends(legends);
        QVERIFY(s.readAt(snapTime));
        QCOMPARE(s.view.table()->model()->columnCount(), columns);
        QCOMPARE(tableHeaders(s.view.table()), headers);
        // Three points per series: three rows, whatever the columns hold.
        QCOMPARE(s.view.table()->model()->rowCount(), 3);
    }

    void withoutPointsOrProviderTheTableIsEmpty()
    {
        Snapshot s;
        s.view.addTag("A", "a");
        // A marker text: a read that succeeds but finds no points must leave the field as it was.
        s.view.timeField()->setText("earlier");
        QVERIFY(s.readAt(snapTime));
        QCOMPARE(s.view.table()->model()->rowCount(), 0);
        QCOMPARE(s.view.table()->model()->columnCount(), 0);
        QCOMPARE(s.view.timeField()->text(), QString("earlier"));
        // Saving does nothing: no dialog.
        s.view.write_file();

        // Created on the heap so that it can be destroyed while the view still refers to it. The
        // next read must notice this, still report a finished snapshot and show no rows.
        auto *gone = new FakeTagHistory;
        gone->setPoints("A", {{snapAt(1), 1}});
        s.view.setTagHistory(gone);
        delete gone;
        // A minute later than the first read, because setting the same time again would start
        // nothing.
        QVERIFY(s.readAt(snapTime.addSecs(60)));
        QCOMPARE(s.view.rowCount(), 0);
    }

    void aFailedOrSilentArchiveIsSaidWhereTheTimeStands()
    {
        Snapshot s;
        s.view.addTag("A", "a");
        s.archive.setFailing(true);
        // snapshotShown is sent for a failed read as well, so readAt succeeds and the failure is
        // visible only in the text.
        QVERIFY(s.readAt(snapTime));
        QCOMPARE(s.view.timeField()->text(), HistoryLoader::failedText());
        s.archive.setFailing(false);
        s.archive.hold();
        // The time is set directly here: readAt would sit waiting for an answer that the archive
        // is holding back.
        s.view.timeEditor()->setDateTime(snapTime.addSecs(60));
        // The clock may move only once the read has reached the archive; otherwise the time-out
        // could be passed before there is anything to time out.
        QVERIFY(wemtest::waitUntil([&] { return s.archive.heldReads() == 1; }));
        WemClock::advance(HistoryLoader::answerTimeoutMs + 10);
        QVERIFY(wemtest::waitUntil([&] { return s.view.timeField()->text() == HistoryLoader::noAnswerText(); }, 2000));
        // A read that comes back good takes the text away.
        QSignalSpy shown(&s.view, &TagHistSnapShot::snapshotShown);
        // The held read is answered after its time-out and is still accepted. It brings no points,
        // yet it clears the field: an empty result keeps an ordinary text but removes a failure
        // text.
        s.archive.release();
        QVERIFY(shown.wait(10000));
        QCOMPARE(s.view.timeField()->text(), QString());
    }

    // The extension is added only where it is missing, and the check ignores case, so DATA.CSV
    // does not become DATA.CSV.csv.
    void theCsvIsWrittenInCp1251_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("extension added") << "data" << "data.csv";
        QTest::newRow("upper case kept") << "DATA.CSV" << "DATA.CSV";
    }

    void theCsvIsWrittenInCp1251()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        Snapshot s;
        s.archive.setPoints("K1_T01", {{snapAt(1), 1.5}, {snapAt(2), 0}});
        s.archive.setPoints("K1_T02", {{snapAt(1), 2}});
        s.archive.setPoints("K2_T01", {{snapAt(3), 3}});
        for (const char *tag : {"K1_T01", "K1_T02", "K2_T01"})
            s.view.addTag(tag, "");
        // One legend for each column, not for each tag: the two K1_ tags share the first.
        s.view.setLegends({"Силос 1", "Силос 2"});
        QVERIFY(s.readAt(snapTime));
        const QString path = wemtest::workDir() + "/" + typed;
        ModalScript modals;
        QString proposed;
        modals.answer([&](QDialog *d) {
            auto *files = qobject_cast<QFileDialog *>(d);
            if (!files)
                return 0;
            // The suggested name has to be read before selectFile replaces it.
            proposed = files->selectedFiles().value(0);
            files->selectFile(path);
            return int(QDialog::Accepted);
        });
        // The second answer is for the message that follows a successful save. Answers are used in
        // the order they were queued.
        modals.answer(QMessageBox::Ok);
        s.view.write_file();
        QVERIFY2(proposed.endsWith(s.view.timeField()->text() + ".csv"), qPrintable(proposed));
        QCOMPARE(modals.seen().at(1).text, "Данные сохранены в " + wemtest::workDir() + "/" + written);
        QFile file(wemtest::workDir() + "/" + written);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Each line ends with a semicolon, the header too. The second column has one value, so its
        // cell in the second row is empty and the line reads "2;;".
        QCOMPARE(fromCp1251(bytes), QString("Силос 1;Силос 2;\n1.5;3;\n2;;\n"));
        // Checks the raw bytes as well: the file must begin with the encoded legend, with no byte
        // order mark before it.
        QVERIFY(bytes.startsWith(toCp1251("Силос")));
        file.remove();
    }

    // The box names the file and the system's reason.
    void anUnwritableCsvIsReported_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::addColumn<QString>("reason");
        // Qt's own words.
        QTest::newRow("a folder where the file should be") << false << QString("Filename refers to a directory");
        // The full disk is imitated with a limit on file size. Writing past that limit fails with
        // EFBIG, and qt_error_string gives the system's text for it, so the wording is not fixed
        // here.
        QTest::newRow("a full disk") << true << qt_error_string(EFBIG);
    }
    void anUnwritableCsvIsReported()
    {
        QFETCH(bool, fullDisk);
        QFETCH(QString, reason);
        Snapshot s;
        s.archive.setPoints("A", {{snapAt(1), 1}});
        s.view.addTag("A", "a");
        QVERIFY(s.readAt(snapTime));
        const QString blocked = wemtest::workDir() + "/blocked.csv";
        // An earlier run may have left a file or a folder under this name. Each of the two calls
        // deals with one kind and does nothing about the other.
        QFile::remove(blocked);
        QDir(blocked).removeRecursively();
        if (!fullDisk)
            QVERIFY(QDir().mkpath(blocked));
        ModalScript modals;
        modals.answerFile(blocked);
        modals.answer(QMessageBox::Ok);
        {
            // The limit applies to the process, so it is kept in its own scope and lifted before
            // the checks. Four bytes are too few for the legend line and the value line, "a;" and
            // "1;" with their line ends, six bytes together.
            const FileSizeLimit limit(fullDisk ? 4 : RLIM_INFINITY);
            s.view.write_file();
        }
        QCOMPARE(modals.seen().at(1).text, "Запись не произведена в " + blocked + ": " + reason);
        QDir(blocked).removeRecursively();
    }

    // Tags and legends are lists separated by semicolons, and whatever follows the first slash of
    // a tag is cut off.
    void aGroupClickLoadsItsTagsAndLegends_data()
    {
        QTest::addColumn<QString>("tags");
        QTest::addColumn<QString>("legend");
        QTest::addColumn<QStringList>("tagNames");
        QTest::addColumn<QStringList>("legends");
        // The trailing semicolon produces a third, empty tag, which is kept. Missing legends are
        // filled with empty strings, so both lists have three entries.
        QTest::newRow("trailing semicolon") << "T1;T2/10;" << "Temp 1" << QStringList{"T1", "T2", ""}
                                            << QStringList{"Temp 1", "", ""};
        // Surplus legends are kept; the two lists may differ in length.
        QTest::newRow("more legends than tags") << "T1" << "A;B" << QStringList{"T1"} << QStringList{"A", "B"};
        QTest::newRow("divisor path cut") << "A/B/D" << "" << QStringList{"A"} << QStringList{""};
        // The family becomes three tags but adds no legend, since its own is empty. "Extra" is
        // therefore the only entry, although X is the fourth tag. An empty legend of a single tag
        // is stored, as the first row shows.
        QTest::newRow("family and a tag") << "T..1..3;X" << ";Extra" << QStringList{"T01", "T02", "T03", "X"}
                                          << QStringList{"Extra"};
    }

    void aGroupClickLoadsItsTagsAndLegends()
    {
        QFETCH(QString, tags);
        QFETCH(QString, legend);
        QFETCH(QStringList, tagNames);
        QFETCH(QStringList, legends);
        TagsListWdg dialog;
        dialog.addGroup("G", tags, legend);
        dialog.addGroup("Other", "Q", "q");
        dialog.show();
        auto *snapshot = qobject_cast<TagHistSnapShot *>(dialog.viewer());
        QVERIFY(snapshot);
        QTreeWidgetItem *other = dialog.tree()->findItems("Other", Qt::MatchExactly).value(0);
        QTreeWidgetItem *item = dialog.tree()->findItems("G", Qt::MatchExactly).value(0);
        QVERIFY(item && other);
        // Loads another group first, so that its tag Q would show up below if a click only added
        // to what was there.
        dialog.clickeItem(other, 0);
        // Twice: the second click clears what the first loaded.
        dialog.clickeItem(item, 0);
        dialog.clickeItem(item, 0);
        QCOMPARE(snapshot->header(), QString("G"));
        QCOMPARE(snapshot->tagNames(), tagNames);
        QCOMPARE(snapshot->legends(), legends);
        // Loading reads nothing: only a change of the time does.
        QCOMPARE(snapshot->isLoading(), false);
    }

    void theDialogKeepsOneGroupPerNameAndListsThemOnce()
    {
        TagsListWdg dialog;
        dialog.addGroup("B", "X", "");
        dialog.addGroup("A", "Y", "");
        // The same name again replaces the group's tags and legend; it neither adds a second entry
        // nor merges the two.
        dialog.addGroup("B", "Z", "z");
        dialog.show();
        QCOMPARE(dialog.tree()->topLevelItemCount(), 2);
        // A stands first although B was added first: the tree is sorted by name.
        QCOMPARE(dialog.tree()->topLevelItem(0)->text(0), QString("A"));
        QCOMPARE(dialog.group("B"), qMakePair(QString("Z"), QString("z")));
        // Showing the dialog a second time must not append the groups to the tree again.
        dialog.hide();
        dialog.show();
        QCOMPARE(dialog.tree()->topLevelItemCount(), 2);
        QCOMPARE(dialog.tree()->headerItem()->text(0), QString("Тэги"));
        QVERIFY(dialog.minimumWidth() <= 1280 && dialog.minimumHeight() <= 1024);
        // Enter does not close it; Escape does.
        dialog.accept();
        QVERIFY(dialog.isVisible());
        dialog.reject();
        QVERIFY(!dialog.isVisible());
    }

    void theControllerReadsTagsListIniAtEveryAction()
    {
        {
            QSettings ini("tags_list.ini", QSettings::IniFormat);
            ini.setValue("tag_grp000/name", "Силосы");
            ini.setValue("tag_grp000/tags", "Silo..1..2_T");
            ini.setValue("tag_grp000/legend", "Силос");
            ini.setValue("tag_grp001/name", "Силосы");
            ini.setValue("tag_grp001/tags", "S1;S2");
            ini.setValue("tag_grp002/name", "Без легенды");
            ini.setValue("tag_grp002/tags", "X");
            // Writes the file to disk before the controller opens it. The status check tells a
            // failed write apart from a controller that read nothing.
            ini.sync();
            QCOMPARE(ini.status(), QSettings::NoError);
        }
        FakeTagHistory archive;
        VisTagHistoryController controller;
        controller.setGetLink(WemLink(&archive));
        QVERIFY(controller.doAction(nullptr, {}));
        // A guarded pointer, because the dialog deletes itself once closed and the end of the test
        // asks whether it has.
        QPointer<TagsListWdg> first = controller.lastDialog();
        QVERIFY(first && first->isVisible());
        QCOMPARE(first->groupNames(), (QStringList{"Без легенды", "Силосы"}));
        // Two sections share this name and the later one wins completely. It has no legend, and
        // the earlier section's legend is not carried over.
        QCOMPARE(first->group("Силосы"), qMakePair(QString("S1;S2"), QString()));
        QCOMPARE(first->group("Без легенды").second, QString());
        QCOMPARE(first->viewer()->tagHistory(), static_cast<IWemTagHistory *>(&archive));

        // With the file gone and the link empty, the second action must give an empty dialog
        // without an archive; anything left from the first would show here.
        QFile::remove("tags_list.ini");
        controller.setGetLink(WemLink());
        QVERIFY(controller.doAction(nullptr, {}));
        QVERIFY(controller.lastDialog() != first);
        QVERIFY(controller.lastDialog()->groupNames().isEmpty());
        QVERIFY(!controller.lastDialog()->viewer()->tagHistory());
        // The first stays open until closed; closed, each frees itself.
        QVERIFY(first->isVisible());
        first->close();
        controller.lastDialog()->close();
        // Closing only schedules the deletion, and this call carries it out. The controller's own
        // reference then turns null too, so it does not keep a closed dialog alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        QVERIFY(!controller.lastDialog());
    }

    void controllerPlacementAndCopy()
    {
        VisGroupCtrl group;
        VisTagHistoryController controller;
        QVERIFY(controller.canBeChildOf(&group, 1));
        QVERIFY(!controller.canBeChildOf(&controller, 1));
        FakeTagHistory archive;
        controller.setGetLink(WemLink(&archive));
        VisTagHistoryController copy;
        // The copy takes over the link to the archive, so both controllers refer to the same
        // object.
        controller.copyContentTo(&copy);
        QCOMPARE(copy.getLink().object(), static_cast<Component *>(&archive));
        QVERIFY(controller.confirmAction({}));
        QVERIFY(controller.actionDone({}));
    }
};

// The class is declared in a source file, so the moc output has to be included at the end for its
// signals and slots to link.
WEM_TEST_MAIN(TestTagHistory)
#include "tst_taghistory.moc"
