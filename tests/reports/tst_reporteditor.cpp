// The report designer's controller: new, load and save of templates (with the failures
// that keep the open template), and the editing commands add, delete, cut, copy, paste,
// up and down, each seen in the report and in the tree.

#include "tests/reports/designertemplate.h"
#include "tests/reports/reporttree.h"
#include "tests/support/modalscript.h"
#include "tests/support/threadcputime.h"
#include "tests/support/wemtest.h"

#include "reports/designer/reporteditor.h"
#include "reports/designer/reportgetchildclassdlg.h"
#include "reports/designer/reporttreeselectionmodel.h"
#include "reports/engine/lsfilter.h"
#include "reports/engine/rpdatastorage.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

using namespace designertest;

namespace {

// Takes the report over: once saved it is deleted, so the caller must not use it afterwards.
// Answers the absolute path, or an empty string when the save failed.
QString writeTemplate(const QString &name, Report *report)
{
    const QString path = QDir::current().absoluteFilePath(name);
    LSFilter filter;
    if (!filter.save(path, report))
        return QString();
    delete report;
    return path;
}

// Returns nothing because QVERIFY leaves a function with a bare return. A failure here ends only
// the helper; the test is marked as failed but goes on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers the class dialog by choosing the class and pressing Ok.
std::function<int(QDialog *)> chooseClass(const QString &className, QStringList *offered = nullptr)
{
    // The answer runs later, when the dialog opens, so the class name is captured as a copy. The
    // list behind offered is captured as a pointer and has to live until then.
    return [className, offered](QDialog *d) {
        auto *dialog = qobject_cast<ReportGetChildClassDlg *>(d);
        // A dialog of another type is rejected, so an unexpected question does not get a wrong
        // answer.
        if (!dialog)
            return int(QDialog::Rejected);
        QListWidget *list = dialog->list();
        if (offered) {
            // The names are appended; the caller passes an empty list to get exactly what one
            // dialog showed.
            for (int i = 0; i < list->count(); ++i)
                *offered << list->item(i)->text();
        }
        const QList<QListWidgetItem *> items = list->findItems(className, Qt::MatchExactly);
        // A class that is not offered cancels the dialog, and the calling test then misses the row
        // it expected.
        if (items.isEmpty())
            return int(QDialog::Rejected);
        list->setCurrentItem(items.first());
        // The button is really clicked and the dialog's own result returned, so the dialog's
        // handling of Ok is part of the test.
        dialog->findChild<QPushButton *>()->click();
        return dialog->result();
    };
}

// A controller on the full listing, loaded from a file, with testers on its models.
struct Editing
{
    // Declared before the tester, so the tester is destroyed first and never outlives the model it
    // watches.
    ReportEditor editor;
    QString path;
    std::unique_ptr<QAbstractItemModelTester> tester;

    Editing()
    {
        path = writeTemplate(QStringLiteral("listing.xml"), fullListing());
        editor.loadReport(path);
        // The tester is attached after the load, so what it checks is the state and the
        // notifications of the commands that follow.
        tester.reset(new QAbstractItemModelTester(editor.treeModel(), QAbstractItemModelTester::FailureReportingMode::QtTest));
    }
    ReportModelObject *node(const QString &nodePath) const { return nodeAt(editor.treeModel()->root(), nodePath); }
    // Makes the row current and the only one selected, which is the state that the commands start
    // from. A path that leads nowhere gives null, which the selection model ignores, leaving the
    // previous row current.
    void select(const QString &nodePath)
    {
        editor.selectionModel()->setCurrentObject(node(nodePath), QItemSelectionModel::ClearAndSelect);
    }
    QStringList tree() const { return treeTexts(editor.treeModel()->root()); }
    // The tree of the report as a fresh load of it would show.
    QStringList reportTree() const
    {
        // A second model over the same report builds its nodes from nothing. When its texts equal
        // tree(), the single notifications of the editor have kept its own tree right.
        ReportTreeModel fresh;
        fresh.setReport(editor.report());
        const QStringList texts = treeTexts(fresh.root());
        // The report belongs to the editor, so the temporary model lets go of it before it is
        // destroyed.
        fresh.setReport(nullptr);
        return texts;
    }
};

// One model notification and one changed signal per command.
struct Notifications
{
    // The spies count from the moment this object is made, so tests create it after the selecting
    // and copying that should not matter. The counts add up over several commands.
    QSignalSpy inserted, moved, removed, reset, changed;
    explicit Notifications(ReportEditor &editor)
        : inserted(editor.treeModel(), &QAbstractItemModel::rowsInserted),
          moved(editor.treeModel(), &QAbstractItemModel::rowsMoved),
          removed(editor.treeModel(), &QAbstractItemModel::rowsRemoved),
          reset(editor.treeModel(), &QAbstractItemModel::modelReset),
          changed(&editor, &ReportEditor::projectChanged)
    {
    }
    // The order is inserted, moved, removed, reset, changed: {1, 0, 0, 0, 1} means one inserted
    // row and one changed signal.
    QList<int> counts() const { return {inserted.count(), moved.count(), removed.count(), reset.count(), changed.count()}; }
};

} // namespace

