/*
 * Checks how a QColor property is shown, edited and written through the property table. Each test
 * builds a PropertyView over one or two TestAllProperties objects and finds their "colour" cell.
 * It then reads the cell, writes to it through the model, or types into its combo box and commits.
 * On both ways of writing, text that names no colour must leave the object with a valid one.
 */
#include "tests/support/propertyview.h"
#include "tests/support/testallproperties.h"
#include "tests/support/wemtest.h"

#include "propedit/propcolor.h"

#include <QComboBox>
#include <QSignalSpy>

class TestPropColor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerTestClasses();
    }

    void showsTheHexNameOrNothing_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("shown");
        QTest::newRow("red") << QColor(Qt::red) << "#ff0000";
        QTest::newRow("dark cyan") << QColor(0, 128, 128) << "#008080";
        QTest::newRow("invalid") << QColor() << "";
    }

    void showsTheHexNameOrNothing()
    {
        QFETCH(QColor, colour);
        QFETCH(QString, shown);
        TestAllProperties object;
        object.colour = colour;
        PropertyView view({&object});
        const QModelIndex cell = view.cell("colour");
        QCOMPARE(QString::fromLatin1(PropertyEditorModel::itemOf(cell)->metaObject()->className()),
                 QStringLiteral("PropColor"));
        // An invalid colour must give no value at all; toString() alone would read "" for an empty
        // string too.
        QCOMPARE(cell.data().isValid(), colour.isValid());
        QCOMPARE(cell.data().toString(), shown);
        if (colour.isValid())
            QCOMPARE(cell.data(Qt::EditRole).value<QColor>(), colour);
    }

    void editorSelectsTheNamedColourAndShowsItsHexForm()
    {
        TestAllProperties object;
        object.colour = Qt::red;
        PropertyView view({&object});
        auto *combo = view.openEditor<QComboBox>(view.cell("colour"));
        QVERIFY(combo);
        QVERIFY(combo->isEditable());
        QCOMPARE(combo->count(), QColor::colorNames().size());
        QCOMPARE(combo->itemData(0, Qt::DecorationRole).value<QColor>(), QColor(QColor::colorNames().first()));
        // The selected entry and the edit line differ on purpose: the index points at "red", while
        // the line shows the hex form.
        QCOMPARE(combo->itemText(combo->currentIndex()), QStringLiteral("red"));
        QCOMPARE(combo->currentText(), QStringLiteral("#ff0000"));
    }

    void typedColourReachesEveryObject_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QColor>("written");
        QTest::newRow("hex") << "#00ff00" << QColor(Qt::green);
        QTest::newRow("keyword") << "navy" << QColor(0, 0, 128);
        QTest::newRow("no colour") << "nocolour" << QColor(Qt::black);
        // Two hex digits make no colour for QColor, whose shortest form is #RGB.
        QTest::newRow("short hex") << "#12" << QColor(Qt::black);
        QTest::newRow("empty") << "" << QColor(Qt::black);
    }

    void typedColourReachesEveryObject()
    {
        QFETCH(QString, typed);
        QFETCH(QColor, written);
        TestAllProperties first, second;
        PropertyView view({&first, &second});
        const QModelIndex cell = view.cell("colour");
        QSignalSpy changes(&view.model, &QAbstractItemModel::dataChanged);
        auto *combo = view.openEditor<QComboBox>(cell);
        combo->setEditText(typed);
        view.commit(cell, combo);
        QCOMPARE(first.colour, written);
        QCOMPARE(second.colour, written);
        // The rows that end in black report no change. The others report one for the cell, not one
        // for each object.
        QCOMPARE(changes.size(), written == QColor(Qt::black) ? 0 : 1);
        QVERIFY(first.colour.isValid());
    }

    void colourWithAlphaKeepsIt_data()
    {
        QTest::addColumn<QString>("text");
        // Qt reads eight hex digits with alpha first: #80ff0000 is red with alpha 128, and
        // #fe0000ff is blue with alpha 254, one below opaque.
        QTest::newRow("transparent") << "#00000000";
        QTest::newRow("half red") << "#80ff0000";
        QTest::newRow("nearly opaque blue") << "#fe0000ff";
    }

    // Shown, edited and written with its alpha: through the model and through the editor.
    void colourWithAlphaKeepsIt()
    {
        QFETCH(QString, text);
        const QColor colour(text);
        // Guards the data: an opaque colour would pass the checks below without testing alpha.
        QVERIFY(colour.alpha() < 255);
        TestAllProperties shown, written, typed;
        shown.colour = colour;
        {
            PropertyView view({&shown});
            const QModelIndex cell = view.cell("colour");
            QCOMPARE(cell.data().toString(), text);
            auto *combo = view.openEditor<QComboBox>(cell);
            QCOMPARE(combo->currentText(), text);
            view.closeEditor(cell);
        }
        {
            PropertyView view({&written});
            QVERIFY(view.model.setData(view.cell("colour"), colour));
            QCOMPARE(written.colour, colour);
        }
        PropertyView view({&typed, &written});
        // Replaces the colour left by the block above; otherwise the last check would pass even if
        // the commit never reached this object.
        written.colour = Qt::green;
        const QModelIndex cell = view.cell("colour");
        auto *combo = view.openEditor<QComboBox>(cell);
        combo->setEditText(text);
        view.commit(cell, combo);
        QCOMPARE(typed.colour, colour);
        QCOMPARE(written.colour, colour);
    }

    void textNamingNoColourWritesNothingThroughTheModel()
    {
        TestAllProperties object;
        // Blue is neither black nor invalid, so a refused text that still wrote something would
        // show.
        object.colour = Qt::blue;
        PropertyView view({&object});
        for (const QString &text : {QStringLiteral("nocolour"), QStringLiteral("#12"), QString()})
            view.model.setData(view.cell("colour"), text);
        QCOMPARE(object.colour, QColor(Qt::blue));
        // A real colour is still taken afterwards, so the texts above were refused for what they
        // say and not because the cell never writes.
        view.model.setData(view.cell("colour"), QColor(Qt::yellow));
        QCOMPARE(object.colour, QColor(Qt::yellow));
    }
};

WEM_TEST_MAIN(TestPropColor)
#include "tst_propcolor.moc"
