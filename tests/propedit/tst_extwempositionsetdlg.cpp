/*
 * Drives the position list dialog on its own and as opened from a property cell. The standalone
 * tests fill it with setPositions, act on the table or the buttons, then compare positions() with
 * the rows on screen, so that the stored set and its display are held to agree. The property tests
 * open a PewWemPositionSet in a PropertyView and give ModalScript an answer before clicking the
 * editor's button, because the click returns only after that answer has edited and closed the
 * dialog. The objects are then read back to see what was written.
 */
#include "tests/support/modalscript.h"
#include "tests/support/propertyview.h"
#include "tests/support/screenfit.h"
#include "tests/support/testallproperties.h"
#include "tests/support/wemtest.h"

#include "app/wemproject.h"
#include "editor/projectbypages.h"
#include "equipment/eqtelega.h"
#include "equipment/vistelega.h"
#include "propedit/extwempositionsetdlg.h"
#include "propedit/pewwempositionset.h"

#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>

namespace {

// The caption must match exactly; null when no button has it, so callers pass captions that
// dialogIsBuiltAsThePositionEditor checks.
QPushButton *button(QWidget *dialog, const QString &text)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// The table as "x,y" per row, with the row header's number in front: "0:10,20".
QStringList shown(QTableWidget *table)
{
    // The number is taken from the header item's text and not from r, so a comparison also catches
    // rows left with old numbers after a deletion.
    QStringList rows;
    for (int r = 0; r < table->rowCount(); ++r)
        rows << QStringLiteral("%1:%2,%3")
                    .arg(table->verticalHeaderItem(r)->text(), table->item(r, 0)->text(), table->item(r, 1)->text());
    return rows;
}

} // namespace