// Most tests start from an Editing on the full listing, select a row, run one command and compare
// tree() with reportTree(). Dialogs that a command opens are answered by a ModalScript whose
// answers are queued beforehand.
class TestReportEditor : public QObject
{
    Q_OBJECT
private slots:
    void newTemplate()
    {
        ReportEditor editor;
        QSignalSpy opened(&editor, &ReportEditor::projectOpen);
        // Before newReport or loadReport the editor has no report and its tree no rows, not even a
        // root row.
        QVERIFY(!editor.report());
        QCOMPARE(editor.treeModel()->rowCount(), 0);
        editor.newReport();
        QCOMPARE(opened.count(), 1);
        // A new template has no file yet, so saveReport has nowhere to write until saveReportAs
        // has given a name.
        QVERIFY(editor.fileName().isEmpty());
        QCOMPARE(treeTexts(editor.treeModel()->root()),
                 (QStringList{"Новый отчёт", "  Параметры", "  Базы данных", "  Данные", "  Страница"}));
    }

    void actionsOfTheCommands()
    {
        // The position in this list is the number of the command, so the rows have to keep the
        // order of ReportEditor::Command.
        const QList<QPair<QString, QKeySequence>> expected{
            {"Добавить", QKeySequence()},
            {"Удалить", QKeySequence(Qt::Key_Delete)},
            {"Вырезать", QKeySequence(QStringLiteral("Ctrl+X"))},
            {"Копировать", QKeySequence(QStringLiteral("Ctrl+C"))},
            {"Вставить", QKeySequence(QStringLiteral("Ctrl+V"))},
            {"Вверх", QKeySequence(QStringLiteral("Ctrl+Up"))},
            {"Вниз", QKeySequence(QStringLiteral("Ctrl+Down"))}};
        // The actions are children of this object and are deleted with it.
        QObject owner;
        for (int i = 0; i < expected.size(); ++i) {
            QAction *action = ReportEditor::createAction(ReportEditor::Command(i), &owner);
            QCOMPARE(action->parent(), &owner);
            QCOMPARE(action->text(), expected.at(i).first);
            QCOMPARE(action->statusTip(), expected.at(i).first);
            QCOMPARE(action->shortcut(), expected.at(i).second);
        }
    }

    void uniqueNames_data()
    {
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << QStringList{"Other"} << "RpMemo";
        QTest::newRow("taken once") << QStringList{"RpMemo"} << "RpMemo1";
        // The lowest free number is taken, not the one after the highest: RpMemo2 is in use, but 1
        // is still free.
        QTest::newRow("gap") << QStringList{"RpMemo", "RpMemo2"} << "RpMemo1";
        QTest::newRow("run of numbers") << QStringList{"RpMemo2", "RpMemo", "RpMemo1"} << "RpMemo3";
        // RpMemo11 uses up neither 1 nor 2 for the base RpMemo. With RpMemo and RpMemo1 taken the
        // next free name is RpMemo2.
        QTest::newRow("number of another base") << QStringList{"RpMemo", "RpMemo11", "RpMemo1"} << "RpMemo2";
        // Names that differ only in case are different names, so the plain one is free.
        QTest::newRow("case counts") << QStringList{"rpmemo"} << "RpMemo";
    }

