/*
 * Tests the font row and its four sub rows against fonts built mostly from the families the
 * machine really has. The summary and the sub rows are read from the object's QFont; a write to a
 * sub row replaces one attribute in the font of each object shown and keeps the others. Bold and
 * italic are yes or no values laid over Qt's finer weights and styles, so reading and writing them
 * is not symmetrical. The data functions call family(), which needs the family list that
 * initTestCase has found to be filled.
 */
#include "tests/support/propertyview.h"
#include "tests/support/testallproperties.h"
#include "tests/support/wemtest.h"

#include "propedit/propedtfont.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QSignalSpy>

namespace {

// Families of the font database here ("Sans Serif" and "Courier" are substitutes, not
// families of their own).
QString family(int i)
{
    // With fewer families than asked for, the last one is used, so several indexes may give the
    // same name. An empty list would make the index -1.
    const QStringList families = QFontDatabase().families();
    return families.at(qMin(i, families.size() - 1));
}

// The style is set separately because the QFont constructor takes only an italic flag and could
// not make an oblique font.
QFont font(const QString &family, int points, int weight = QFont::Normal, QFont::Style style = QFont::StyleNormal)
{
    QFont f(family, points, weight);
    f.setStyle(style);
    return f;
}

} // namespace

class TestPropEdtFont : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerTestClasses();
        // family() would index an empty list otherwise; QtTest runs no test function once
        // initTestCase has failed.
        QVERIFY(!QFontDatabase().families().isEmpty());
    }

    void summaryShowsFamilySizeAndStyle_data()
    {
        QTest::addColumn<QFont>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        const QString f = family(0);
        QTest::newRow("bold") << font(f, 10, QFont::Bold) << f + ", 10, [b]" << true << false;
        QTest::newRow("normal") << font(f, 10) << f + ", 10, []" << false << false;
        QTest::newRow("bold italic") << font(f, 10, QFont::Bold, QFont::StyleItalic) << f + ", 10, [bi]" << true << true;
        // 63 is Qt's demi-bold on the scale where normal is 50 and bold 75; bold() is true for
        // weights above medium, 57.
        QTest::newRow("demi-bold counts as bold") << font(f, 9, 63) << f + ", 9, [b]" << true << false;
        QTest::newRow("oblique counts as italic") << font(f, 11, QFont::Normal, QFont::StyleOblique) << f + ", 11, [i]" << false << true;
        QFont pixels(f);
        // A font sized in pixels has no point size, and pointSize() then returns -1, which the
        // summary shows as it is.
        pixels.setPixelSize(14);
        QTest::newRow("pixel size") << pixels << f + ", -1, []" << false << false;
    }

    void summaryShowsFamilySizeAndStyle()
    {
        QFETCH(QFont, value);
        QFETCH(QString, shown);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        TestAllProperties object;
        object.font = value;
        PropertyView view({&object});
        const QModelIndex cell = view.cell("font");
        QCOMPARE(QString::fromLatin1(PropertyEditorModel::itemOf(cell)->metaObject()->className()),
                 QStringLiteral("PropEdtFont"));
        QCOMPARE(cell.data().toString(), shown);
        QCOMPARE(cell.data(Qt::EditRole).value<QFont>(), value);
        QCOMPARE(view.rowNames(cell.siblingAtColumn(0)), (QStringList{"family", "size", "bold", "italic"}));
        QCOMPARE(view.cell("font", "family").data().toString(), value.family());
        QCOMPARE(view.cell("font", "size").data(), QVariant(value.pointSize()));
        QCOMPARE(view.cell("font", "bold").data(), QVariant(bold));
        QCOMPARE(view.cell("font", "italic").data(), QVariant(italic));
        // The summary cell is read-only; changes go through the sub rows.
        QVERIFY(!(view.model.flags(cell) & Qt::ItemIsEditable));
    }

    void anAttributeWrittenKeepsEachFontsOthers()
    {
        TestAllProperties a, b, c;
        a.font = font(family(0), 8, QFont::Bold);
        b.font = font(family(1), 9, QFont::Normal, QFont::StyleItalic);
        c.font = font(family(2), 14);
        PropertyView view({&a, &b, &c});
        QSignalSpy changes(&view.model, &QAbstractItemModel::dataChanged);
        QVERIFY(view.model.setData(view.cell("font", "size"), 12));
        QCOMPARE(a.font, font(family(0), 12, QFont::Bold));
        QCOMPARE(b.font, font(family(1), 12, QFont::Normal, QFont::StyleItalic));
        QCOMPARE(c.font, font(family(2), 12));
        // Three fonts were changed in one write, but the number of signals does not follow the
        // number of objects.
        QCOMPARE(changes.size(), 2);

        QVERIFY(view.model.setData(view.cell("font", "italic"), true));
        QCOMPARE(a.font.style(), QFont::StyleItalic);
        QCOMPARE(c.font.style(), QFont::StyleItalic);
        // Turning italic on leaves the weight at 75 and, below, the family untouched.
        QCOMPARE(a.font.weight(), int(QFont::Bold));
        QCOMPARE(c.font.family(), family(2));
    }

    void boldAndItalicSetTheirWeightAndStyle_data()
    {
        QTest::addColumn<QFont>("before");
        QTest::addColumn<QString>("part");
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("weight");
        QTest::addColumn<int>("style");
        const QString f = family(0);
        QTest::newRow("demi-bold to normal") << font(f, 10, 63) << "bold" << false << 50 << int(QFont::StyleNormal);
        QTest::newRow("normal to bold") << font(f, 10) << "bold" << true << 75 << int(QFont::StyleNormal);
        // The sub row already shows true for 63, yet writing true still raises the weight to 75.
        QTest::newRow("demi-bold to bold") << font(f, 10, 63) << "bold" << true << 75 << int(QFont::StyleNormal);
        // Writing italic leaves the demi-bold weight of 63 as it is; false turns oblique into the
        // normal style.
        QTest::newRow("oblique upright") << font(f, 10, 63, QFont::StyleOblique) << "italic" << false << 63 << int(QFont::StyleNormal);
        QTest::newRow("upright italic") << font(f, 10) << "italic" << true << 50 << int(QFont::StyleItalic);
    }

    void boldAndItalicSetTheirWeightAndStyle()
    {
        QFETCH(QFont, before);
        QFETCH(QString, part);
        QFETCH(bool, on);
        QFETCH(int, weight);
        QFETCH(int, style);
        TestAllProperties object;
        object.font = before;
        PropertyView view({&object});
        QVERIFY(view.model.setData(view.cell("font", part), on));
        QCOMPARE(object.font.weight(), weight);
        QCOMPARE(int(object.font.style()), style);
        QCOMPARE(object.font.pointSize(), 10);
    }

    void familyComboChoosesAFamilyOfTheDatabase()
    {
        TestAllProperties first, second;
        first.font = font(family(0), 10, QFont::Bold);
        second.font = font(family(1), 20);
        PropertyView view({&first, &second});
        const QModelIndex cell = view.cell("font", "family");
        auto *combo = view.openEditor<QComboBox>(cell);
        QVERIFY(combo);
        QCOMPARE(combo->count(), QFontDatabase().families().size());
        QCOMPARE(combo->currentText(), family(0));
        combo->setCurrentIndex(combo->findText(family(2)));
        view.commit(cell, combo);
        // Only the family changes: 10 points bold and 20 points normal stay with their objects.
        QCOMPARE(first.font, font(family(2), 10, QFont::Bold));
        QCOMPARE(second.font, font(family(2), 20));
    }

    void familyOutsideTheDatabaseIsNotReplacedByNothing()
    {
        TestAllProperties object;
        object.font = font(QStringLiteral("No Such Family"), 10);
        PropertyView view({&object});
        const QModelIndex cell = view.cell("font", "family");
        QSignalSpy changes(&view.model, &QAbstractItemModel::dataChanged);
        auto *combo = view.openEditor<QComboBox>(cell);
        // The combo has no entry for this family, so it stands on none. Committing it, or writing
        // an empty text, must not put an empty family into the font.
        QCOMPARE(combo->currentIndex(), -1);
        view.commit(cell, combo);
        QVERIFY(view.model.setData(cell, QString()));
        QCOMPARE(object.font.family(), QStringLiteral("No Such Family"));
        QCOMPARE(changes.size(), 0);
    }

    void sizeBelowOnePointWritesNothing()
    {
        TestAllProperties object;
        object.font = font(family(0), 10);
        PropertyView view({&object});
        // A point size has to be at least 1. setData still answers true, so the refusal shows only
        // in the size that stays at 10.
        QVERIFY(view.model.setData(view.cell("font", "size"), 0));
        QVERIFY(view.model.setData(view.cell("font", "size"), -3));
        QCOMPARE(object.font.pointSize(), 10);
    }
};

WEM_TEST_MAIN(TestPropEdtFont)
#include "tst_propedtfont.moc"
