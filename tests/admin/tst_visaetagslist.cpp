// The tag lists page over "tags_list.ini": the table read in the order of the groups,
// written back as "tag_grp" + three digits when the page is hidden or saved, a removal
// taking its own list, and what the tag-history control then reads.

#include "tests/admin/adminpanelcheck.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/modalscript.h"
#include "tests/support/wemtest.h"

#include "admin/visaetaglistwidget.h"
#include "admin/visaetagslist.h"
#include "core/classregistry.h"
#include "messages/tagslistwdg.h"
#include "messages/vistaghistorycontroller.h"

#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>

#include <memory>

namespace {

struct List
{
    QString name, tags, legend;
};

void writeFile(const QList<QPair<QString, List>> &groups)
{
    QFile::remove(VisAETagListWidget::fileName());
    QSettings file(VisAETagListWidget::fileName(), QSettings::IniFormat);
    for (const auto &g : groups) {
        file.beginGroup(g.first);
        file.setValue("name", g.second.name);
        file.setValue("tags", g.second.tags);
        file.setValue("legend", g.second.legend);
        file.endGroup();
    }
}

// "group: name|tags|legend" for every group of the file, in the file's group order.
QStringList fileLists()
{
    QSettings file(VisAETagListWidget::fileName(), QSettings::IniFormat);
    QStringList lists;
    for (const QString &group : file.childGroups()) {
        file.beginGroup(group);
        lists << QStringLiteral("%1: %2|%3|%4")
                     .arg(group, file.value("name").toString(), file.value("tags").toString(),
                          file.value("legend").toString());
        file.endGroup();
    }
    return lists;
}

QStringList names(QTableWidget *table)
{
    QStringList shown;
    for (int r = 0; r < table->rowCount(); ++r)
        shown << table->item(r, 0)->text();
    return shown;
}

void selectRow(QTableWidget *table, int row)
{
    table->setCurrentCell(row, 0);
}

} // namespace