    void uniqueNames()
    {
        QFETCH(QStringList, taken);
        QFETCH(QString, expected);
        QObject parent;
        // Names are taken by the children of the given parent; the parent deletes them at the end
        // of the test.
        for (const QString &name : taken)
            (new QObject(&parent))->setObjectName(name);
        QCOMPARE(ReportEditor::uniqueName(&parent, QStringLiteral("RpMemo")), expected);
        // Without a parent nothing can be taken, so the name comes back as it is.
        QCOMPARE(ReportEditor::uniqueName(nullptr, QStringLiteral("RpMemo")), QStringLiteral("RpMemo"));
    }

    // The memos of a copied band that share one name are named the first free of the name,
    // name1, name2, ..., each in a step of its own: named by trying every number from 1
    // against the band's names gathered again for each memo, a paste of 16,000 memos of
    // one name took 25 seconds.
    void pastedChildrenOfOneNameAreNamedInProportion_data()
    {
        QTest::addColumn<QString>("base");
        QTest::newRow("one name") << "M";
        QTest::newRow("an empty name") << "";
    }

    void pastedChildrenOfOneNameAreNamedInProportion()
    {
        QFETCH(QString, base);
        CpuTimeGrowth cpu(1000, 3, 8);
        for (const int count : cpu.sizes()) {
            Report *report = reportbuild::listing();
            RpMainData *rows = report->pageTemplate()->mainData().first();
            // The memos are added behind RowText, all with the same name. The copied band
            // therefore holds count + 1 graphic objects.
            for (int i = 0; i < count; ++i)
                rows->addChild(reportbuild::memo(base, QStringLiteral("[Rows.Name]")));
            const QString path = writeTemplate(QStringLiteral("many.xml"), report);
            ReportEditor editor;
            QVERIFY(editor.loadReport(path));
            const bool measured = cpu.measure(count, [&] {
                // The band has to be current for the copy and the page for the paste, because a
                // paste goes under the current row.
                editor.selectionModel()->setCurrentObject(nodeAt(editor.treeModel()->root(), "Лист/RowBand"),
                                                          QItemSelectionModel::ClearAndSelect);
                editor.componentCopy();
                editor.selectionModel()->setCurrentObject(nodeAt(editor.treeModel()->root(), "Лист"),
                                                          QItemSelectionModel::ClearAndSelect);
                // Only the paste is timed; selecting, copying and the checks stay outside.
                cpu.time([&] { editor.componentPaste(); });
                // After a paste the new row is current, which leads to the copied band without
                // searching for its name.
                ReportModelObject *copy = editor.currentModelObject();
                auto *band = qobject_cast<RpMainData *>(copy ? copy->reportObject() : nullptr);
                QVERIFY(band);
                QCOMPARE(band->graphicObjectCount(), count + 1);
                QCOMPARE(band->graphicObject(0)->objectName(), QStringLiteral("RowText"));
                // The first memo keeps the shared name and the later ones get 1, 2 and so on. For
                // the base M, index 1 is M, index 2 is M1, and the last index, count, is M
                // followed by count - 1.
                QCOMPARE(band->graphicObject(1)->objectName(), base);
                QCOMPARE(band->graphicObject(2)->objectName(), base + "1");
                QCOMPARE(band->graphicObject(count)->objectName(), base + QString::number(count - 1));
            });
            if (!measured)
                return;
        }
        const double growth = cpu.growth("paste", "memos of one name");
        // The limit is on how much the time grows between sizes and not on seconds, so the speed
        // of the machine matters little.
        QVERIFY2(growth < 24.0, qPrintable(QStringLiteral("grew %1 times").arg(growth)));
    }

