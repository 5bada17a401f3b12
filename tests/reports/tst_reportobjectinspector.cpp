// The report designer's object inspector: the rows of the selected report objects (the
// common ones of several), an edit written into each, the announcements of an edit, the
// masked password rows, and the window's place in the settings.

#include "tests/reports/designertemplate.h"
#include "tests/support/propertyview.h"
#include "tests/support/screenfit.h"
#include "tests/support/wemtest.h"

#include "propedit/propedt.h"
#include "propedit/propedtpassword.h"
#include "propedit/propedtstringlist.h"
#include "propedit/wempropertydelegat.h"
#include "reports/designer/reportobjectinspector.h"
#include "reports/designer/reportpropertymodel.h"
#include "reports/designer/reporttreeselectionmodel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTreeView>

#include <memory>

using namespace designertest;

namespace {

// A Qt message handler is a plain function without a context argument, so what it collects has to
// live outside the test object.
QStringList messagesSeen;

// While installed, this takes the place of the previous handler: messages are collected and not
// passed on.
void keepMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    messagesSeen << message;
}

// Reads the top-level rows only; the parts of a composite row such as size are not listed.
QStringList rowNames(const QAbstractItemModel *model)
{
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    return names;
}

// Gives the cell in the value column of the first top-level row with that name, or an invalid
// index if there is none. The parts of a composite row are not found this way; they are reached
// through the row's name cell.
QModelIndex valueOf(const QAbstractItemModel *model, const QString &name)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString() == name)
            return model->index(row, 1);
    }
    return QModelIndex();
}

// An inspector on a tree of the full listing.
struct Inspecting
{
    // The order of the members matters: the selection needs the tree and the tester needs the
    // inspector's model. Destruction runs the other way, so the report, declared first, goes last.
    std::unique_ptr<Report> report{fullListing()};
    ReportTreeModel tree;
    ReportTreeSelectionModel selection{&tree};
    ReportObjectInspector inspector{nullptr, nullptr};
    // Watches the property model for as long as the fixture lives and turns a broken model rule
    // into a failure of the running test.
    QAbstractItemModelTester tester{inspector.propertyModel(), QAbstractItemModelTester::FailureReportingMode::QtTest};

    Inspecting()
    {
        tree.setReport(report.get());
        inspector.setSelectionModel(&selection);
    }
    // Detaches the tree while all members still exist, so it holds no report by the time they are
    // destroyed.
    ~Inspecting() { tree.setReport(nullptr); }
    ReportModelObject *node(const QString &path) const { return nodeAt(tree.root(), path); }
    // Selects all nodes in one call, then makes the first path current; NoUpdate keeps that second
    // step from changing the selection. The list must not be empty, because first() needs an
    // element. Tests rely on the first path being the current object.
    void select(const QStringList &paths)
    {
        QList<ReportModelObject *> nodes;
        for (const QString &path : paths)
            nodes << node(path);
        selection.selectObjects(nodes, QItemSelectionModel::ClearAndSelect);
        selection.setCurrentObject(nodes.first(), QItemSelectionModel::NoUpdate);
    }
    QAbstractItemModel *rows() const { return inspector.propertyModel(); }
};

} // namespace

