/*
 * Checks the row of a tag index property, which shows a number together with the tag name found
 * through a link property of the same object. TagListPlant supplies the lists the links point at,
 * and VisIndicValue holds both the index and the link. The tests read the cell text, open the
 * combo box and commit what was chosen or typed, and paint the row into an image. Just the number
 * is stored; the name is looked up again when the text is asked for, which is why deleting the
 * source shows at once.
 */
#include "tests/support/propertyview.h"
#include "tests/support/taglistplant.h"
#include "tests/support/testallproperties.h"
#include "tests/support/wemtest.h"

#include "core/wemlink.h"
#include "propedit/propedtvarprmindex.h"
#include "visual/visindicvalue.h"

#include <QComboBox>
#include <QImage>
#include <QPainter>

namespace {

QStringList entries(QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Gives null when the row was made with another item class, so a test can check the class before
// it uses the row.
PropEdtVarPrmIndex *indexItem(const QModelIndex &cell)
{
    return qobject_cast<PropEdtVarPrmIndex *>(PropertyEditorModel::itemOf(cell));
}

} // namespace

class TestPropEdtVarPrmIndex : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerTestClasses();
    }

    void theCellShowsTheIndexWithItsTagName_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("shown");
        QTest::newRow("variable") << "varIndex" << "vars" << 1 << "1 : Line.T2";
        // The parameter list has its own tag: index 0 gives PA here, though the names passed to
        // the plant begin with T1.
        QTest::newRow("parameter") << "parameterIndex" << "params" << 0 << "0 : Line.PA";
        QTest::newRow("beyond the names") << "varIndex" << "vars" << 3 << "3 : ";
        QTest::newRow("no entry") << "varIndex" << "vars" << -1 << "-1 : ";
        QTest::newRow("empty link") << "varIndex" << "" << 1 << "1 : ";
        // A link to the wrong kind of list is treated like an empty one: the parameter list does
        // have an index 0, yet no name may come from it.
        QTest::newRow("variable link to a parameter list") << "varIndex" << "params" << 0 << "0 : ";
        QTest::newRow("parameter link to a variable set") << "parameterIndex" << "vars" << 0 << "0 : ";
    }

    void theCellShowsTheIndexWithItsTagName()
    {
        QFETCH(QString, row);
        QFETCH(QString, link);
        QFETCH(int, index);
        QFETCH(QString, shown);
        TagListPlant plant({"T1", "T2", "T3"});
        VisIndicValue visual;
        // The casts give the branches of the conditional one common pointer type.
        Component *target = link == "vars" ? static_cast<Component *>(plant.vars)
                            : link == "params" ? static_cast<Component *>(plant.parameters)
                                               : nullptr;
        // Each row reads its own link: the other one points away.
        const bool variable = row == "varIndex";
        visual.setProperty(variable ? "eqVarSet" : "eqParameters", QVariant::fromValue(WemLink(target)));
        visual.setProperty(variable ? "eqParameters" : "eqVarSet", QVariant::fromValue(WemLink(plant.vars)));
        visual.setProperty(qPrintable(row), index);
        PropertyView view({&visual});
        const QModelIndex cell = view.cell(row);
        QVERIFY(indexItem(cell));
        QCOMPARE(indexItem(cell)->editorKind(), int(PropEdt::ItemEditor));
        QCOMPARE(cell.data(), QVariant(index));
        QCOMPARE(indexItem(cell)->cellText(cell.data()), shown);
    }

    void onlyTheIndexNamesGetTheRow()
    {
        TestAllProperties object;
        PropertyView view({&object});
        QCOMPARE(QString::fromLatin1(PropertyEditorModel::itemOf(view.cell("number"))->metaObject()->className()),
                 QStringLiteral("PropEdt"));
    }

    void theEditorListsEveryNameWithTheCurrentOneChosen_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("current");
        // The list starts with -1, so a tag sits one row below its index: index 1 is at row 2. A
        // combo box row must not be taken for the index.
        const QStringList all{"-1 : ", "0 : Line.T1", "1 : Line.T2", "2 : Line.T3"};
        QTest::newRow("in the list") << true << 1 << all << "1 : Line.T2";
        // The list has an entry for -1, but the edit text is the bare number without the
        // separator, just as for 3, which has no entry.
        QTest::newRow("no entry") << true << -1 << all << "-1";
        QTest::newRow("beyond the names") << true << 3 << all << "3";
        // Without a link the list has just the -1 entry. The stored 0 still stands in the edit
        // text, so opening the editor does not lose it.
        QTest::newRow("no source") << false << 0 << QStringList{"-1 : "} << "0";
    }

    void theEditorListsEveryNameWithTheCurrentOneChosen()
    {
        QFETCH(bool, linked);
        QFETCH(int, index);
        QFETCH(QStringList, listed);
        QFETCH(QString, current);
        TagListPlant plant({"T1", "T2", "T3"});
        VisIndicValue visual;
        if (linked)
            visual.setProperty("eqVarSet", QVariant::fromValue(WemLink(plant.vars)));
        visual.setProperty("varIndex", index);
        PropertyView view({&visual});
        auto *box = view.openEditor<QComboBox>(view.cell("varIndex"));
        QVERIFY(box);
        QVERIFY(box->isEditable());
        QCOMPARE(entries(box), listed);
        QCOMPARE(box->currentText(), current);
    }

    void aChosenOrTypedIndexIsWrittenToEveryObject_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("written");
        QTest::newRow("no entry chosen") << "-1 : " << -1;
        // The leading number is what counts: this text gives 2, and a bare 7 is taken too, though
        // the three tags end at index 2.
        QTest::newRow("entry chosen") << "2 : Line.T3" << 2;
        QTest::newRow("number typed") << "7" << 7;
        // Text with no number leaves the starting value 1 in both objects; reading it as 0 would
        // quietly pick the first tag.
        QTest::newRow("no number") << "abc" << 1;
    }

    void aChosenOrTypedIndexIsWrittenToEveryObject()
    {
        QFETCH(QString, typed);
        QFETCH(int, written);
        TagListPlant plant({"T1", "T2", "T3"});
        VisIndicValue first, second;
        // Only first is linked. second has no names to look the index up in, yet gets the same
        // number.
        first.setProperty("eqVarSet", QVariant::fromValue(WemLink(plant.vars)));
        first.setProperty("varIndex", 1);
        second.setProperty("varIndex", 1);
        PropertyView view({&first, &second});
        const QModelIndex cell = view.cell("varIndex");
        auto *box = view.openEditor<QComboBox>(cell);
        box->setEditText(typed);
        view.commit(cell, box);
        QCOMPARE(first.property("varIndex"), QVariant(written));
        QCOMPARE(second.property("varIndex"), QVariant(written));
        // value() gives an empty string for an index outside the list, so -1 and 7 expect the
        // number and the separator alone.
        QCOMPARE(indexItem(cell)->cellText(cell.data()),
                 QString::number(written) + " : " + plant.vars->tagNames().value(written));
    }

    void aDeletedSourceCountsAsNone()
    {
        // On the heap, so that the source can be deleted while the row is still inspected.
        auto *plant = new TagListPlant;
        VisIndicValue visual;
        visual.setProperty("eqVarSet", QVariant::fromValue(WemLink(plant->vars)));
        visual.setProperty("varIndex", 0);
        PropertyView view({&visual});
        const QModelIndex cell = view.cell("varIndex");
        QCOMPARE(indexItem(cell)->cellText(cell.data()), QStringLiteral("0 : Line.T1"));
        // The same cell is read again with no refresh in between, so the row must notice by itself
        // that the link's target is gone.
        delete plant;
        QCOMPARE(indexItem(cell)->cellText(cell.data()), QStringLiteral("0 : "));
        auto *box = view.openEditor<QComboBox>(cell);
        QCOMPARE(entries(box), QStringList{"-1 : "});
    }

    void aSelectedCellIsDrawnInTheHighlightColours_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::newRow("selected") << true;
        QTest::newRow("not selected") << false;
    }

    void aSelectedCellIsDrawnInTheHighlightColours()
    {
        QFETCH(bool, selected);
        TagListPlant plant;
        VisIndicValue visual;
        visual.setProperty("eqVarSet", QVariant::fromValue(WemLink(plant.vars)));
        visual.setProperty("varIndex", 0);
        PropertyView view({&visual});
        const QModelIndex cell = view.cell("varIndex");

        QImage image(200, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.palette.setColor(QPalette::Highlight, Qt::red);
        option.palette.setColor(QPalette::HighlightedText, Qt::green);
        if (selected)
            option.state |= QStyle::State_Selected;
        QPainter painter(&image);
        // An unselected row must draw its text with this pen, while a selected one must take the
        // palette's HighlightedText instead; the three colours differ so that a mix-up shows.
        painter.setPen(Qt::blue);
        QVERIFY(indexItem(cell)->paint(&painter, option, cell));
        painter.end();

        // Smoothed glyph edges mix the text colour with the ground, so the test looks for at least
        // one pixel of the pure colour, wherever it lies.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                colours.insert(image.pixel(x, y));
        QCOMPARE(QColor(image.pixel(0, 0)), selected ? QColor(Qt::red) : QColor(Qt::white));
        QCOMPARE(colours.contains(QColor(Qt::green).rgb()), selected);
        QCOMPARE(colours.contains(QColor(Qt::blue).rgb()), !selected);
        // The text starts 4 pixels in.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < 4; ++x)
                QCOMPARE(QColor(image.pixel(x, y)), selected ? QColor(Qt::red) : QColor(Qt::white));
    }
};

WEM_TEST_MAIN(TestPropEdtVarPrmIndex)
#include "tst_propedtvarprmindex.moc"
