// The report designer's nodes and its tree model: the tree of a new and of a loaded
// template, the classes each node takes, moves and deletions in the report, the model's
// notifications, and the rebuild after the report changed behind the nodes' back.

#include "tests/reports/designertemplate.h"
#include "tests/support/wemtest.h"

#include "reports/designer/reporttreeselectionmodel.h"
#include "reports/designer/rmobandabstract.h"
#include "reports/designer/rmopage.h"
#include "reports/engine/lsfilter.h"
#include "reports/engine/rpdatastorage.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>

#include <memory>

using namespace designertest;

namespace {

// The rows of fullListing() depth first, the report itself on top, two spaces for each level. Both
// the model's texts and the nodes' texts are compared with it, so a change in that template has to
// be repeated here. Paths given to node() leave out the first row, as in "Лист/RowBand/RowText".
const QStringList listingTree{
    "Новый отчёт",     "  Параметры", "    Day",         "  Базы данных", "    Db1",         "    Db2",
    "    Db3",         "  Данные",    "    Rows",        "  Лист",        "    PageHeader",  "      Title",
    "    RowBand",     "      DataHeader", "        Columns", "      RowText", "      RowWeight", "      DataFooter",
    "        Total",   "    PageFooter",   "      PageNumber"};

// A report in a tree model that a tester watches.
struct Tree
{
    // Declared first and so destroyed last: the tester, the selection and the model go before the
    // objects that the nodes point to.
    std::unique_ptr<Report> report;
    ReportTreeModel model;
    ReportTreeSelectionModel selection{&model};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};

    // Takes ownership of the report. The tester member already exists when this body runs, so it
    // also watches the step from an empty model to a full one.
    explicit Tree(Report *r) : report(r) { model.setReport(report.get()); }
    // Runs before any member is destroyed, so the model lets go of the report while all of its
    // objects are still alive.
    ~Tree() { model.setReport(nullptr); }
    // The path is relative to the root row, with a slash between names. A path that leads nowhere
    // gives null, which the removal tests rely on.
    ReportModelObject *node(const QString &path) const { return nodeAt(model.root(), path); }
};

// Databases are read from the storage's own list, because that list holds the order that
// moveReportChild changes for them.
QStringList databaseNames(Report *report)
{
    QStringList names;
    for (RpDbIBPP *database : report->dataStorage()->databases())
        names << database->objectName();
    return names;
}

} // namespace

// QtTest runs each private slot as a test; a slot ending in _data fills the table, and its partner
// runs once per row. The tests build their own reports and nodes, so no row or test depends on
// what another did to a tree.
class TestReportDesignerTree : public QObject
{
    Q_OBJECT
private slots:
    void newTemplateShowsGroupsThenPage()
    {
        auto *report = new Report;
        report->addChild(new RpPage);
        Tree tree(report);
        QCOMPARE(modelTexts(&tree.model), (QStringList{"Новый отчёт", "  Параметры", "  Базы данных", "  Данные", "  Страница"}));
        // The three groups take rows 0 to 2, which puts the page at row 3.
        QCOMPARE(tree.model.root()->pageNode(), tree.model.root()->child(3));
        // With false, checkModel only compares the nodes with the report and answers whether they
        // agree. With true it also rebuilds a tree that differs, but still answers false for that
        // call.
        QVERIFY(tree.model.checkModel(false));
    }

    void loadedTemplateShowsItsObjectsInOrder()
    {
        // The built report is only saved. The tree under test comes from a second report read back
        // from the file, so the order of rows has to survive both writing and reading.
        std::unique_ptr<Report> built(fullListing());
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("listing.xml"));
        LSFilter filter;
        QVERIFY(filter.save(path, built.get()));
        auto *loaded = new Report;
        loaded->clear();
        RpClassFactory factory;
        QVERIFY(filter.load(path, loaded, &factory));
        Tree tree(loaded);
        // The same listing is read twice, once through the item model's interface and once by
        // walking the nodes, so an error in only one of the two ways shows.
        QCOMPARE(modelTexts(&tree.model), listingTree);
        QCOMPARE(treeTexts(tree.model.root()), listingTree);
        QVERIFY(tree.model.checkModel(false));