    // The class dialog offers the node's classes; each new band is named after its class,
    // with a number while that name is taken.
    void addThroughClassDialog()
    {
        ModalScript modals;
        ReportEditor editor;
        editor.newReport();
        QAbstractItemModelTester tester(editor.treeModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        ReportModelObject *page = editor.treeModel()->root()->pageNode();
        QStringList offered;
        // The answers are queued before the commands, because componentAdd does not return until
        // its dialog is closed. They are used in this order.
        modals.answer(chooseClass(QStringLiteral("RpMainData"), &offered))
            .answer(chooseClass(QStringLiteral("RpMainData")));
        Notifications seen(editor);
        editor.selectionModel()->setCurrentObject(page, QItemSelectionModel::ClearAndSelect);
        editor.componentAdd();
        // The dialog has to show the same classes as the node, in the same order.
        QCOMPARE(offered, page->childClassNames());
        QCOMPARE(seen.counts(), (QList<int>{1, 0, 0, 0, 1}));
        // The new row is current and alone selected.
        QCOMPARE(editor.currentModelObject()->displayText(), QStringLiteral("RpMainData"));
        QCOMPARE(editor.selectionModel()->selectedObjects().size(), 1);
        // After the first add the new band is current, so the page has to be selected again to add
        // beside it and not into it.
        editor.selectionModel()->setCurrentObject(page, QItemSelectionModel::ClearAndSelect);
        editor.componentAdd();
        QCOMPARE(editor.currentModelObject()->displayText(), QStringLiteral("RpMainData1"));

        modals.answer(QMessageBox::Ok).answer(chooseClass(QStringLiteral("RpMainData")));
        // Child 0 is the band named RpMainData. Deleting it frees that name, while RpMainData1
        // stays.
        editor.selectionModel()->setCurrentObject(page->child(0), QItemSelectionModel::ClearAndSelect);
        editor.componentDelete();
        editor.selectionModel()->setCurrentObject(page, QItemSelectionModel::ClearAndSelect);
        editor.componentAdd();
        // The new band takes the freed name without a number but goes to the end, so the numbered
        // one now stands first.
        QCOMPARE(treeTexts(page), (QStringList{"Страница", "  RpMainData1", "  RpMainData"}));
        QVERIFY(editor.treeModel()->checkModel(false));
        // Three class dialogs and one question about deleting; a further dialog would raise the
        // count.
        QCOMPARE(modals.seen().size(), 4);
    }

    void addCancelledOrRefused()
    {
        ModalScript modals;
        Editing e;
        Notifications seen(e.editor);
        // The first dialog is cancelled. The second chooses a page header, which is offered
        // although the page has one, and the report then refuses it. Neither way may send a
        // notification.
        modals.answer(QDialog::Rejected).answer(chooseClass(QStringLiteral("RpPageHeader")));
        e.select("Лист");
        e.editor.componentAdd();
        e.editor.componentAdd();
        QCOMPARE(modals.seen().size(), 2);
        QCOMPARE(seen.counts(), (QList<int>{0, 0, 0, 0, 0}));
        // A refused object must not be left in the report without a row, which comparing the two
        // trees would show.
        QCOMPARE(e.tree(), e.reportTree());
    }

    // Rows that take no class show no dialog (any dialog would fail the test).
    void addUnderLeafShowsNoDialog_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("memo") << "Лист/PageHeader/Title";
        QTest::newRow("parameter") << "Параметры/Day";
        QTest::newRow("database") << "Базы данных/Db1";
        QTest::newRow("data set") << "Данные/Rows";
        QTest::newRow("report") << "";
    }

    void addUnderLeafShowsNoDialog()
    {
        QFETCH(QString, path);
        Editing e;
        // An empty path stands for the report's own row, which has no name in the path notation
        // and is selected directly.
        if (path.isEmpty())
            e.editor.selectionModel()->setCurrentObject(e.editor.treeModel()->root(), QItemSelectionModel::ClearAndSelect);
        else
            e.select(path);
        const QStringList before = e.tree();
        e.editor.componentAdd();
        QCOMPARE(e.tree(), before);
    }