class TstVisAETagsList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerComponentClasses(); }
    void init() { QFile::remove(VisAETagListWidget::fileName()); }

    void panelIsMadeByNameAndItsPageFits() { QCOMPARE(adminPanelFault("VisAETagsList"), QString()); }

    void headingsAndFileGroupNames()
    {
        VisAETagListWidget page;
        QCOMPARE(page.table()->horizontalHeaderItem(0)->text(), QStringLiteral("Название"));
        QCOMPARE(page.table()->horizontalHeaderItem(1)->text(), QStringLiteral("теги через \";\""));
        QCOMPARE(page.table()->horizontalHeaderItem(2)->text(), QStringLiteral("легенда через \";\""));
        QCOMPARE(VisAETagListWidget::groupName(0), QStringLiteral("tag_grp000"));
        QCOMPARE(VisAETagListWidget::groupName(10), QStringLiteral("tag_grp010"));
        QCOMPARE(VisAETagListWidget::groupName(1000), QStringLiteral("tag_grp1000"));
    }

    // Lists added on the page reach the file when the page is hidden, and come back on
    // the next showing in row order: "tag_grp010" sorts after "tag_grp009". The texts
    // with several tags stay one text each way.
    void elevenListsMakeTheRoundTripInOrder()
    {
        VisAETagListWidget page;
        page.show();
        QCOMPARE(page.table()->rowCount(), 0);
        for (int i = 0; i < 11; ++i)
            clickButton(&page, QStringLiteral("Добавить"));
        QCOMPARE(page.table()->item(2, 0)->text(), QStringLiteral("id3"));
        QCOMPARE(page.table()->item(2, 1)->text(), QStringLiteral("tag"));
        QCOMPARE(page.table()->item(2, 2)->text(), QStringLiteral("legend"));
        for (int i = 0; i < 11; ++i)
            page.table()->item(i, 0)->setText(QStringLiteral("Список %1").arg(i));
        page.table()->item(10, 1)->setText("K1.Sost;K2.Sost;Т-1");
        page.table()->item(10, 2)->setText("Нория 1;Нория 2;Температура");
        QVERIFY(!QFile::exists(VisAETagListWidget::fileName()));
        page.hide();
        QCOMPARE(fileLists().size(), 11);
        QCOMPARE(fileLists().at(10), QStringLiteral("tag_grp010: Список 10|K1.Sost;K2.Sost;Т-1|Нория 1;Нория 2;Температура"));
        page.table()->setRowCount(0);
        page.show();
        QStringList expected;
        for (int i = 0; i < 11; ++i)
            expected << QStringLiteral("Список %1").arg(i);
        QCOMPARE(names(page.table()), expected);
        QCOMPARE(page.table()->item(10, 1)->text(), QStringLiteral("K1.Sost;K2.Sost;Т-1"));
    }

    // A group written by hand is listed in its sorted place; a write stores it as a
    // "tag_grp" list in place of its own group, so it is not listed twice.
    void aHandWrittenGroupIsListedAndNotDoubledByAWrite()
    {
        writeFile({{"tag_grp000", {"Нории", "K1;K2", "1;2"}},
                   {"Zерно", {"Своя", "Z1", "z"}},
                   {"tag_grp001", {"Сушилка", "S1", "s"}},
                   {"a_hand", {"Ручная", "H1", "h"}}});
        VisAETagListWidget page;
        page.show();
        // Case-sensitive order of the group names: upper case before lower case.
        QCOMPARE(names(page.table()), QStringList({"Своя", "Ручная", "Нории", "Сушилка"}));
        clickButton(&page, QStringLiteral("Сохранить"));
        QCOMPARE(fileLists(), QStringList({"tag_grp000: Своя|Z1|z", "tag_grp001: Ручная|H1|h",
                                           "tag_grp002: Нории|K1;K2|1;2", "tag_grp003: Сушилка|S1|s"}));
        QCOMPARE(names(page.table()), QStringList({"Своя", "Ручная", "Нории", "Сушилка"}));
    }

    // "Удалить" takes the row's own list out of the file at once, also when the row's
    // place in the table is not its group's number; the next write leaves no list twice.
    void aRemovalTakesItsOwnListAndNothingDoubles_data()
    {
        // The table shows "Zone" (Своя), "tag_grp000" (A), "tag_grp001" (B) in this order,
        // so a row's place is not its group's number.
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("fileAfterRemoval");
        QTest::addColumn<QStringList>("fileAfterHide");
        QTest::newRow("hand-written") << 0 << QStringList({"tag_grp000: A|a|a", "tag_grp001: B|b|b"})
                                      << QStringList({"tag_grp000: A|a|a", "tag_grp001: B|b|b"});
        QTest::newRow("tag_grp000 in row 1") << 1 << QStringList({"Zone: Своя|Z1|z", "tag_grp001: B|b|b"})
                                             << QStringList({"tag_grp000: Своя|Z1|z", "tag_grp001: B|b|b"});
        QTest::newRow("tag_grp001 in row 2") << 2 << QStringList({"Zone: Своя|Z1|z", "tag_grp000: A|a|a"})
                                             << QStringList({"tag_grp000: Своя|Z1|z", "tag_grp001: A|a|a"});
    }

    void aRemovalTakesItsOwnListAndNothingDoubles()
    {
        QFETCH(int, row);
        QFETCH(QStringList, fileAfterRemoval);
        QFETCH(QStringList, fileAfterHide);
        writeFile({{"tag_grp000", {"A", "a", "a"}}, {"Zone", {"Своя", "Z1", "z"}}, {"tag_grp001", {"B", "b", "b"}}});
        VisAETagListWidget page;
        page.show();
        QCOMPARE(names(page.table()), QStringList({"Своя", "A", "B"}));
        selectRow(page.table(), row);
        clickButton(&page, QStringLiteral("Удалить"));
        QCOMPARE(page.table()->rowCount(), 2);
        QStringList removed = fileLists();
        removed.sort();
        fileAfterRemoval.sort();
        QCOMPARE(removed, fileAfterRemoval);
        page.hide();
        QCOMPARE(fileLists(), fileAfterHide);
    }

    void withoutACurrentRowRemoveDoesNothing()
    {
        writeFile({{"tag_grp000", {"A", "a", "a"}}});
        VisAETagListWidget page;
        page.show();
        page.table()->setCurrentCell(-1, -1);
        clickButton(&page, QStringLiteral("Удалить"));
        QCOMPARE(page.table()->rowCount(), 1);
        QCOMPARE(fileLists(), QStringList{"tag_grp000: A|a|a"});
    }

    // Groups without keys read as empty texts; the tag-history control reads every list
    // the page wrote.
    void theTagHistoryControlReadsWhatThePageWrote()
    {
        writeFile({});
        {
            QSettings file(VisAETagListWidget::fileName(), QSettings::IniFormat);
            file.setValue("leer/other", 1);
        }
        VisAETagListWidget page;
        page.show();
        QCOMPARE(page.table()->rowCount(), 1);
        QCOMPARE(page.table()->item(0, 0)->text(), QString());
        page.table()->item(0, 0)->setText("Нории");
        page.table()->item(0, 1)->setText("K1.Sost;K2.Sost");
        page.table()->item(0, 2)->setText("Н1;Н2");
        clickButton(&page, QStringLiteral("Добавить"));
        page.hide();
        TagsListWdg dialog;
        VisTagHistoryController::readTagsList(&dialog);
        QCOMPARE(dialog.groupNames(), QStringList({"id2", "Нории"}));
        QCOMPARE(dialog.group("Нории"), qMakePair(QStringLiteral("K1.Sost;K2.Sost"), QStringLiteral("Н1;Н2")));
    }

    // A file that cannot be read keeps its lists: neither "Сохранить", nor hiding, nor a
    // removal writes over it, and each says so.
    void anUnreadableFileIsKept()
    {
        const QByteArray broken = "[tag_grp000\nname=Нории\n";
        QVERIFY(writeFileBytes(VisAETagListWidget::fileName(), broken));
        VisAETagListWidget page;
        page.show();
        clickButton(&page, QStringLiteral("Добавить"));
        ModalScript modals;
        modals.answer(QMessageBox::Ok).answer(QMessageBox::Ok);
        clickButton(&page, QStringLiteral("Сохранить"));
        page.hide();
        QCOMPARE(fileBytes(VisAETagListWidget::fileName()), broken);
        QCOMPARE(modals.seen().size(), 2);
        QVERIFY(modals.seen().at(0).text.contains(VisAETagListWidget::fileName()));
    }

    // A file that cannot be written (here a folder of that name) is told, on hiding as on
    // "Сохранить", and on a removal.
    void aFailedWriteIsTold()
    {
        QVERIFY(QDir().mkdir(VisAETagListWidget::fileName()));
        VisAETagListWidget page;
        page.show();
        clickButton(&page, QStringLiteral("Добавить"));
        ModalScript modals;
        modals.answer(QMessageBox::Ok).answer(QMessageBox::Ok);
        clickButton(&page, QStringLiteral("Сохранить"));
        page.hide();
        QCOMPARE(modals.seen().size(), 2);
        QVERIFY(modals.seen().at(0).text.contains(QStringLiteral("не записаны")));
        QVERIFY(QDir().rmdir(VisAETagListWidget::fileName()));
    }

    // "Сохранить" that fails keeps what was typed on the page; once the file can be
    // written, the next "Сохранить" writes it.
    void aFailedSaveKeepsTheTypedLists_data()
    {
        QTest::addColumn<bool>("unreadable");
        QTest::newRow("file not read") << true;
        QTest::newRow("file not written") << false;
    }
    void aFailedSaveKeepsTheTypedLists()
    {
        QFETCH(bool, unreadable);
        const QByteArray broken = "[tag_grp000\nname=Нории\n";
        if (unreadable)
            QVERIFY(writeFileBytes(VisAETagListWidget::fileName(), broken));
        // The disk full: nothing written.
        std::unique_ptr<FileSizeLimit> full(unreadable ? nullptr : new FileSizeLimit(0));
        VisAETagListWidget page;
        page.show();
        clickButton(&page, QStringLiteral("Добавить"));
        const int row = page.table()->rowCount() - 1;
        page.table()->item(row, 0)->setText(QStringLiteral("Силосы"));
        page.table()->item(row, 1)->setText(QStringLiteral("S1.T;S2.T"));
        ModalScript modals;
        modals.answer(QMessageBox::Ok);
        clickButton(&page, QStringLiteral("Сохранить"));
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(page.table()->rowCount(), row + 1);
        QCOMPARE(page.table()->item(row, 0)->text(), QStringLiteral("Силосы"));
        QCOMPARE(page.table()->item(row, 1)->text(), QStringLiteral("S1.T;S2.T"));
        if (unreadable) {
            QCOMPARE(fileBytes(VisAETagListWidget::fileName()), broken);
            modals.answer(QMessageBox::Ok);
            page.hide();
            return;
        }
        full.reset();
        clickButton(&page, QStringLiteral("Сохранить"));
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(fileLists(), QStringList({"tag_grp000: Силосы|S1.T;S2.T|legend"}));
        QCOMPARE(names(page.table()), QStringList({"Силосы"}));
        page.hide();
    }
};

WEM_TEST_MAIN(TstVisAETagsList)
#include "tst_visaetagslist.moc"