class TestExtWemPositionSetDlg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerTestClasses();
    }

    void dialogIsBuiltAsThePositionEditor()
    {
        ExtWemPositionSetDlg dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Редактор позиций"));
        QStringList buttons;
        for (QPushButton *b : dialog.findChildren<QPushButton *>())
            buttons << b->text();
        // The captions come in the order findChildren walks the dialog's children, so this fixes
        // their order as well as their wording.
        QCOMPARE(buttons, (QStringList{"+", "-", "OK", "Отмена"}));
        QCOMPARE(button(&dialog, "+")->width(), 30);
        QTableWidget *table = dialog.table();
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("X"));
        QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Y"));
        // Equality means this is the sole trigger: typing on a cell starts an edit, a double click
        // does not.
        QCOMPARE(table->editTriggers(), QAbstractItemView::AnyKeyPressed);
        QVERIFY(!table->verticalHeader()->isHidden());
        QCOMPARE(dialog.size(), QSize(250, 400));
        QCOMPARE(dialog.minimumSize(), QSize(250, 100));
        QVERIFY(screenfit::fits(&dialog));
        QVERIFY2(screenfit::cutCaptions(&dialog).isEmpty(), qPrintable(screenfit::cutCaptions(&dialog).join("\n")));
    }

    void plusAppendsTheOrigin()
    {
        ExtWemPositionSetDlg dialog;
        button(&dialog, "+")->click();
        // Row numbers start at 0, not at the 1 a Qt table header shows by default.
        QCOMPARE(shown(dialog.table()), QStringList{"0:0,0"});
        QCOMPARE(dialog.table()->item(0, 0)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        // setPositions replaces the row added above, so the next "+" gives two points and not
        // three.
        dialog.setPositions({QPoint(10, 20)});
        button(&dialog, "+")->click();
        QCOMPARE(dialog.positions(), (WemPositionSet{QPoint(10, 20), QPoint(0, 0)}));
        QCOMPARE(shown(dialog.table()), (QStringList{"0:10,20", "1:0,0"}));
    }

    // An operator's text in a cell of row 1 of (1,2), (3,4): stored when both cells read
    // as decimal integers, else the stored number comes back.
    void typedCellIsStoredOnlyAsAnInteger_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        // The whole second point expected afterwards: "30" typed into column 0 of (3,4) gives
        // (30,4), refused text leaves (3,4).
        QTest::addColumn<QPoint>("point");
        QTest::newRow("x") << 0 << "30" << QPoint(30, 4);
        QTest::newRow("y") << 1 << "40" << QPoint(3, 40);
        QTest::newRow("negative") << 0 << "-5" << QPoint(-5, 4);
        QTest::newRow("letter") << 0 << "12a" << QPoint(3, 4);
        QTest::newRow("empty") << 1 << "" << QPoint(3, 4);
        // This and the next row are numbers, but not plain decimal integers, so they are refused
        // and not turned into 1000 or 2.
        QTest::newRow("exponent") << 0 << "1e3" << QPoint(3, 4);
        QTest::newRow("fraction") << 1 << "2.5" << QPoint(3, 4);
        // Above 2147483647, the largest coordinate a QPoint can hold; the text must be refused,
        // not wrapped round.
        QTest::newRow("beyond 32 bits") << 0 << "99999999999" << QPoint(3, 4);
    }

    void typedCellIsStoredOnlyAsAnInteger()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QPoint, point);
        ExtWemPositionSetDlg dialog;
        dialog.setPositions({QPoint(1, 2), QPoint(3, 4)});
        // Setting the item's text makes the table report a changed cell, as a finished edit would,
        // so no key presses are needed.
        dialog.table()->item(1, column)->setText(typed);
        QCOMPARE(dialog.positions(), (WemPositionSet{QPoint(1, 2), point}));
        // Refused text must also leave the cell: after "12a" the row reads "1:3,4" again.
        QCOMPARE(shown(dialog.table()),
                 (QStringList{"0:1,2", QStringLiteral("1:%1,%2").arg(point.x()).arg(point.y())}));
    }

    // "-" removes the selected row, also when an earlier point is equal to it.
    void minusRemovesTheSelectedRow_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("after");
        // From (5,5), (1,1), (5,5), removing row 2 leaves (5,5), (1,1). A removal by value would
        // take row 0 and leave (1,1), (5,5).
        QTest::newRow("last of two equal points") << 2 << QStringList{"0:5,5", "1:1,1"};
        QTest::newRow("first of two equal points") << 0 << QStringList{"0:1,1", "1:5,5"};
        QTest::newRow("middle") << 1 << QStringList{"0:5,5", "1:5,5"};
        QTest::newRow("no current cell") << -1 << QStringList{"0:5,5", "1:1,1", "2:5,5"};
    }

    void minusRemovesTheSelectedRow()
    {
        QFETCH(int, row);
        QFETCH(QStringList, after);
        ExtWemPositionSetDlg dialog;
        dialog.setPositions({QPoint(5, 5), QPoint(1, 1), QPoint(5, 5)});
        // Row -1 skips the selection, so "-" is pressed with no current cell and must leave all
        // three rows.
        if (row >= 0)
            dialog.table()->setCurrentCell(row, 1);
        button(&dialog, "-")->click();
        QCOMPARE(shown(dialog.table()), after);
        // shown() reads just the table; this checks that the stored set lost the point too.
        QCOMPARE(dialog.positions().size(), after.size());
    }

    void okStoresTheEditedSetCancelDiscardsIt_data()
    {
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << int(QDialog::Accepted);
        QTest::newRow("Отмена") << int(QDialog::Rejected);
    }

    void okStoresTheEditedSetCancelDiscardsIt()
    {
        QFETCH(int, result);
        // The second object keeps its empty set, so the two differ at the start. After OK both
        // must hold the set edited from the first one's points; after a cancel each keeps its own.
        TestAllProperties first, second;
        first.positions = {QPoint(10, 20), QPoint(30, 40)};
        PropertyView view({&first, &second});
        const QModelIndex cell = view.cell("positions");
        auto *editor = view.openEditor<PewWemPositionSet>(cell);
        QVERIFY(editor);
        // Both spies start after the editor has opened, so they count only what the dialog's
        // outcome causes.
        QSignalSpy changes(&view.model, &QAbstractItemModel::dataChanged);
        QSignalSpy closes(&view.delegate, &QAbstractItemDelegate::closeEditor);
        ModalScript modals;
        QObject *dialogParent = nullptr;
        // Runs while the click below is still waiting on the dialog, so the captured locals are
        // alive. The value returned becomes the dialog's result.
        modals.answer([&](QDialog *d) {
            dialogParent = d->parent();
            auto *dialog = qobject_cast<ExtWemPositionSetDlg *>(d);
            dialog->table()->item(0, 0)->setText("11");
            dialog->prmAdd();
            return result;
        });
        editor->button()->click();
        QCOMPARE(modals.seen().at(0).title, QStringLiteral("Редактор позиций"));
        // Uses the pointer noted inside the answer, so the dialog itself need not outlive the
        // click.
        QCOMPARE(dialogParent, static_cast<QObject *>(editor));
        QCOMPARE(closes.size(), 1);
        if (result == QDialog::Accepted) {
            const WemPositionSet edited{QPoint(11, 20), QPoint(30, 40), QPoint(0, 0)};
            QCOMPARE(first.positions, edited);
            QCOMPARE(second.positions, edited);
            // One change is reported for the cell, not one for each of the two objects.
            QCOMPARE(changes.size(), 1);
            QCOMPARE(view.cell("positions").data().toString(), QStringLiteral("[(11,20), (30,40), (0,0)]"));
        } else {
            QCOMPARE(first.positions, (WemPositionSet{QPoint(10, 20), QPoint(30, 40)}));
            QCOMPARE(second.positions, WemPositionSet());
            QCOMPARE(changes.size(), 0);
        }
    }

    // The demo's trolley stands at the same place as position 0 and as position 4: "-" on
    // row 4 leaves positions 0 to 3 as they were.
    void demoTrolleyLosesTheSelectedPosition()
    {
        WemProject demo;
        QVERIFY(loadProjectByPages(QDir::cleanPath(QStringLiteral(WEM_TEST_DATA_DIR "/../../../demo/elevator.vpr")),
                                   &demo));
        auto *trolley = demo.findChild<VisTelega *>(QStringLiteral("TL1"));
        QVERIFY(trolley);
        const WemPositionSet before = trolley->property("positions").value<WemPositionSet>();
        QCOMPARE(before.size(), 5);
        // The qualified name calls QList's own at, which takes an index. The equality is the point
        // of the test: without it, removal by value and removal by row would give the same result.
        QCOMPARE(before.QList<QPoint>::at(0), before.QList<QPoint>::at(4));
        PropertyView view({trolley});
        const QModelIndex cell = view.cell("positions");
        QCOMPARE(cell.data().toString(), QStringLiteral("[(388,160), (68,160), (168,160), (268,160), (388,160)]"));
        auto *editor = view.openEditor<PewWemPositionSet>(cell);
        QVERIFY(editor);
        ModalScript modals;
        modals.answer([](QDialog *d) {
            auto *dialog = qobject_cast<ExtWemPositionSetDlg *>(d);
            // prmDelete acts on the current cell, so the row has to be chosen first.
            dialog->table()->setCurrentCell(4, 0);
            dialog->prmDelete();
            return int(QDialog::Accepted);
        });
        editor->button()->click();
        // Expected are (388,160), (68,160), (168,160), (268,160). Had row 0 gone instead, the set
        // would begin with (68,160).
        QCOMPARE(trolley->property("positions").value<WemPositionSet>(), before.mid(0, 4));
    }
};

WEM_TEST_MAIN(TestExtWemPositionSetDlg)
#include "tst_extwempositionsetdlg.moc"