    // A copied data band comes back whole: header, memos, footer, with their values,
    // under free names, in one new row of the tree.
    void copyPasteBandDepthFirst()
    {
        Editing e;
        e.select("Лист/RowBand");
        e.editor.componentCopy();
        e.select("Лист");
        // Created after the copy and the selection, so only the paste is counted. One inserted row
        // is expected for the whole band, not one for each of its memos.
        Notifications seen(e.editor);
        e.editor.componentPaste();
        QCOMPARE(seen.counts(), (QList<int>{1, 0, 0, 0, 1}));
        // Only the band is renamed, because its name is taken on the page. The objects inside keep
        // theirs, as they meet no others in the new band.
        QCOMPARE(treeTexts(e.node("Лист/RowBand1")),
                 (QStringList{"RowBand1", "  DataHeader", "    Columns", "  RowText", "  RowWeight", "  DataFooter",
                              "    Total"}));
        QCOMPARE(e.editor.currentModelObject(), e.node("Лист/RowBand1"));
        auto *source = qobject_cast<RpMainData *>(e.node("Лист/RowBand")->reportObject());
        auto *copy = qobject_cast<RpMainData *>(e.node("Лист/RowBand1")->reportObject());
        // The copy has to be an object of its own; sharing the source would make every comparison
        // below true by itself.
        QVERIFY(copy && copy != source);
        QCOMPARE(copy->dataSetName(), source->dataSetName());
        QCOMPARE(copy->height(), source->height());
        // Graphic object 1 is RowWeight, since header and footer are not counted. Its text and
        // position show that values of inner objects are copied, not only their names.
        auto *memo = qobject_cast<RpMemo *>(copy->graphicObject(1));
        QCOMPARE(memo->data(), QStringList{"[Rows.Weight]"});
        QCOMPARE(memo->pos(), QPointF(10, 0));
        // The memo in the footer lies one level deeper, so it shows that the copying goes down
        // through all levels.
        QCOMPARE(qobject_cast<RpMemo *>(copy->dataFooter()->graphicObject(0))->data(),
                 qobject_cast<RpMemo *>(source->dataFooter()->graphicObject(0))->data());
        QCOMPARE(e.tree(), e.reportTree());
        // The clipboard stays: a second paste gives a second copy.
        e.select("Лист");
        // The first paste made RowBand1 current and a data band takes no data band, so the page
        // was selected again. RowBand and RowBand1 are now taken, which gives RowBand2.
        e.editor.componentPaste();
        QVERIFY(e.node("Лист/RowBand2"));
    }

    void copyPasteMemoInSameBand()
    {
        Editing e;
        e.select("Лист/PageHeader/Title");
        e.editor.componentCopy();
        e.select("Лист/PageHeader");
        e.editor.componentPaste();
        // The source itself holds the name Title in this band, so the copy becomes Title1 and goes
        // to the end.
        QCOMPARE(treeTexts(e.node("Лист/PageHeader")), (QStringList{"PageHeader", "  Title", "  Title1"}));
        QCOMPARE(e.tree(), e.reportTree());
    }

    // Cut and paste moves a memo to the end of another band, in one move notification.
    void cutPasteMovesMemo()
    {
        Editing e;
        e.select("Лист/RowBand/RowText");
        // Kept to show that the paste moves this very object and does not make a copy and delete
        // the original.
        QPointer<QObject> memo = e.node("Лист/RowBand/RowText")->reportObject();
        // A cut only puts the node on the clipboard. The row stays where it is until the paste,
        // which is why the paste is announced as a move.
        e.editor.componentCut();
        e.select("Лист/PageHeader");
        Notifications seen(e.editor);
        e.editor.componentPaste();
        QCOMPARE(seen.counts(), (QList<int>{0, 1, 0, 0, 1}));
        // RowText keeps its name, since no other object in the page header has it.
        QCOMPARE(treeTexts(e.node("Лист/PageHeader")), (QStringList{"PageHeader", "  Title", "  RowText"}));
        QCOMPARE(memo->parent(), e.node("Лист/PageHeader")->reportObject());
        QCOMPARE(e.tree(), e.reportTree());
        // A cut can be pasted once: the clipboard is empty afterwards, while after a copy it
        // stays.
        QVERIFY(!e.editor.clipboard());
    }

    void cutBandPasteDoesNothing()
    {
        Editing e;
        e.select("Лист/RowBand");
        e.editor.componentCut();
        e.select("Лист");
        const QStringList before = e.tree();
        e.editor.componentPaste();
        QCOMPARE(e.tree(), before);
        // The paste had no effect, so the band also stays on the clipboard, unlike after a cut
        // that was pasted.
        QCOMPARE(e.editor.clipboard(), e.node("Лист/RowBand"));
    }