        auto *rows = qobject_cast<RMOBandAbstract *>(tree.node("Лист/RowBand"));
        QVERIFY(rows);
        // dataHeaderChild and dataFooterChild count only rows of their kind, while child counts
        // all of them. RowBand holds DataHeader, RowText, RowWeight and DataFooter, so footer 0 is
        // child 3. An index outside the kind's range gives null.
        QCOMPARE(rows->dataHeaderChild(0), rows->child(0));
        QCOMPARE(rows->dataHeaderChild(0)->kind(), int(RMOBandAbstract::DataHeader));
        QCOMPARE(rows->dataFooterChild(0), rows->child(3));
        QCOMPARE(rows->dataFooterChild(0)->kind(), int(RMOBandAbstract::DataFooter));
        QVERIFY(!rows->dataHeaderChild(1));
        QVERIFY(!rows->dataFooterChild(-1));
        // reportRow is the object's place in the report: DataHeader is 0 and RowText is 1, so
        // RowWeight is 2. For a database it is the place in the database list.
        QCOMPARE(tree.node("Лист/RowBand/RowWeight")->reportRow(), 2);
        QCOMPARE(tree.node("Базы данных/Db2")->reportRow(), 1);
    }

    void childClasses_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("classes");
        // The page offers a header and a footer even when it has both.
        QTest::newRow("page") << "Лист" << QStringList{"RpPageHeader", "RpPageFooter", "RpMainData"};
        QTest::newRow("page header") << "Лист/PageHeader" << QStringList{"RpMemo", "RpShape"};
        QTest::newRow("data header") << "Лист/RowBand/DataHeader" << QStringList{"RpMemo", "RpShape"};
        // RowBand already holds a header and a footer, yet both are still offered. The offer
        // follows the kind of row; the refusal of a second one comes from createChild.
        QTest::newRow("data band") << "Лист/RowBand"
                                   << QStringList{"RpMemo", "RpShape", "RpDataHeader", "RpDataFooter"};
        QTest::newRow("databases") << "Базы данных" << QStringList{"RpDbIBPP"};
        QTest::newRow("data sets") << "Данные"
                                   << QStringList{"RpDataSetCsv", "RpDataSetExt", "RpDataSetSql", "RpDataSetTest"};
        QTest::newRow("parameters") << "Параметры"
                                    << QStringList{"RpPrmInt", "RpPrmDate", "RpPrmTime", "RpPrmComboBox",
                                                   "RpPrmSqlComboBox"};
        // Rows that take nothing have an empty list, so the loop over the classes does not run for
        // them.
        QTest::newRow("memo") << "Лист/PageHeader/Title" << QStringList{};
        QTest::newRow("database") << "Базы данных/Db1" << QStringList{};
    }

    void childClasses()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, classes);
        Tree tree(fullListing());
        ReportModelObject *node = tree.node(path);
        QVERIFY(node);
        // The order of the names counts too, since the class dialog shows them in this order.
        QCOMPARE(node->childClassNames(), classes);
        for (const QString &name : classes) {
            QVERIFY(node->canAddClass(name));
            // Class names are matched with their case: RpMemo is accepted and rpmemo is not.
            QVERIFY(!node->canAddClass(name.toLower()));
        }
    }

    // A class the report object refuses or the factory does not know adds nothing.
    void createChildRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("className");
        // This class is in the page's offered list, so the refusal happens after that list has
        // been consulted. RpMemo under a page, in contrast, is not offered at all.
        QTest::newRow("second page header") << "Лист" << "RpPageHeader";
        QTest::newRow("second data footer") << "Лист/RowBand" << "RpDataFooter";
        QTest::newRow("memo under the page") << "Лист" << "RpMemo";
        QTest::newRow("unknown class") << "Лист/PageHeader" << "RpLabel";
        QTest::newRow("band in a group") << "Данные" << "RpMainData";
    }

    void createChildRefused()
    {
        QFETCH(QString, path);
        QFETCH(QString, className);
        Tree tree(fullListing());
        ReportModelObject *node = tree.node(path);
        // A group has no report object, so its count stays 0 and is not compared. For the others
        // the raw QObject children are counted, which would reveal a refused object left hanging
        // on its parent.
        const int qtChildren = node->reportObject() ? node->reportObject()->children().size() : 0;
        QVERIFY(!node->createChild(className));
        if (node->reportObject())
            QCOMPARE(node->reportObject()->children().size(), qtChildren);
        QVERIFY(tree.model.checkModel(false));
    }

    void createChildMakesNodeOutsideTheList()
    {
        Tree tree(fullListing());
        ReportModelObject *page = tree.node("Лист");
        // createChild changes the report at once but only prepares the node: its parent is set,
        // while the page's list of rows does not contain it yet. insertObject has to follow to
        // bring tree and report together.
        ReportModelObject *band = page->createChild(QStringLiteral("RpMainData"));
        QVERIFY(band);
        QCOMPARE(band->parent(), page);
        // Row -1 means that the parent does not list the node.
        QCOMPARE(band->row(), -1);
        // PageHeader is 0 and RowBand is 1, so the new data band gets place 2, in front of
        // PageFooter although it was added last.
        QCOMPARE(band->reportRow(), 2);
        // The report now has an object that the tree does not show, so the check fails until the
        // node is inserted.
        QVERIFY(!tree.model.checkModel(false));
        QVERIFY(tree.model.insertObject(band, page, band->reportRow()));
        QVERIFY(tree.model.checkModel(false));
    }

    // moveReportChild moves the report object and answers the places it moved.
    void moveInReport_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("moved");
        QTest::addColumn<QStringList>("siblingsAfter");
        // Data bands change places only among themselves. RowBand is the first of them, so the
        // page header above is no target and the answer is 0.
        QTest::newRow("first data band up") << "Лист/RowBand" << -1 << 0
                                            << QStringList{"PageHeader", "RowBand", "Band2", "PageFooter"};
        QTest::newRow("last data band down past the footer")
            << "Лист/Band2" << 1 << 0 << QStringList{"PageHeader", "RowBand", "Band2", "PageFooter"};
        QTest::newRow("data band down") << "Лист/RowBand" << 1 << 1
                                        << QStringList{"PageHeader", "Band2", "RowBand", "PageFooter"};
        QTest::newRow("page header down") << "Лист/PageHeader" << 1 << 0
                                          << QStringList{"PageHeader", "RowBand", "Band2", "PageFooter"};
        QTest::newRow("last memo down") << "Лист/RowBand/RowWeight" << 1 << 0
                                        << QStringList{"DataHeader", "RowText", "RowWeight", "DataFooter"};
        QTest::newRow("memo up") << "Лист/RowBand/RowWeight" << -1 << -1
                                 << QStringList{"DataHeader", "RowWeight", "RowText", "DataFooter"};
        QTest::newRow("second database up") << "Базы данных/Db2" << -1 << -1 << QStringList{"Db2", "Db1", "Db3"};
        // A delta that is too large is cut to the room there is: Db1 stands at 0 of three, so a
        // request for 5 places moves it by 2.
        QTest::newRow("database far down") << "Базы данных/Db1" << 5 << 2 << QStringList{"Db2", "Db3", "Db1"};
    }

    void moveInReport()
    {
        QFETCH(QString, path);
        QFETCH(int, delta);
        QFETCH(int, moved);
        QFETCH(QStringList, siblingsAfter);
        Report *report = fullListing();
        // A second data band gives RowBand something to change places with. It is added before the
        // tree is built, so tree and report agree at the start.
        report->pageTemplate()->addChild(reportbuild::band<RpMainData>(QStringLiteral("Band2"), 1.0));
        Tree tree(report);
        ReportModelObject *node = tree.node(path);
        ReportModelObject *parentNode = node->parentModelObject();
        // Taken from the report object and not from the parent node, because the parent node of a
        // database is a group, which has no report object.
        QObject *parentObject = node->reportObject()->parent();
        QCOMPARE(parentNode->moveReportChild(node->reportObject(), delta), moved);
        QStringList siblings;
        if (qobject_cast<RpDbIBPP *>(node->reportObject())) {
            siblings = databaseNames(report);
        } else {
            auto *owner = qobject_cast<ILSFilterClass *>(parentObject);
            // child(i) answers null past the last child, and that ends the loop.
            for (int i = 0; QObject *child = owner->child(i); ++i)
                siblings << child->objectName();
        }
        QCOMPARE(siblings, siblingsAfter);
        // The nodes stay where they were until the caller moves them.
        QCOMPARE(tree.model.checkModel(false), moved == 0);
        if (moved != 0) {
            // reportRow is read after the report has changed, so it already is the new place, and
            // the node only has to follow. With nothing moved this call is left out, because
            // moveObject answers false for a node's own row.
            QVERIFY(tree.model.moveObject(node, parentNode, node->reportRow()));
            QVERIFY(tree.model.checkModel(false));
        }
    }

    void movedDatabaseIsSavedInItsNewPlace()
    {
        Tree tree(fullListing());
        ReportModelObject *db2 = tree.node("Базы данных/Db2");
        // Only the report is changed here and the node is left behind, since saving reads the
        // report and not the tree.
        QCOMPARE(db2->parentModelObject()->moveReportChild(db2->reportObject(), -1), -1);
        const QString path = QStringLiteral("moved.xml");
        QVERIFY(LSFilter().save(path, tree.report.get()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray xml = file.readAll();
        // Databases are written in the order of the storage's list, so after the move Db2 has to
        // stand before Db1 in the file.
        QVERIFY(xml.indexOf("name=\"Db2\"") < xml.indexOf("name=\"Db1\""));
    }

    // The object goes with everything in it; the node stays, unbound and childless.
    void removeReportObject_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("page header with its memo") << "Лист/PageHeader";
        QTest::newRow("data band") << "Лист/RowBand";
        QTest::newRow("data header") << "Лист/RowBand/DataHeader";
        QTest::newRow("memo") << "Лист/RowBand/RowText";
        QTest::newRow("database") << "Базы данных/Db2";
        QTest::newRow("parameter") << "Параметры/Day";
    }

    void removeReportObject()
    {
        QFETCH(QString, path);
        Tree tree(fullListing());
        ReportModelObject *node = tree.node(path);
        // A QPointer becomes null when its object is destroyed, so the deletion can be checked
        // without touching freed memory.
        QPointer<QObject> object = node->reportObject();
        QList<QPointer<QObject>> inner;
        // findChildren goes through all levels. For RowBand this includes the header, the footer
        // and the memos inside them, and it has to be gathered before the removal.
        for (QObject *child : object->findChildren<QObject *>())
            inner << child;
        QVERIFY(node->removeReportObject());
        QVERIFY(object.isNull());
        for (const QPointer<QObject> &child : inner)
            QVERIFY(child.isNull());
        QVERIFY(!node->reportObject());
        QCOMPARE(node->childCount(), 0);
        QVERIFY(!node->isConsistent());
        // A node without its object still answers with a text, so a view that draws the row before
        // the rebuild has something to show.
        QVERIFY(!node->displayText().isEmpty());
        QVERIFY(!tree.model.checkModel(false));
        // The rebuild heals the tree: the row is gone.
        QVERIFY(!tree.model.checkModel(true));
        QVERIFY(tree.model.checkModel(false));
        // The row is looked up again by its path; the old node pointer is not used after the
        // rebuild.
        QVERIFY(!tree.node(path));
    }

    // A group shows no report object: it can be neither accepted elsewhere nor removed.
    void groupRowsHaveNoReportObject()
    {
        Tree tree(fullListing());
        for (const QString &group : {QStringLiteral("Параметры"), QStringLiteral("Базы данных"), QStringLiteral("Данные")}) {
            ReportModelObject *node = tree.node(group);
            QVERIFY(!node->reportObject());
            QVERIFY(!node->removeReportObject());
            QVERIFY(!tree.node("Лист")->canAcceptChild(node));
            // This includes the group "Параметры" asked to accept itself.
            QVERIFY(!tree.node("Параметры")->canAcceptChild(node));
        }
        QVERIFY(tree.model.checkModel(false));
    }

    void headerAndItemData()
    {
        Tree tree(fullListing());
        QCOMPARE(tree.model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("www"));
        QVERIFY(!tree.model.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
        QVERIFY(!tree.model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
        const QModelIndex memo = tree.model.indexOfObject(tree.node("Лист/PageHeader/Title"));
        // The user role carries the node's address as a number, which lets a row be found from a
        // node with match().
        QCOMPARE(memo.data(Qt::UserRole).toULongLong(), quint64(quintptr(tree.node("Лист/PageHeader/Title"))));
        // The flags are compared as a whole, so a row must not be editable, checkable or open to
        // dragging either.
        QCOMPARE(tree.model.flags(memo), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        QCOMPARE(tree.model.flags(QModelIndex()), Qt::NoItemFlags);
        // The user-role match finds the same row the model answers.
        const QModelIndexList hits = tree.model.match(tree.model.index(0, 0), Qt::UserRole, memo.data(Qt::UserRole), 1,
                                                      Qt::MatchRecursive | Qt::MatchWrap | Qt::MatchExactly);
        // value(0) gives an invalid index when nothing was found, so a failed search ends in a
        // failed comparison and not in a read past the end of the list.
        QCOMPARE(hits.value(0), memo);
    }

    void emptyModelAndUnknownObjects()
    {
        ReportTreeModel model;
        ReportTreeSelectionModel selection(&model);
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!selection.currentObject());
        // Without a report there is nothing to agree with or to rebuild from, so the answer is
        // false even with true.
        QVERIFY(!model.checkModel(true));

        Tree tree(fullListing());
        ReportModelObject *memo = tree.node("Лист/PageHeader/Title");
        tree.selection.setCurrentObject(memo, QItemSelectionModel::ClearAndSelect);
        // A node that belongs to no model. Setting it or null as current is ignored completely:
        // despite ClearAndSelect, neither the current row nor the selection is cleared.
        RMOPage stranger;
        tree.selection.setCurrentObject(nullptr, QItemSelectionModel::ClearAndSelect);
        tree.selection.setCurrentObject(&stranger, QItemSelectionModel::ClearAndSelect);
        QCOMPARE(tree.selection.currentObject(), memo);
        QCOMPARE(tree.selection.selectedObjects(), QList<ReportModelObject *>{memo});
        QVERIFY(!tree.model.indexOfObject(&stranger).isValid());
    }

    void selectedReportObjectsOfGroupRowIsNull()
    {
        Tree tree(fullListing());
        ReportModelObject *band = tree.node("Лист/PageHeader");
        tree.selection.selectObjects({tree.node("Данные"), band}, QItemSelectionModel::ClearAndSelect);
        QVERIFY(tree.selection.isObjectSelected(band));
        const QList<QObject *> objects = tree.selection.selectedReportObjects();
        QCOMPARE(objects.size(), 2);
        // A selected group adds a null entry and is not left out, so callers of
        // selectedReportObjects have to check each entry.
        QVERIFY(objects.contains(nullptr));
        QVERIFY(objects.contains(band->reportObject()));
        tree.selection.selectObject(band, QItemSelectionModel::Deselect);
        QVERIFY(!tree.selection.isObjectSelected(band));
    }

    // Moves within one parent: to the row itself nothing, to the next row the views are
    // told the destination row + 2 and the node ends one row lower.
    void moveWithinParent()
    {
        Tree tree(fullListing());
        ReportModelObject *band = tree.node("Лист/RowBand");
        ReportModelObject *text = tree.node("Лист/RowBand/RowText");
        QSignalSpy moving(&tree.model, &QAbstractItemModel::rowsAboutToBeMoved);
        QSignalSpy changed(&tree.model, &ReportTreeModel::changed);
        // RowText stands at row 1, behind DataHeader, so this asks for the place it already has.
        QVERIFY(!tree.model.moveObject(text, band, 1));
        QCOMPARE(moving.count(), 0);
        QVERIFY(tree.model.moveObject(text, band, 2));
        QCOMPARE(moving.count(), 1);
        // Argument 4 of the signal is the destination row, which Qt counts before the row is taken
        // out. From row 1, destination 2 would mean "in front of row 2", where the node already
        // is; 3 puts it behind RowWeight, and it ends at row 2.
        QCOMPARE(moving.at(0).at(4).toInt(), 3);
        QCOMPARE(text->row(), 2);
        QCOMPARE(changed.count(), 1);
    }

    void moveToParentThatRefuses()
    {
        Tree tree(fullListing());
        QSignalSpy changed(&tree.model, &ReportTreeModel::changed);
        // A page takes no memos and the data sets take no databases. Such a move is refused before
        // anything is announced, so tree and signals stay untouched.
        QVERIFY(!tree.model.moveObject(tree.node("Лист/RowBand/RowText"), tree.node("Лист"), 0));
        QVERIFY(!tree.model.moveObject(tree.node("Базы данных/Db1"), tree.node("Данные"), 0));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(modelTexts(&tree.model), listingTree);
    }

    // The same row number under another parent is a move.
    void moveToOtherParentAtSameRow()
    {
        Tree tree(fullListing());
        ReportModelObject *text = tree.node("Лист/RowBand/RowText");
        ReportModelObject *header = tree.node("Лист/PageHeader");
        // takeReportChild detaches the memo without deleting it, so the same object can be given
        // to the other band.
        QObject *memo = text->parentModelObject()->takeReportChild(text->reportObject());
        QVERIFY(memo);
        // Index -1 appends, and the answer is the place reached: 1, behind Title.
        QCOMPARE(header->addReportChild(-1, memo), 1);
        // RowText was also at row 1 in its old band. Comparing only row numbers would take this
        // for a move to its own place.
        QVERIFY(tree.model.moveObject(text, header, 1));
        QCOMPARE(text->parentModelObject(), header);
        QVERIFY(tree.model.checkModel(false));
    }

    void removeMemoInOneNotification()
    {
        Tree tree(fullListing());
        ReportModelObject *text = tree.node("Лист/RowBand/RowText");
        QPointer<QObject> memo = text->reportObject();
        QSignalSpy removed(&tree.model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&tree.model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&tree.model, &ReportTreeModel::changed);
        // removeObject deletes the report object as well, but the node itself is only detached. It
        // then belongs to the caller, which is why the test deletes it below.
        QVERIFY(tree.model.removeObject(text));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(changed.count(), 1);
        QVERIFY(memo.isNull());
        QVERIFY(!text->parent());
        delete text;
        // Even when a rebuild is allowed none takes place, because the single removal left the
        // tree in step.
        QVERIFY(tree.model.checkModel(true));
        QCOMPARE(reset.count(), 0);
        // RowWeight is what remains; the band's header and footer are not counted among its
        // graphic objects.
        QCOMPARE(tree.report->pageTemplate()->mainData().first()->graphicObjectCount(), 1);
    }

    // A memo taken out of its band behind the nodes' back: the check sees it, and the
    // rebuild shows the report as it is.
    void rebuildAfterOutsideChange()
    {
        Tree tree(fullListing());
        RpMainData *rows = tree.report->pageTemplate()->mainData().first();
        // graphicObject counts without the data header, so index 0 is RowText, whose node is child
        // 1. The band gives the memo up and the test deletes it, with no word to the model.
        delete rows->takeGraphicObject(rows->graphicObject(0));
        // The node notices that its object is gone and shows a failure text in place of the name.
        QCOMPARE(tree.node("Лист/RowBand")->child(1)->displayText(), QStringLiteral("Bad memo object!"));
        QSignalSpy reset(&tree.model, &QAbstractItemModel::modelReset);
        QVERIFY(!tree.model.checkModel(false));
        QCOMPARE(reset.count(), 0);
        QVERIFY(!tree.model.checkModel(true));
        // Only the call with true resets the model, and it does so once.
        QCOMPARE(reset.count(), 1);
        QVERIFY(tree.model.checkModel(false));
        QVERIFY(!tree.node("Лист/RowBand/RowText"));
    }

    void unboundNodesShowTheirFailure()
    {
        RMOReport report;
        RMOPage page;
        // The report node gets an object of the wrong class and the page node gets none; both have
        // to count as unbound. The plain QObject is a child of the page node and is destroyed with
        // it.
        report.setReportObject(new QObject(&page));
        page.setReportObject(nullptr);
        QCOMPARE(report.displayText(), QStringLiteral("Bad report object!"));
        QCOMPARE(report.childCount(), 0);
        QVERIFY(!report.pageNode());
        QCOMPARE(page.displayText(), QStringLiteral("Bad page object!"));
        QVERIFY(!page.isConsistent());
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output is included below the
// main macro.
WEM_TEST_MAIN(TestReportDesignerTree)
#include "tst_reportdesignertree.moc"
