/*
 * Exercises the property table as a whole: the model that turns meta-properties into rows, the
 * items its factory picks for them and the delegate that edits them. The inspected objects share a
 * row where name and type agree, the first one supplies the shown value, and an accepted write
 * goes to each of them and is announced at most once. The tests disturb this path with deleted
 * objects, refused names, untouched editors, long texts and masked passwords. Pump and Valve
 * overlap in part, and their write counters and public fields let a test see what the model did.
 */
#include "core/filetext.h"
#include "tests/support/captioncheck.h"
#include "tests/support/modalscript.h"
#include "tests/support/propertyview.h"
#include "tests/support/testallproperties.h"
#include "tests/support/wemtest.h"

#include "propedit/propedt.h"
#include "propedit/propedtpassword.h"
#include "propedit/propertyeditormodel.h"
#include "propedit/propertyeditorneedext.h"
#include "propedit/wempropertydelegat.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointF>
#include <QPushButton>
#include <QSignalSpy>
#include <QSizeF>
#include <QSpinBox>
#include <QTreeView>

// Two small classes that share some properties: `shared` counts its writes.
class Pump : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int shared READ shared WRITE setShared)
    Q_PROPERTY(QString onlyPump MEMBER onlyPump)
    Q_PROPERTY(int clash MEMBER clash)
    Q_PROPERTY(bool running MEMBER running)
    Q_PROPERTY(QPointF spot MEMBER spot)
    Q_PROPERTY(QSizeF extent MEMBER extent)
    Q_PROPERTY(TestOpaqueValue opaque READ getOpaque WRITE setOpaque)
    Q_PROPERTY(int readOnly READ readOnly)
    Q_PROPERTY(int writeOnly WRITE setWriteOnly)
    Q_PROPERTY(QString dbPassword MEMBER dbPassword)
    Q_PROPERTY(QString AdminPASSWORD MEMBER adminPassword)
public:
    int shared() const { return m_shared; }
    void setShared(int value)
    {
        m_shared = value;
        ++writes;
        // Deletes another object from inside a write, which lets a test take an object out of the
        // model's list while setData is walking it. Deleting null does nothing, and the QPointer
        // turns null by itself, so a later write does not delete twice.
        delete victim;
    }
    int readOnly() const { return 5; }
    void setWriteOnly(int value) { writeOnly = value; }
    // A new value on each read, and a setter that drops its argument: the property is there for
    // its type alone, to see which row such a type gets.
    TestOpaqueValue getOpaque() const { return {}; }
    void setOpaque(const TestOpaqueValue &) {}

    // Pump starts at 1 and Valve at 2, so a shown value tells which object it came from.
    int m_shared = 1;
    int writes = 0;
    // Deleted by the next write of `shared`.
    QPointer<QObject> victim;
    QString onlyPump;
    // Valve has a property of the same name but of type QString, so the two must not share a row.
    int clash = 0;
    bool running = false;
    QPointF spot;
    QSizeF extent;
    int writeOnly = 0;
    QString dbPassword = QStringLiteral("secret");
    QString adminPassword;
};

class Valve : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString clash MEMBER clash)
    Q_PROPERTY(int shared READ shared WRITE setShared)
    Q_PROPERTY(QString dbPassword MEMBER dbPassword)
    Q_PROPERTY(int onlyValve MEMBER onlyValve)
public:
    int shared() const { return m_shared; }
    void setShared(int value)
    {
        m_shared = value;
        ++writes;
    }
    QString clash;
    int m_shared = 2;
    int writes = 0;
    QString dbPassword = QStringLiteral("other");
    int onlyValve = 0;
};

namespace {

// Reads column 0 through index() and data(), as a view would, so these are the names shown and not
// those of the meta-object.
QStringList rowNames(const QAbstractItemModel &model, const QModelIndex &parent = QModelIndex())
{
    QStringList names;
    for (int row = 0; row < model.rowCount(parent); ++row)
        names << model.index(row, 0, parent).data().toString();
    return names;
}

// Finds the row by its shown name and gives its value cell in column 1. The first match wins, and
// an unknown name gives an invalid index.
QModelIndex valueCell(const QAbstractItemModel &model, const QString &name, const QModelIndex &parent = QModelIndex())
{
    for (int row = 0; row < model.rowCount(parent); ++row)
        if (model.index(row, 0, parent).data().toString() == name)
            return model.index(row, 1, parent);
    return QModelIndex();
}

} // namespace

class TestPropertyEditorModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerTestClasses();
        // QSignalSpy keeps signal arguments in QVariants, so the hint that closeEditor carries has
        // to be a registered metatype before a spy can record it.
        qRegisterMetaType<QAbstractItemDelegate::EndEditHint>();
    }

    void emptyModelHasNoRowsAndRefusesWrites()
    {
        PropertyEditorModel model;
        // Made before the first change so that it follows each reset, and declared after the model
        // so that it is destroyed first.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.currentObject(), nullptr);
        // An empty model has no cell at (0, 1), so the index is invalid and setData must reject it
        // without looking for an item.
        QVERIFY(!model.setData(model.index(0, 1), 3));
        model.setObjects({});
        QCOMPARE(model.rowCount(), 0);
    }

    void rowsFollowTheMetaObjectWithNoneLeftOut()
    {
        TestAllProperties object;
        PropertyEditorModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setObjects({&object});
        QStringList expected;
        const QMetaObject *meta = object.metaObject();
        // The count starts at 0 and not at propertyOffset(), so inherited properties are expected
        // too, with objectName first.
        for (int i = 0; i < meta->propertyCount(); ++i)
            expected << QString::fromLatin1(meta->property(i).name());
        QCOMPARE(rowNames(model), expected);
        QCOMPARE(rowNames(model).first(), QStringLiteral("objectName"));
        QCOMPARE(model.columnCount(), 2);
        // The stored-false property is listed too.
        QVERIFY(rowNames(model).contains("transient"));
    }

    void factoryChoosesTheRowByType_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("itemClass");
        QTest::newRow("bool") << "running" << "PropEdt";
        QTest::newRow("QPointF") << "spot" << "PropEdt";
        QTest::newRow("QSizeF") << "extent" << "PropEdt";
        // A type without a row class of its own falls back to the plain PropEdt instead of leaving
        // the property out.
        QTest::newRow("unregistered user type") << "opaque" << "PropEdt";
        QTest::newRow("int") << "shared" << "PropEdt";
        QTest::newRow("string") << "onlyPump" << "PropEdt";
        // A string property gets the masking item because of its name, not its type: dbPassword
        // and AdminPASSWORD both match, so case is ignored, while onlyPump stays plain.
        QTest::newRow("password") << "dbPassword" << "PropEdtPassword";
        QTest::newRow("password in capitals") << "AdminPASSWORD" << "PropEdtPassword";
    }

    void factoryChoosesTheRowByType()
    {
        QFETCH(QString, property);
        QFETCH(QString, itemClass);
        PropertyEditorModel model;
        const QMetaProperty meta = Pump::staticMetaObject.property(Pump::staticMetaObject.indexOfProperty(qPrintable(property)));
        // The caller owns the item that createItem returns, here through the scoped pointer: it
        // has no parent item and belongs to no row.
        QScopedPointer<PropEdt> item(model.createItem(meta));
        QCOMPARE(QString::fromLatin1(item->metaObject()->className()), itemClass);
        QCOMPARE(item->parentItem(), nullptr);
    }

    void everyRowOfAComponentHasItsTabulatedItem()
    {
        const QMap<QString, QString> expected{
            {"objectName", "PropEdt"}, {"baseNote", "PropEdt"}, {"flag", "PropEdt"},
            {"number", "PropEdt"}, {"count", "PropEdt"}, {"ratio", "PropEdt"},
            {"measure", "PropEdt"}, {"title", "PropEdt"}, {"mark", "PropEdtChar"},
            {"lines", "PropEdtStringList"}, {"colour", "PropColor"}, {"font", "PropEdtFont"},
            {"point", "PropEdtPoint"}, {"size", "PropEdtSize"}, {"angle", "PropEdtEnum"},
            {"options", "PropEdtFlags"}, {"alignment", "PropEdtFlags"}, {"link", "PropEdtWemLink"},
            {"links", "PropEdtWemLinkList"}, {"parameters", "PropEdtWemParameter"}, {"messages", "PropEdtWemMessagesDescr"},
            {"positions", "PropEdtWemPosSet"}, {"transient", "PropEdt"}};
        TestAllProperties object;
        PropertyEditorModel model;
        model.setObjects({&object});
        // Keyed by property name, so the comparison does not depend on the row order. A property
        // missing from the table fails it, and so does a table entry without a row.
        QMap<QString, QString> made;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex cell = model.index(row, 1);
            made.insert(cell.siblingAtColumn(0).data().toString(),
                        QString::fromLatin1(PropertyEditorModel::itemOf(cell)->metaObject()->className()));
        }
        QCOMPARE(made, expected);
    }

    void severalObjectsShowOnlyPropertiesOfSameNameAndType()
    {
        Pump pump;
        Valve valve;
        PropertyEditorModel model;
        model.setObjects({&pump, &valve});
        // clash is left out because it is an int in one class and a QString in the other; onlyPump
        // and onlyValve because the other class lacks them.
        QCOMPARE(rowNames(model), (QStringList{"objectName", "shared", "dbPassword"}));
        QCOMPARE(model.currentObject(), &pump);
        // The first object's values are shown.
        QCOMPARE(valueCell(model, "shared").data(), QVariant(1));
    }

    void aWriteReachesEveryObjectOnce()
    {
        Pump pump;
        Valve valve;
        PropertyEditorModel model;
        // A repeated object is inspected once.
        model.setObjects({&pump, &valve, &pump});
        // The first appearance decides the place, so pump remains the object whose values are
        // shown.
        QCOMPARE(model.objects(), (QList<QObject *>{&pump, &valve}));
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(model.setData(valueCell(model, "shared"), 9));
        QCOMPARE(pump.shared(), 9);
        QCOMPARE(valve.shared(), 9);
        QCOMPARE(pump.writes, 1);
        QCOMPARE(valve.writes, 1);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().at(0).toModelIndex(), valueCell(model, "shared"));
    }

    void aWriteThatChangesNothingIsNotAnnounced()
    {
        Pump pump;
        Valve valve;
        valve.m_shared = 1;
        PropertyEditorModel model;
        model.setObjects({&pump, &valve});
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        // The setter is still called and setData still returns true; just the announcement is left
        // out. A caller must not take true to mean that a value changed.
        QVERIFY(model.setData(valueCell(model, "shared"), 1));
        QCOMPARE(pump.writes, 1);
        QCOMPARE(changes.size(), 0);
    }

    void setDataRefusesWhatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("editable");
        QTest::newRow("name column") << "shared" << 0 << int(Qt::EditRole) << false;
        // The cell itself is editable, so this refusal is about the role alone.
        QTest::newRow("display role") << "shared" << 1 << int(Qt::DisplayRole) << true;
        QTest::newRow("read-only") << "readOnly" << 1 << int(Qt::EditRole) << false;
        // The write-only property is found here under an empty name: its row exists but shows no
        // name, and setData must refuse it all the same.
        QTest::newRow("write-only") << "" << 1 << int(Qt::EditRole) << false;
    }

    void setDataRefusesWhatCannotBeWritten()
    {
        QFETCH(QString, property);
        QFETCH(int, column);
        QFETCH(int, role);
        QFETCH(bool, editable);
        Pump pump;
        PropertyEditorModel model;
        model.setObjects({&pump});
        // The row is found by name first and then moved to the column under test, so the name
        // column case uses the row of shared as well.
        const QModelIndex cell = valueCell(model, property).siblingAtColumn(column);
        QVERIFY(cell.isValid());
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(!model.setData(cell, 77, role));
        QCOMPARE(changes.size(), 0);
        QCOMPARE(pump.shared(), 1);
        QCOMPARE(pump.writeOnly, 0);
        QCOMPARE(bool(model.flags(cell) & Qt::ItemIsEditable), editable);
        // QObject::setProperty() creates a dynamic property when the name is not a declared one,
        // so a refused write must not leave one behind on the object.
        QVERIFY(pump.dynamicPropertyNames().isEmpty());
    }

    void flagsAndHeaders()
    {
        Pump pump;
        PropertyEditorModel model;
        model.setObjects({&pump});
        const QModelIndex shared = valueCell(model, "shared");
        QCOMPARE(model.flags(shared), Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
        QCOMPARE(model.flags(shared.siblingAtColumn(0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);

        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Свойство"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Значение"));
        // Column 2 does not exist, but its header falls in with the text of the value column.
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Значение"));
        QCOMPARE(model.headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
        QCOMPARE(model.headerData(11, Qt::Vertical).toString(), QStringLiteral("12"));
        QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
        QVERIFY(!model.data(shared, Qt::ToolTipRole).isValid());
        QCOMPARE(model.data(shared, Qt::EditRole), QVariant(1));
    }

    void deletedObjectsDropOut()
    {
        auto *pump = new Pump;
        auto *valve = new Valve;
        Valve kept;
        PropertyEditorModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setObjects({pump, valve, &kept});
        delete valve;
        QCOMPARE(model.objects(), (QList<QObject *>{pump, &kept}));
        // Pump and Valve share objectName, shared and dbPassword, so three rows remain and can
        // still write to kept.
        QCOMPARE(model.rowCount(), 3);
        QVERIFY(model.setData(valueCell(model, "shared"), 4));
        QCOMPARE(kept.shared(), 4);

        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        delete pump;
        // The rows hang on the first object: when it goes, the model empties in a single reset
        // rather than moving on to kept, which is still alive.
        QCOMPARE(resets.size(), 1);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.currentObject(), nullptr);
        QCOMPARE(model.objects(), QList<QObject *>());

        // Only the end of the list's first counts: one that was first in an earlier list
        // ends without touching the rows, and a new first is watched from its list on.
        auto *former = new Valve;
        model.setObjects({former, &kept});
        model.setObjects({&kept, former});
        const QStringList rows = rowNames(model);
        // The spy has also counted the resets of the setObjects calls; they are dropped so that
        // what follows counts just the deletion.
        resets.clear();
        delete former;
        QCOMPARE(resets.size(), 0);
        QCOMPARE(model.objects(), QList<QObject *>{&kept});
        QCOMPARE(rowNames(model), rows);
        auto *next = new Valve;
        model.setObjects({next, &kept});
        resets.clear();
        delete next;
        QCOMPARE(resets.size(), 1);
        QCOMPARE(model.rowCount(), 0);
    }

    void objectDeletedByAWriteDropsOutAfterIt()
    {
        Pump pump;
        auto *valve = new Valve;
        Valve last;
        // The order matters: pump is written first and its setter deletes valve, the next object
        // in the list, so setData has to check each object just before it writes to it.
        pump.victim = valve;
        PropertyEditorModel model;
        model.setObjects({&pump, valve, &last});
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(model.setData(valueCell(model, "shared"), 6));
        QVERIFY(!pump.victim);
        // last comes after the gap left by valve, so 6 here shows that the walk skips a dead
        // object and does not stop at it.
        QCOMPARE(last.shared(), 6);
        QCOMPARE(model.objects(), (QList<QObject *>{&pump, &last}));
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(changes.size(), 1);

        // The first object gone with a write: the write still reaches the objects after
        // it, and the model empties once the write is done.
        auto *first = new Valve;
        // Now the victim leads the list: first is written, then pump's setter deletes it, and last
        // is still to come.
        pump.victim = first;
        model.setObjects({first, &pump, &last});
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QVERIFY(model.setData(valueCell(model, "shared"), 8));
        QCOMPARE(pump.shared(), 8);
        QCOMPARE(last.shared(), 8);
        QCOMPARE(resets.size(), 1);
        QCOMPARE(model.rowCount(), 0);
        // The writes are announced (the hosts mark the project by it) before the rows go.
        QCOMPARE(changes.size(), 2);
    }

    void deletedWidgetDropsOut()
    {
        // A widget announces its end while its guards still point at it.
        auto *first = new QWidget;
        QWidget second;
        PropertyEditorModel model;
        model.setObjects({&second, first});
        delete first;
        QCOMPARE(model.objects(), QList<QObject *>{&second});
        // The same deletion again with the widget in first place, where the rows must go as well.
        model.setObjects({first = new QWidget, &second});
        delete first;
        QCOMPARE(model.rowCount(), 0);
    }

    void modelPassesTheItemModelTester()
    {
        TestAllProperties a, b;
        PropertyEditorModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setObjects({&a, &b});
        QVERIFY(model.rowCount() > 20);
        // refresh() runs with the tester attached, so badly ordered signals from it would fail the
        // test.
        model.refresh();
    }

    // A megabyte name or value of the project file is laid out within the display bound;
    // the cell's editor opens with the whole text, and what it commits is written whole.
    void longTextsAreShownCutAndEditedWhole_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("length");
        for (const char *property : {"objectName", "onlyPump"}) {
            // The three lengths meet different limits: the first fits the display bound, the
            // second is cut in the cell, and the third, 1048576 characters, also passes the 32767
            // that a line edit holds.
            QTest::addRow("%s, the bound", property) << QString::fromLatin1(property) << filetext::maxCaption;
            QTest::addRow("%s, past the bound", property) << QString::fromLatin1(property) << 5 * filetext::maxCaption;
            QTest::addRow("%s, a megabyte", property) << QString::fromLatin1(property) << (1 << 20);
        }
    }
    void longTextsAreShownCutAndEditedWhole()
    {
        QFETCH(QString, property);
        QFETCH(int, length);
        // The filler is six characters long, so length / 6 + 1 repeats always cover length;
        // cutting to length - 1 and adding # gives exactly length. For 13, three repeats make 18,
        // cut to 12, plus one. The # marks the true end, so a lost tail is noticed.
        const QString text = QStringLiteral("Нория ").repeated(length / 6 + 1).left(length - 1) + QLatin1Char('#');
        Pump pump;
        QVERIFY(pump.setProperty(qPrintable(property), text));
        PropertyView view({&pump});
        view.view.resize(800, 600);
        view.view.show();
        const wemtest::HeldText shown = wemtest::longestHeldText(&view.view);
        QVERIFY2(shown.length <= filetext::maxCaption + 1, qPrintable(QString::number(shown.length)));
        const QModelIndex cell = view.cell(property);
        QCOMPARE(cell.data(Qt::DisplayRole).toString(), filetext::caption(text));
        // A line edit holds no more than its maximum length (32767 characters): a longer
        // value opens cut there, and its editor closed untouched writes nothing.
        auto *edit = view.openEditor<QLineEdit>(cell);
        QVERIFY(edit);
        const int held = edit->maxLength();
        QCOMPARE(edit->text(), text.left(held));
        const QString typed = text + QLatin1Char('!');
        // The limit includes the added character: 32767 in all still fit and are edited, while a
        // longer text is committed untouched and must stay whole in the object.
        if (typed.size() <= held)
            edit->setText(typed);
        view.commit(cell, edit);
        QCOMPARE(pump.property(qPrintable(property)).toString(), typed.size() <= held ? typed : text);
    }

    void viewEditsAPlainValueInEveryObject()
    {
        Pump pump;
        Valve valve;
        PropertyView view({&pump, &valve});
        const QModelIndex cell = valueCell(view.model, "shared");
        auto *spin = view.openEditor<QSpinBox>(cell);
        QVERIFY(spin);
        QCOMPARE(spin->value(), 1);
        spin->setValue(12);
        view.commit(cell, spin);
        QCOMPARE(pump.shared(), 12);
        QCOMPARE(valve.shared(), 12);
    }

    // Two objects with different values; the editor opened on the row is left as it was
    // filled, or given text as the user types it (a combo box's entry chosen by typing).
    void onlyWhatTheUserEntersIsWritten_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // A null text means that nothing is typed. The two objects must then keep their different
        // values, although the editor was filled from the first and is committed.
        QTest::newRow("text untouched") << "title" << QString() << "Насос 1" << "Нория 2";
        // Typing the value already shown is still an entry, and the second object must change to
        // it. Comparing the old and new text is therefore not enough to recognise an untouched
        // editor.
        QTest::newRow("text typed as the first's") << "title" << "Насос 1" << "Насос 1" << "Насос 1";
        QTest::newRow("text typed anew") << "title" << "Нория 5" << "Нория 5" << "Нория 5";
        QTest::newRow("number untouched") << "number" << QString() << "3" << "4";
        QTest::newRow("number typed as the first's") << "number" << "3" << "3" << "3";
        QTest::newRow("flag untouched") << "flag" << QString() << "false" << "true";
        QTest::newRow("flag chosen") << "flag" << "True" << "true" << "true";
        QTest::newRow("colour untouched") << "colour" << QString() << "#000000" << "#ff0000";
        QTest::newRow("colour typed as the first's") << "colour" << "#000000" << "#000000" << "#000000";
    }

    void onlyWhatTheUserEntersIsWritten()
    {
        QFETCH(QString, row);
        QFETCH(QString, typed);
        QFETCH(QString, first);
        QFETCH(QString, second);
        TestAllProperties a, b;
        a.title = QStringLiteral("Насос 1");
        b.title = QStringLiteral("Нория 2");
        a.number = 3;
        b.number = 4;
        a.flag = false;
        b.flag = true;
        a.colour = Qt::black;
        b.colour = Qt::red;
        PropertyView view({&a, &b});
        const QModelIndex cell = view.cell(row);
        QWidget *editor = view.openEditor(cell);
        QVERIFY(editor);
        // isNull() and not isEmpty(): the untouched rows carry a null string, which differs from a
        // typed text that is merely empty.
        if (!typed.isNull()) {
            // A compound editor passes its focus to an inner widget, and the keys must go to that
            // one, as a user's would.
            QWidget *input = editor->focusProxy() ? editor->focusProxy() : editor;
            // A combo box that is not editable picks an entry by the typed letters. An editable
            // one takes text like a line edit, so it goes the other way.
            if (auto *combo = qobject_cast<QComboBox *>(input); combo && !combo->isEditable()) {
                QTest::keyClicks(combo, typed);
            } else {
                // Ctrl+A selects the old text, so the first key replaces it instead of being added
                // to it.
                QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
                // Key by key, Cyrillic letters too.
                for (const QChar c : typed)
                    QTest::sendKeyEvent(QTest::Click, input, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
        }
        view.commit(cell, editor);
        // QVariant turns the number, flag or colour into text, so one string column serves these
        // types: Qt::red reads #ff0000.
        QCOMPARE(a.property(row.toLatin1()).toString(), first);
        QCOMPARE(b.property(row.toLatin1()).toString(), second);
    }

    void floatingValuesKeepTheirPrecision_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("written");
        QTest::newRow("double of four decimals") << "measure" << 0.0025 << "0.0025" << "0.0025" << 0.0025;
        QTest::newRow("double of fourteen digits") << "measure" << 0.12345678901234 << "0.12345678901234"
                                                   << "1.0000000001" << 1.0000000001;
        // Exponent form is accepted as input, with a sign in both places: -2.5e-07 means
        // -0.00000025.
        QTest::newRow("double of a million") << "measure" << 1234567.5 << "1234567.5" << "-2.5e-07" << -2.5e-07;
        // Text that is no number leaves the stored value as it was, and does not write 0.
        QTest::newRow("double no number") << "measure" << 0.0025 << "0.0025" << "abc" << 0.0025;
        // 0.0025f widened to double is not exactly 0.0025, so the expected values go through float
        // first. Printing the full digits of the double would show that rounding error in the
        // cell.
        QTest::newRow("float of four decimals") << "ratio" << double(0.0025f) << "0.0025" << "0.0125"
                                                << double(0.0125f);
        QTest::newRow("float of seven digits") << "ratio" << double(1.234567f) << "1.234567" << "7.654321"
                                               << double(7.654321f);
    }

    // Shown, put in the editor and written with the precision the value holds.
    void floatingValuesKeepTheirPrecision()
    {
        QFETCH(QString, row);
        QFETCH(double, stored);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(double, written);
        TestAllProperties object;
        object.setProperty(row.toLatin1(), stored);
        PropertyView view({&object});
        const QModelIndex cell = view.cell(row);
        QCOMPARE(view.delegate.displayText(cell.data(), QLocale()), shown);
        QWidget *edit = view.openEditor(cell);
        QVERIFY(edit);
        QCOMPARE(edit->property("text").toString(), shown);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, typed);
        view.commit(cell, edit);
        QCOMPARE(object.property(row.toLatin1()).toDouble(), written);
    }

    void nameRowOfAComponentFollowsTheRenameRule_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("announced");
        QTest::newRow("fresh name") << "P9" << "P9" << true;
        QTest::newRow("sibling's name") << "P2" << "P1" << false;
        // Component paths use the slash between names, so a name holding one would read as two
        // steps.
        QTest::newRow("slash") << "a/b" << "P1" << false;
        QTest::newRow("empty") << "" << "P1" << false;
        // Keeping the own name is accepted but not announced. A check that counted the component
        // among its own siblings would refuse it.
        QTest::newRow("own name") << "P1" << "P1" << false;
        // Every link to P1 would then reach Root.
        QTest::newRow("two dots") << ".." << "P1" << false;
        QTest::newRow("line feed") << "P\n9" << "P1" << false;
    }

    // Root { P1, P2 }: P1's name edited in its row as the view commits it.
    void nameRowOfAComponentFollowsTheRenameRule()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(bool, announced);
        TestComponent root;
        auto *p1 = addNamedChild<TestAllProperties>(&root, QStringLiteral("P1"));
        auto *p2 = addNamedChild<TestAllProperties>(&root, QStringLiteral("P2"));
        PropertyView view({p1});
        const QModelIndex cell = view.cell("objectName");
        QVERIFY(view.model.flags(cell) & Qt::ItemIsEditable);
        QSignalSpy changes(&view.model, &QAbstractItemModel::dataChanged);
        auto *edit = view.openEditor<QLineEdit>(cell);
        QVERIFY(edit);
        edit->setText(typed);
        view.commit(cell, edit);
        QCOMPARE(p1->objectName(), name);
        QCOMPARE(p2->objectName(), QStringLiteral("P2"));
        QCOMPARE(cell.data().toString(), name);
        QCOMPARE(changes.size(), announced ? 1 : 0);
        // A second write, straight to the model. It succeeds just when the typed text is the name
        // the component has by now: P9 and P1 are accepted as its own name, while the refused ones
        // are refused again.
        QCOMPARE(view.model.setData(cell, typed), typed == name);
    }

    // Every component would be given the one name.
    void nameRowOfSeveralComponentsWritesNothing()
    {
        TestComponent root;
        auto *p1 = addNamedChild<TestAllProperties>(&root, QStringLiteral("P1"));
        auto *p2 = addNamedChild<TestAllProperties>(&root, QStringLiteral("P2"));
        auto *t = addNamedChild<TestComponent>(&root, QStringLiteral("T"));
        // The second pair puts a component of another class first, so the rule has to hold for
        // mixed classes and not just for equal ones.
        for (const QList<QObject *> &objects : {QList<QObject *>{p1, p2}, QList<QObject *>{t, p1}}) {
            PropertyView view(objects);
            const QModelIndex cell = view.cell("objectName");
            QVERIFY(cell.isValid());
            // The row stays visible but loses its editable flag, and setData refuses too, so a
            // caller that skips flags() still cannot give siblings one name.
            QVERIFY(!(view.model.flags(cell) & Qt::ItemIsEditable));
            QSignalSpy changes(&view.model, &QAbstractItemModel::dataChanged);
            QVERIFY(!view.model.setData(cell, QStringLiteral("Fresh")));
            QCOMPARE(changes.size(), 0);
            QCOMPARE(p1->objectName(), QStringLiteral("P1"));
            QCOMPARE(p2->objectName(), QStringLiteral("P2"));
            QCOMPARE(t->objectName(), QStringLiteral("T"));
        }
        // The other rows still write every component.
        PropertyView view({p1, p2});
        QVERIFY(view.model.setData(view.cell("number"), 4));
        QCOMPARE(p1->number, 4);
        QCOMPARE(p2->number, 4);
    }

    void delegateRowsAreAnIconHigh()
    {
        WemPropertyDelegat delegate;
        QStyleOptionViewItem option;
        option.decorationSize = QSize(16, 16);
        // The height is the icon's 16 plus 4, the width the icon's own. An invalid index is
        // enough, so the size here needs no row.
        QCOMPARE(delegate.sizeHint(option, QModelIndex()), QSize(16, 20));
    }

    void delegateCommitWritesThenCloses()
    {
        WemPropertyDelegat delegate;
        QWidget editor;
        QSignalSpy commits(&delegate, &QAbstractItemDelegate::commitData);
        QSignalSpy closes(&delegate, &QAbstractItemDelegate::closeEditor);
        delegate.commit(&editor);
        QCOMPARE(commits.size(), 1);
        QCOMPARE(closes.size(), 1);
        // A rollback closes the editor without a commit: commits stay at 1 while closes go from 1
        // to 2.
        delegate.rollback(&editor);
        QCOMPARE(commits.size(), 1);
        QCOMPARE(closes.size(), 2);
    }

    void passwordRowShowsAMaskAndKeepsTheValueUntouched()
    {
        Pump pump;
        Valve valve;
        PropertyView view({&pump, &valve});
        const QModelIndex cell = valueCell(view.model, "dbPassword");
        QCOMPARE(cell.data().toString(), PropEdtPassword::mask());
        // The edit role gives an empty text instead of the password, so the editor opens blank.
        QCOMPARE(cell.data(Qt::EditRole).toString(), QString());

        QSignalSpy changes(&view.model, &QAbstractItemModel::dataChanged);
        auto *edit = view.openEditor<QLineEdit>(cell);
        QVERIFY(edit);
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QCOMPARE(edit->text(), QString());
        // Blank and untouched means keep. Writing the editor's empty text would erase both
        // passwords, and writing the first object's would overwrite the second's.
        view.commit(cell, edit);
        QCOMPARE(pump.dbPassword, QStringLiteral("secret"));
        QCOMPARE(valve.dbPassword, QStringLiteral("other"));
        QCOMPARE(changes.size(), 0);

        edit = view.openEditor<QLineEdit>(cell);
        edit->setFocus();
        QTest::keyClicks(edit, "n3w");
        view.commit(cell, edit);
        QCOMPARE(pump.dbPassword, QStringLiteral("n3w"));
        QCOMPARE(valve.dbPassword, QStringLiteral("n3w"));
        QCOMPARE(changes.size(), 1);
        QCOMPARE(cell.data().toString(), PropEdtPassword::mask());
    }

    void needExtLabelsTheTypeAndEditsOnlyStringLists()
    {
        PropertyEditorNeedExt widget;
        QCOMPARE(widget.findChild<QLabel *>()->text(), QStringLiteral("???"));
        QCOMPARE(widget.findChild<QPushButton *>()->text(), QStringLiteral("..."));
        QCOMPARE(widget.findChild<QPushButton *>()->minimumWidth(), 25);
        QCOMPARE(widget.findChild<QPushButton *>()->maximumWidth(), 25);

        // Neither an invalid value nor an integer opens anything.
        widget.editValue();
        widget.setValue(5);
        QCOMPARE(widget.findChild<QLabel *>()->text(), QStringLiteral("[int]"));
        widget.editValue();
        QCOMPARE(widget.value(), QVariant(5));

        widget.setValue(QStringList{"a", "b"});
        QCOMPARE(widget.findChild<QLabel *>()->text(), QStringLiteral("[QStringList]"));
        ModalScript modals;
        // Two answers are queued, one for each click below: the first changes the text but
        // rejects, the second accepts.
        modals.answer([](QDialog *d) {
            d->findChild<QPlainTextEdit *>()->setPlainText("c");
            return int(QDialog::Rejected);
        });
        QString shown;
        modals.answer([&shown](QDialog *d) {
            shown = d->findChild<QPlainTextEdit *>()->toPlainText();
            d->findChild<QPlainTextEdit *>()->setPlainText("c\nd");
            return int(QDialog::Accepted);
        });
        widget.findChild<QPushButton *>()->click();
        QCOMPARE(widget.value().toStringList(), (QStringList{"a", "b"}));
        widget.findChild<QPushButton *>()->click();
        // The second dialog opens on a and b again, so the text typed in the rejected one was not
        // kept.
        QCOMPARE(shown, QStringLiteral("a\nb"));
        QCOMPARE(widget.value().toStringList(), (QStringList{"c", "d"}));
        QCOMPARE(modals.seen().size(), 2);
        QCOMPARE(modals.seen().first().title, QStringLiteral("Редактор текста"));
    }
};

WEM_TEST_MAIN(TestPropertyEditorModel)
#include "tst_propertyeditormodel.moc"