    void pasteOfDeletedNodeDoesNothing()
    {
        ModalScript modals;
        modals.answer(QMessageBox::Ok);
        Editing e;
        e.select("Лист/PageHeader/Title");
        e.editor.componentCopy();
        e.editor.componentDelete();
        // The clipboard refers to a node of the tree, so deleting that node has to empty it;
        // otherwise the next paste would reach for a deleted node.
        QVERIFY(!e.editor.clipboard());
        e.select("Лист/PageHeader");
        const QStringList before = e.tree();
        e.editor.componentPaste();
        QCOMPARE(e.tree(), before);
    }

    void moveUpAndDown()
    {
        Editing e;
        // RowWeight is row 2 of its band, behind DataHeader and RowText, so it has exactly one
        // memo to pass.
        e.select("Лист/RowBand/RowWeight");
        Notifications seen(e.editor);
        e.editor.componentMoveUp();
        QCOMPARE(seen.counts(), (QList<int>{0, 1, 0, 0, 1}));
        // The first two texts are the band and DataHeader; mid(2, 3) leaves Columns and the two
        // memos, which have changed places.
        QCOMPARE(treeTexts(e.node("Лист/RowBand")).mid(2, 3), (QStringList{"    Columns", "  RowWeight", "  RowText"}));
        QCOMPARE(e.tree(), e.reportTree());
        // The moved row stays current, so the move down that follows needs no new selection.
        QCOMPARE(e.editor.currentModelObject(), e.node("Лист/RowBand/RowWeight"));
        e.editor.componentMoveDown();
        // The spies keep counting, so 2 means one move for each command.
        QCOMPARE(seen.moved.count(), 2);
        QCOMPARE(e.tree(), e.reportTree());

        // Databases are ordered in the storage's list and not as children of a band, so their move
        // is tried separately.
        e.select("Базы данных/Db3");
        e.editor.componentMoveUp();
        QCOMPARE(treeTexts(e.node("Базы данных")), (QStringList{"Базы данных", "  Db1", "  Db3", "  Db2"}));
        QCOMPARE(e.tree(), e.reportTree());
    }