class TestReportObjectInspector : public QObject
{
    Q_OBJECT
private slots:
    void nothingSelected()
    {
        Inspecting i;
        QCOMPARE(i.rows()->rowCount(), 0);
        QCOMPARE(i.rows()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Свойство"));
        QCOMPARE(i.rows()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Значение"));
        QCOMPARE(i.inspector.windowTitle(), QStringLiteral("Инспектор объектов"));
        QVERIFY(i.inspector.nameLabel()->text().isEmpty());
    }

    void oneMemoShowsItsPropertiesInOrder()
    {
        Inspecting i;
        i.select({"Лист/PageHeader/Title"});
        // Only the first five rows are fixed here, so properties further down can change without
        // touching this test.
        QCOMPARE(rowNames(i.rows()).mid(0, 5),
                 (QStringList{"objectName", "pos", "size", "data", "displayFormat"}));
        QCOMPARE(i.inspector.nameLabel()->text(), QStringLiteral("Title (RpMemo)"));
        QCOMPARE(valueOf(i.rows(), "data").data(Qt::EditRole).toStringList(), QStringList{"Отчёт"});
    }

    // A memo's script is a plain list of lines: the designer has no component whose
    // variables a script editor could list.
    void memoScriptIsPlainStringList()
    {
        Inspecting i;
        i.select({"Лист/PageHeader/Title"});
        PropEdt *script = PropertyEditorModel::itemOf(valueOf(i.rows(), "script"));
        QVERIFY(script);
        // The exact class name is compared because the cast below would also accept a class
        // derived from PropEdtStringList, such as a richer script editor.
        QCOMPARE(script->metaObject()->className(), "PropEdtStringList");
        QVERIFY(qobject_cast<PropEdtStringList *>(script));
    }

    // A memo and a shape share only their common rows; an edit changes both.
    void memoAndShapeShowCommonRows()
    {
        Inspecting i;
        auto *shape = reportbuild::shape(QStringLiteral("Line"), RpShape::horizontalLine, {0, 0.5}, {17, 0});
        // The shape has to be in the tree before the selection, since select() looks it up by its
        // path.
        ReportModelObject *header = i.node("Лист/PageHeader");
        QVERIFY(header->addReportChild(-1, shape) >= 0);
        QVERIFY(!i.tree.checkModel(true));
        i.select({"Лист/PageHeader/Title", "Лист/PageHeader/Line"});
        QCOMPARE(rowNames(i.rows()),
                 (QStringList{"objectName", "pos", "size", "backgroundColor", "autoFillBackground"}));
        QSignalSpy edited(&i.inspector, &ReportObjectInspector::dataCahnged);
        QSignalSpy treeChanged(&i.tree, &QAbstractItemModel::dataChanged);
        // One write into the common row reaches both objects, but is announced once by the
        // inspector and once by the tree. The tree's signal is for the title, which select() made
        // current as the first path.
        QVERIFY(i.rows()->setData(valueOf(i.rows(), "backgroundColor"), QColor(Qt::yellow), Qt::EditRole));
        auto *title = qobject_cast<RpMemo *>(i.node("Лист/PageHeader/Title")->reportObject());
        QCOMPARE(title->backgroundColor(), QColor(Qt::yellow));
        QCOMPARE(shape->backgroundColor(), QColor(Qt::yellow));
        QCOMPARE(edited.count(), 1);
        QCOMPARE(treeChanged.count(), 1);
        // The tree hears of its current row, in its own indexes.
        QCOMPARE(treeChanged.at(0).at(0).value<QModelIndex>().model(), &i.tree);
    }

    // The second path is a group without a report object. It neither adds rows nor narrows the
    // common ones, so the header's own two remain.
    void groupRowAddsNoObject()
    {
        Inspecting i;
        i.select({"Лист/PageHeader", "Данные"});
        QCOMPARE(rowNames(i.rows()), (QStringList{"objectName", "height"}));
    }

    void sizeRowIsCompositeItsPartsAreEditable()
    {
        Inspecting i;
        i.select({"Лист/PageHeader/Title"});
        const QModelIndex size = valueOf(i.rows(), "size");
        QVERIFY(!(i.rows()->flags(size) & Qt::ItemIsEditable));
        // Child rows hang from the name column, so the parts are asked for under this cell and not
        // under the value cell.
        const QModelIndex nameCell = size.siblingAtColumn(0);
        QCOMPARE(i.rows()->rowCount(nameCell), 2);
        QCOMPARE(i.rows()->index(0, 0, nameCell).data().toString(), QStringLiteral("width"));
        QCOMPARE(i.rows()->index(1, 0, nameCell).data().toString(), QStringLiteral("heihgt"));
        const QModelIndex height = i.rows()->index(1, 1, nameCell);
        QVERIFY(i.rows()->flags(height) & Qt::ItemIsEditable);
        // Writing one part must keep the other: the width stays 17 while the height becomes 2.5,
        // and the pos row is not touched.
        QVERIFY(i.rows()->setData(height, 2.5, Qt::EditRole));
        QCOMPARE(qobject_cast<RpMemo *>(i.node("Лист/PageHeader/Title")->reportObject())->size(), QSizeF(17, 2.5));
        QCOMPARE(valueOf(i.rows(), "pos").data(Qt::EditRole).toPointF(), QPointF(0, 0));
    }

    // A part of a centimetre size is shown and edited with the digits it holds, and
    // written in single precision.
    void sizePartKeepsItsDecimals()
    {
        Inspecting i;
        i.select({"Лист/PageHeader/Title"});
        auto *title = qobject_cast<RpMemo *>(i.node("Лист/PageHeader/Title")->reportObject());
        // The size is set on the object directly, past the model, and the row is expected to read
        // the new value.
        title->setSize(QSizeF(17, 0.0025));
        const QModelIndex height = i.rows()->index(1, 1, valueOf(i.rows(), "size").siblingAtColumn(0));
        QTreeView *view = i.inspector.propertyView();
        QCOMPARE(static_cast<QStyledItemDelegate *>(view->itemDelegate())->displayText(height.data(), QLocale()), QStringLiteral("0.0025"));
        // A persistent editor can be fetched with indexWidget. Its text is then read as a
        // property, so the test does not depend on the editor's class.
        view->openPersistentEditor(height);
        QWidget *edit = view->indexWidget(height);
        QVERIFY(edit);
        QCOMPARE(edit->property("text").toString(), QStringLiteral("0.0025"));
        // Selects the old text, so that the typed digits replace it and are not added to it.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, "0.0125");
        // Emitted by hand so that the view writes the editor's text into the model without Enter
        // or a change of focus.
        emit view->itemDelegate()->commitData(edit);
        view->closePersistentEditor(height);
        // 0.0125 has no exact float: the nearest one differs from the double by about one part in
        // 10^8, more than the comparison of QSizeF tolerates. The expected height therefore takes
        // the same way through float.
        QCOMPARE(title->size(), QSizeF(17, double(0.0125f)));
    }

    // A name typed in the open editor, with the focus still in it, when the designer's
    // tree selects another object: the name goes into the object it was typed for.
    void openEditorIsCommittedBeforeOthersAreShown()
    {
        Inspecting i;
        i.select({"Лист/PageHeader/Title"});
        // Taken before the edit, because the path contains the name that is about to change.
        auto *title = i.node("Лист/PageHeader/Title")->reportObject();
        i.inspector.show();
        // Only an active window gives its editor the keyboard focus, and this case is about an
        // editor that still has it.
        QApplication::setActiveWindow(&i.inspector);
        QVERIFY(QTest::qWaitForWindowActive(&i.inspector));
        QTreeView *view = i.inspector.propertyView();
        const QModelIndex name = valueOf(i.rows(), "objectName");
        auto *edit = qobject_cast<QLineEdit *>(editWithFocus(view, name));
        QVERIFY(edit);
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, "Heading");
        // Selects another object with the editor still open and neither Enter nor Tab pressed. The
        // two checks below cover both ends: the text must reach the title and must not land in the
        // page header.
        i.select({"Лист/PageHeader"});
        QCOMPARE(title->objectName(), QStringLiteral("Heading"));
        QCOMPARE(i.node("Лист/PageHeader")->reportObject()->objectName(), QStringLiteral("PageHeader"));
    }

    // A password is shown and handed to an editor only as a mask, and written only when
    // typed: an untouched editor leaves it, so an empty one keeps the station's login.
    void passwordRowIsMasked()
    {
        Inspecting i;
        auto *database = qobject_cast<RpDbIBPP *>(i.node("Базы данных/Db1")->reportObject());
        database->setPassword(QStringLiteral("s3cret-pw"));
        messagesSeen.clear();
        // Installed before the selection, so that whatever is logged while the row is built, shown
        // and edited is collected.
        const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
        i.select({"Базы данных/Db1"});
        const QModelIndex password = valueOf(i.rows(), "password");
        QVERIFY(password.isValid());
        QCOMPARE(password.data(Qt::DisplayRole).toString(), PropEdtPassword::mask());
        QVERIFY(!password.data(Qt::EditRole).toString().contains(QStringLiteral("s3cret")));

        QTreeView *view = i.inspector.propertyView();
        QStyleOptionViewItem option;
        WemPropertyDelegat *delegate = qobject_cast<WemPropertyDelegat *>(view->itemDelegate());
        // The delegate is driven directly, without the view, so each step between model and editor
        // can be checked alone. The editor belongs to the test, which deletes it below.
        QWidget *editor = delegate->createEditor(view->viewport(), option, password);
        auto *line = qobject_cast<QLineEdit *>(editor);
        QVERIFY(line);
        QCOMPARE(line->echoMode(), QLineEdit::Password);
        delegate->setEditorData(editor, password);
        QVERIFY(line->text().isEmpty());
        // Nothing has been typed yet, so the empty editor must not overwrite the stored password;
        // after the typing below the same call does write.
        delegate->setModelData(editor, i.rows(), password);
        QCOMPARE(database->password(), QStringLiteral("s3cret-pw"));
        QTest::keyClicks(line, QStringLiteral("new-pw"));
        delegate->setModelData(editor, i.rows(), password);
        QCOMPARE(database->password(), QStringLiteral("new-pw"));
        delete editor;
        qInstallMessageHandler(previous);
        // Neither the old nor the new password may turn up in a message.
        for (const QString &message : qAsConst(messagesSeen)) {
            QVERIFY2(!message.contains(QStringLiteral("s3cret")) && !message.contains(QStringLiteral("new-pw")),
                     qPrintable(message));
        }
    }

    // A rebuild of the tree drops the rows of the objects it no longer selects.
    void treeRebuildEmptiesTable()
    {
        Inspecting i;
        i.select({"Лист/PageHeader/Title"});
        // Makes sure there are rows to lose; otherwise the zero below would prove nothing.
        QVERIFY(i.rows()->rowCount() > 0);
        i.tree.refreshInfo();
        QCOMPARE(i.rows()->rowCount(), 0);
        QVERIFY(i.inspector.nameLabel()->text().isEmpty());
    }

    void placeAndFontFromSettings()
    {
        QSettings settings(QStringLiteral("inspector.ini"), QSettings::IniFormat);
        // The file stays in the working directory, so values left by an earlier run are cleared
        // before the defaults are checked.
        settings.clear();
        {
            ReportObjectInspector fresh(nullptr, &settings);
            QVERIFY(screenfit::fits(&fresh));
            QVERIFY(fresh.width() >= 300 && fresh.height() >= 400);
            // At (50, 100), moved up as far as the test's screen of 800 x 600 needs.
            const QRect area = fresh.screen()->availableGeometry();
            // bottom() is the last row inside the rectangle, hence the + 1. With all 600 rows
            // available, a window 550 high is moved up to 50, while one of 400 stays at 100.
            QCOMPARE(fresh.pos(), QPoint(50, qMin(100, area.bottom() + 1 - fresh.height())));
            QVERIFY(screenfit::cutCaptions(&fresh).isEmpty());
        }
        settings.setValue(QStringLiteral("ReportObjectInspector/Geometry"), QRect(20, 30, 400, 500));
        // Differs on purpose from the corner in Geometry, (20, 30): the size is expected from
        // Geometry and the place from Position.
        settings.setValue(QStringLiteral("ReportObjectInspector/Position"), QPoint(60, 70));
        settings.setValue(QStringLiteral("ReportObjectInspector/TreeFontName"), QStringLiteral("Courier"));
        settings.setValue(QStringLiteral("ReportObjectInspector/TreeFontSize"), 13);
        ReportObjectInspector stored(nullptr, &settings);
        QCOMPARE(stored.size(), QSize(400, 500));
        QCOMPARE(stored.pos(), QPoint(60, 70));
        QCOMPARE(stored.propertyView()->font().pointSize(), 13);
        stored.move(80, 90);
        // Closing the window stores its place, so the move just before it shows up in the
        // settings.
        stored.close();
        QCOMPARE(settings.value(QStringLiteral("ReportObjectInspector/Position")).toPoint(), QPoint(80, 90));
    }
};

WEM_TEST_MAIN(TestReportObjectInspector)
#include "tst_reportobjectinspector.moc"