    void moveThatCannotApply_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("delta");
        QTest::newRow("first memo up") << "Лист/RowBand/RowText" << -1;
        QTest::newRow("page header up") << "Лист/PageHeader" << -1;
        QTest::newRow("page footer down") << "Лист/PageFooter" << 1;
        // The row below is the page footer, and a data band passes only other data bands.
        QTest::newRow("only data band down") << "Лист/RowBand" << 1;
        // Groups and the page have fixed places, so they do not move in either direction.
        QTest::newRow("group") << "Данные" << 1;
        QTest::newRow("page") << "Лист" << -1;
    }

    void moveThatCannotApply()
    {
        QFETCH(QString, path);
        QFETCH(int, delta);
        Editing e;
        e.select(path);
        Notifications seen(e.editor);
        const QStringList before = e.tree();
        if (delta < 0)
            e.editor.componentMoveUp();
        else
            e.editor.componentMoveDown();
        QCOMPARE(e.tree(), before);
        // A move that cannot apply must not send the changed signal either, since the template is
        // as it was.
        QCOMPARE(seen.counts(), (QList<int>{0, 0, 0, 0, 0}));
    }

    // The report, its groups and the page are not deleted; what else is selected is,
    // each in one remove notification (a band's memos go with it).
    void deleteSkipsReportAndGroupRows()
    {
        ModalScript modals;
        // One answer is queued, because the question is asked once for the whole selection.
        modals.answer(QMessageBox::Ok);
        Editing e;
        ReportTreeSelectionModel *selection = e.editor.selectionModel();
        // Of the six rows the report, the group and the page are passed over. Title lies inside
        // PageHeader, which is selected too, and must not be deleted a second time after its band.
        selection->selectObjects({e.editor.treeModel()->root(), e.node("Данные"), e.node("Лист"),
                                  e.node("Лист/PageHeader"), e.node("Лист/PageHeader/Title"), e.node("Данные/Rows")},
                                 QItemSelectionModel::ClearAndSelect);
        Notifications seen(e.editor);
        e.editor.componentDelete();
        QCOMPARE(modals.seen().at(0).text, QStringLiteral("Удалить выбранные объекты?"));
        // Two removals remain, PageHeader together with Title, and Rows, each with its own changed
        // signal.
        QCOMPARE(seen.counts(), (QList<int>{0, 0, 2, 0, 2}));
        QVERIFY(!e.editor.report()->pageTemplate()->pageHeader());
        QVERIFY(e.editor.report()->dataStorage()->dataSets().isEmpty());
        QVERIFY(e.editor.treeModel()->root());
        QVERIFY(e.node("Данные") && e.node("Лист"));
        QCOMPARE(e.tree(), e.reportTree());
    }

    // The question's default is No: Enter deletes nothing.
    void deleteDefaultsToNo()
    {
        ModalScript modals;
        modals.answer([](QDialog *d) {
            auto *box = qobject_cast<QMessageBox *>(d);
            // The answer depends on the default button: No when No is the default, otherwise Ok.
            // With another default the memo would be deleted and the comparison of the trees would
            // fail.
            return box && box->defaultButton() == box->button(QMessageBox::No) ? int(QMessageBox::No)
                                                                                : int(QMessageBox::Ok);
        });
        Editing e;
        e.select("Лист/PageHeader/Title");
        const QStringList before = e.tree();
        e.editor.componentDelete();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(e.tree(), before);
    }

    void savedTemplateLoadsBackEqual()
    {
        ModalScript modals;
        modals.answer(chooseClass(QStringLiteral("RpShape")));
        Editing e;
        e.select("Лист/PageFooter");
        // A shape is added first, so the saved template differs from the file that was loaded.
        e.editor.componentAdd();
        QSignalSpy saved(&e.editor, &ReportEditor::projectSave);
        const QString copy = QDir::current().absoluteFilePath(QStringLiteral("copy.xml"));
        QVERIFY(e.editor.saveReportAs(copy));
        QCOMPARE(saved.count(), 1);
        // After a successful save under another name the editor goes on with the new file.
        QCOMPARE(e.editor.fileName(), copy);
        const QStringList edited = e.tree();

        ReportEditor again;
        QVERIFY(again.loadReport(copy));
        QCOMPARE(treeTexts(again.treeModel()->root()), edited);
        // Every stored value of every object as it was when saved, not only the tree.
        reporttree::compareTrees(again.report(), e.editor.report());
    }

    // The demo's templates opened, saved and opened again give back every value of the
    // files as they were opened.
    void theDemoTemplatesLoadBackEqual_data()
    {
        QTest::addColumn<QString>("file");
        // WEM_DEMO_DIR has to be defined by the build as a string literal, since the compiler
        // joins it with the path that follows.
        const QDir reports(QStringLiteral(WEM_DEMO_DIR "/reports"));
        const QStringList files = reports.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
        // Without this check an empty folder would give no rows, and nothing would be compared.
        QVERIFY(!files.isEmpty());
        for (const QString &name : files)
            QTest::newRow(qPrintable(name)) << reports.filePath(name);
    }

    void theDemoTemplatesLoadBackEqual()
    {
        QFETCH(QString, file);
        // This report is loaded and never saved, so it stays the reference even if saving should
        // change the report it writes.
        ReportEditor opened;
        QVERIFY2(opened.loadReport(file), qPrintable(LSFilter::errorString()));
        ReportEditor saving;
        QVERIFY(saving.loadReport(file));
        const QString copy = QDir::current().absoluteFilePath(QStringLiteral("demo-copy.xml"));
        QVERIFY2(saving.saveReportAs(copy), qPrintable(LSFilter::errorString()));
        ReportEditor again;
        QVERIFY2(again.loadReport(copy), qPrintable(LSFilter::errorString()));
        reporttree::compareTrees(again.report(), opened.report());
    }

    // A template that cannot be read, or holds no page, leaves the open one as it was,
    // and says why.
    void failedLoadKeepsOpenTemplate_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason"); // empty: the reader's own
        // Empty bytes mean that no file is written at all.
        QTest::newRow("missing") << QByteArray() << QString();
        // Both objects are opened and neither is closed, so the text ends in the middle of the
        // tree.
        QTest::newRow("truncated") << QByteArray("<?xml version=\"1.0\"?>\n<object class=\"Report\" name=\"R\">\n"
                                                 "<object class=\"RpPage\" name=\"P\">")
                                   << QString();
        // Well-formed XML, but its root is not a report.
        QTest::newRow("foreign root") << QByteArray("<?xml version=\"1.0\"?>\n<object class=\"WemProject\" name=\"P\"/>\n")
                                      << QString();
        QTest::newRow("not XML") << QByteArray("report") << QString();
        // The reader accepts this file; the refusal is the editor's own, so the expected reason is
        // given here.
        QTest::newRow("no page") << QByteArray("<?xml version=\"1.0\"?>\n<object class=\"Report\" name=\"R\"/>\n")
                                 << QStringLiteral("В шаблоне нет страницы.");
    }

    void failedLoadKeepsOpenTemplate()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        Editing e;
        const QString bad = QDir::current().absoluteFilePath(QStringLiteral("bad.xml"));
        // Removes what an earlier row wrote, so that the row "missing" really finds no file.
        QFile::remove(bad);
        if (!bytes.isEmpty())
            writeBytes(bad, bytes);
        // The pointer is kept to show that the same report stays open, and not an equal one loaded
        // anew.
        Report *open = e.editor.report();
        const QStringList before = e.tree();
        QSignalSpy reset(e.editor.treeModel(), &QAbstractItemModel::modelReset);
        QSignalSpy opened(&e.editor, &ReportEditor::projectOpen);
        QVERIFY(!e.editor.loadReport(bad));
        if (reason.isEmpty()) {
            QVERIFY(!LSFilter::errorString().isEmpty());
            // When the reader fails, the editor hands on the reader's message unchanged.
            QCOMPARE(e.editor.errorString(), LSFilter::errorString());
        } else {
            QCOMPARE(e.editor.errorString(), reason);
        }
        QCOMPARE(e.editor.report(), open);
        QCOMPARE(e.editor.fileName(), e.path);
        QCOMPARE(e.tree(), before);
        // The failure has to be known before the tree is touched: no reset means that views keep
        // their selection and expanded rows.
        QCOMPARE(reset.count(), 0);
        QCOMPARE(opened.count(), 0);
    }

    void failedSaveKeepsFileName()
    {
        Editing e;
        // Folders cannot be created under /proc, so this save fails whatever rights the test runs
        // with.
        QVERIFY(!e.editor.saveReportAs(QStringLiteral("/proc/no/such/folder/report.xml")));
        QCOMPARE(e.editor.fileName(), e.path);
        QVERIFY(!LSFilter::errorString().isEmpty());
        QCOMPARE(e.editor.errorString(), LSFilter::errorString());
        ReportEditor unnamed;
        unnamed.newReport();
        // A new template has no file name, and an empty name given directly is refused in the same
        // way.
        QVERIFY(!unnamed.saveReport());
        QVERIFY(!unnamed.saveReportAs(QString()));
    }

    void copyPropertiesSkipsNameAndMissing()
    {
        // The two classes share some properties, such as the position, while the text belongs only
        // to the memo and the shape style only to the shape.
        RpMemo from;
        from.setObjectName(QStringLiteral("From"));
        from.setData({QStringLiteral("[A]")});
        from.setPos(QPointF(1, 2));
        RpShape to;
        to.setObjectName(QStringLiteral("To"));
        ReportEditor::copyProperties(&from, &to);
        QCOMPARE(to.objectName(), QStringLiteral("To"));
        QCOMPARE(to.pos(), QPointF(1, 2));
        // The memo's size was never set, so its default is copied like any other value.
        QCOMPARE(to.size(), from.size());
        // The memo has no shape style, so the shape keeps its own; the memo's text finds no place
        // in the shape and is skipped.
        QCOMPARE(to.shapeStyle(), RpShape::rectangle);
    }
};

WEM_TEST_MAIN(TestReportEditor)
#include "tst_reporteditor.moc"
