/*
 * Exercises a text label on a plant scheme that frames itself to show whether the unit it stands
 * for is blocked or under manual control. The marking tests go through a whole plant: a flag on a
 * machine is picked up by the label at a tick, by way of the unit linked to its parent, and is
 * checked both as a widget flag and as painted pixels. The other tests use a bare label for its
 * turning, renaming, searching, copying and mouse handling. One saves components to XML and loads
 * them again to check what happens to the font, which needs the component classes registered
 * first.
 */
#include "tests/support/wemtest.h"

#include "app/wemunit.h"
#include "core/classregistry.h"
#include "core/componentfilexml.h"
#include "equipment/vismachlabelwidget.h"
#include "tests/support/equipmentplant.h"
#include "tests/support/testequipment.h"
#include "visual/vismchlabel.h"

#include <QFile>
#include <QGuiApplication>

#include <memory>

namespace {

// Black differs from both frame colours, so a single pixel tells whether a frame was drawn.
const QColor background(0, 0, 0);

// A unit label in a WemUnit whose equipment is the plant's unit with one test machine;
// the test sets the machine's blocked and manual flags.
struct LabelPlant : EquipmentPlant
{
    TestMachine *machine = add(new TestMachine);
    WemUnit wemUnit;
    VisMchLabel *label = new VisMchLabel;

    // Any other value than "unit" or "machine" leaves the equipment link empty, which is the case
    // of a unit without equipment. The link and the parent are set before the label is started.
    explicit LabelPlant(const QString &linkTo = QStringLiteral("unit"))
    {
        if (linkTo == "unit")
            wemUnit.setProperty("equipment", QVariant::fromValue(WemLink(unit)));
        else if (linkTo == "machine")
            wemUnit.setProperty("equipment", QVariant::fromValue(WemLink(machine)));
        if (!wemUnit.addChild(label))
            qFatal("LabelPlant: the label does not fit in the unit");
        label->setText("Silo 4");
        label->setBackgroundColor(background);
        // Off by default; without it the pixels where no frame is drawn would not reliably show
        // the background colour the tests compare with.
        label->setAutoFillBackground(true);
        label->start(&controller);
        run();
    }
    // Paints the widget off screen, so the frames can be read without a visible window.
    QImage image() { return label->widget()->grab().toImage(); }
};

} // namespace

class TestVisMchLabel : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before all tests. createComponent() is later asked for classes by name and can
    // deliver only those registered.
    void initTestCase() { registerComponentClasses(); }

    void constructionDefaults()
    {
        VisMchLabel label;
        QCOMPARE(label.text(), QString("?"));
        QCOMPARE(label.textColor(), QColor(Qt::white));
        QCOMPARE(label.backgroundColor(), QColor(0, 128, 128));
        QVERIFY(!label.autoFillBackground());
        QCOMPARE(label.angle(), VisMchLabel::Angle0);
        // Both marks start switched on, so a label that has not yet learned its unit's state does
        // not look like one that is free.
        QVERIFY(label.labelWidget()->blockedMark);
        QVERIFY(label.labelWidget()->manualMark);
    }

    // --- Marks ---

    void marksFollowTheUnit_data()
    {
        QTest::addColumn<QString>("linkTo");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<bool>("blockedFrame");
        QTest::addColumn<bool>("manualFrame");
        QTest::newRow("free") << "unit" << false << false << false << false;
        QTest::newRow("blocked") << "unit" << true << false << true << false;
        QTest::newRow("manual") << "unit" << false << true << false << true;
        QTest::newRow("both") << "unit" << true << true << true << true;
        // In the last two rows the machine is blocked and manual, yet both frames go out: the
        // label takes its state from an equipment unit, and neither an empty link nor a link
        // straight to a machine supplies one.
        QTest::newRow("unit without equipment") << "none" << true << true << false << false;
        QTest::newRow("unit linking no equipment unit") << "machine" << true << true << false << false;
    }

    void marksFollowTheUnit()
    {
        QFETCH(QString, linkTo);
        QFETCH(bool, blocked);
        QFETCH(bool, manual);
        QFETCH(bool, blockedFrame);
        QFETCH(bool, manualFrame);
        LabelPlant plant(linkTo);
        plant.machine->blocked = blocked;
        plant.machine->manual = manual;
        // Until the first refresh both frames show.
        QImage image = plant.image();
        // Half way down the left edge, clear of the corners, the frames lie side by side: column 0
        // belongs to the outer cyan one for manual, column 2 to the inner yellow one for blocked.
        const int y = image.height() / 2;
        QCOMPARE(QColor(image.pixel(0, y)), QColor(Qt::cyan));
        QCOMPARE(QColor(image.pixel(2, y)), QColor(Qt::yellow));

        plant.tick();
        QCOMPARE(plant.label->labelWidget()->blockedMark, blockedFrame);
        QCOMPARE(plant.label->labelWidget()->manualMark, manualFrame);
        image = plant.image();
        QCOMPARE(QColor(image.pixel(0, y)), manualFrame ? QColor(Qt::cyan) : background);
        QCOMPARE(QColor(image.pixel(2, y)), blockedFrame ? QColor(Qt::yellow) : background);

        // Flips the flag to show that the mark goes both on and off with later refreshes and is
        // not fixed by the first one. Without a linked unit it stays off either way.
        plant.machine->blocked = !blocked;
        plant.tick();
        QCOMPARE(plant.label->labelWidget()->blockedMark, linkTo == "unit" && !blocked);
    }

    // --- Angle ---

    void quarterTurnsSwapTheSides()
    {
        VisMchLabel label;
        label.setText("Silo 4");
        // The unturned size is the reference. The text has to be wider than high, or a swap of the
        // sides would not show.
        const QSize flat = label.widget()->size();
        QVERIFY(flat.width() > flat.height());
        // Set through the property system first, since setProperty() returns true only for a
        // declared property that accepts the value; the later turns use the setter directly.
        QVERIFY(label.setProperty("angle", QVariant::fromValue(VisMchLabel::Angle90)));
        QCOMPARE(label.labelWidget()->angle(), 90.0);
        QCOMPARE(label.widget()->size(), flat.transposed());
        label.setAngle(VisMchLabel::Angle180);
        QCOMPARE(label.labelWidget()->angle(), 180.0);
        QCOMPARE(label.widget()->size(), flat);
        label.setAngle(VisMchLabel::Angle270);
        QCOMPARE(label.labelWidget()->angle(), 270.0);
        QCOMPARE(label.widget()->size(), flat.transposed());
        // A value outside the four angles, as a damaged or foreign setting might hold, falls back
        // to no turn.
        label.setAngle(static_cast<VisMchLabel::LabelAngle>(7));
        QCOMPARE(label.labelWidget()->angle(), 0.0);
    }

    // The widget holds any number of degrees, while the label knows four positions. Only exact
    // matches count: 90.5 is not rounded to 90, and -90 is not taken as 270. Both read as Angle0.
    void angleReadsQuarterTurnsOnly_data()
    {
        QTest::addColumn<double>("degrees");
        QTest::addColumn<int>("angle");
        QTest::newRow("0") << 0.0 << int(VisMchLabel::Angle0);
        QTest::newRow("90") << 90.0 << int(VisMchLabel::Angle90);
        QTest::newRow("180") << 180.0 << int(VisMchLabel::Angle180);
        QTest::newRow("270") << 270.0 << int(VisMchLabel::Angle270);
        QTest::newRow("45") << 45.0 << int(VisMchLabel::Angle0);
        QTest::newRow("-90") << -90.0 << int(VisMchLabel::Angle0);
        QTest::newRow("90.5") << 90.5 << int(VisMchLabel::Angle0);
    }

    void angleReadsQuarterTurnsOnly()
    {
        QFETCH(double, degrees);
        QFETCH(int, angle);
        VisMchLabel label;
        label.labelWidget()->setAngle(degrees);
        QCOMPARE(int(label.angle()), angle);
        // The property must give the same reading as the getter.
        QCOMPARE(label.property("angle").toInt(), angle);
    }

    // --- Renaming and search ---

    void renameRewritesTheText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("newText");
        QTest::newRow("plain") << "M1 label" << "M1 feeder" << "M1" << "M2" << 0 << "M2 label" << "M2 feeder";
        // With this flag the search part "K1.1" also matches its underscore form, so the object
        // name K1_1 and both spellings in the text are replaced.
        QTest::newRow("underscore form too")
            << "K1_1" << "K1.1 and K1_1" << "K1.1" << "K2.2" << 0x10000 << "K2.2" << "K2.2 and K2.2";
        // The flags treat name and text differently. Here the name keeps its underscore and
        // becomes M2_a, while the text is turned into M2.a. In the next row the new part N.1 stays
        // as it is in the text but becomes N_1 in the name.
        QTest::newRow("underscores become dots in the text") << "M1_a" << "M1_a" << "M1" << "M2" << 0x100 << "M2_a" << "M2.a";
        QTest::newRow("dots become underscores in the name") << "M1" << "M1" << "M1" << "N.1" << 0x1 << "N_1" << "N.1";
        QTest::newRow("text without the part") << "M1" << "Silo" << "M1" << "M2" << 0 << "M2" << "Silo";
    }

    void renameRewritesTheText()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, flags);
        QFETCH(QString, newName);
        QFETCH(QString, newText);
        VisMchLabel label;
        label.setObjectName(name);
        label.setText(text);
        label.replaceInName(from, to, flags);
        QCOMPARE(label.objectName(), newName);
        QCOMPARE(label.text(), newText);
        // The widget keeps the text it paints, so it has to follow the rename as well as the
        // label's own property.
        QCOMPARE(label.labelWidget()->text(), newText);
    }

    // The result is 1 for a full match, 2 for a partial one and 0 for none, ignoring case. The
    // text is tried first and a full match ends the search. After a partial match the name is
    // still tried and can improve the result, as with the name "silo", which turns 2 into 1.
    void searchTextThenName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("labelFlag");
        QTest::addColumn<bool>("nameFlag");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("result");
        QTest::newRow("text equal ignoring case") << "L1" << "Silo 4" << true << true << "SILO 4" << 1;
        QTest::newRow("text partial") << "L1" << "Silo 4" << true << true << "silo" << 2;
        QTest::newRow("text partial, name exact") << "silo" << "Silo 4" << true << true << "Silo" << 1;
        // The name alone would give a partial match, so a search that went on to it could spoil
        // the 1 already found.
        QTest::newRow("text exact ends the search") << "Silo 4 x" << "Silo 4" << true << true << "silo 4" << 1;
        QTest::newRow("text no match, name partial") << "K1 label" << "Silo" << true << true << "label" << 2;
        QTest::newRow("label switch off") << "L1" << "Silo 4" << false << true << "Silo 4" << 0;
        QTest::newRow("label switch only, name would match") << "Silo" << "X" << true << false << "Silo" << 0;
        QTest::newRow("nothing matches") << "L1" << "Silo 4" << true << true << "press" << 0;
    }

    void searchTextThenName()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(bool, labelFlag);
        QFETCH(bool, nameFlag);
        QFETCH(QString, pattern);
        QFETCH(int, result);
        VisMchLabel label;
        label.setObjectName(name);
        label.setText(text);
        ComponentSearchFlags flags;
        // Flag 1 switches the search in the text, flag 6 the search in the name; each can be off
        // without affecting the other.
        flags.setFlag(1, labelFlag);
        flags.setFlag(6, nameFlag);
        // The result comes back through this reference argument, so it starts at 0, the value for
        // no match.
        int found = 0;
        label.matchSearch(pattern, flags, found);
        QCOMPARE(found, result);
    }

    // --- Copy, clicks ---

    void copyTakesTheLook()
    {
        // Every property set here differs from a new label's default, so one forgotten in the copy
        // leaves the target visibly different.
        VisMchLabel source;
        QFont font = source.textFont();
        font.setPixelSize(20);
        source.setText("Press 2");
        source.setTextFont(font);
        source.setTextColor(Qt::red);
        source.setBackgroundColor(Qt::blue);
        source.setAutoFillBackground(true);
        source.setAngle(VisMchLabel::Angle270);
        source.setPos(QPoint(4, 5));
        VisMchLabel target;
        source.copyContentTo(&target);
        QCOMPARE(target.text(), QString("Press 2"));
        QCOMPARE(target.textFont().pixelSize(), 20);
        QCOMPARE(target.textColor(), QColor(Qt::red));
        QCOMPARE(target.backgroundColor(), QColor(Qt::blue));
        QVERIFY(target.autoFillBackground());
        QCOMPARE(target.angle(), VisMchLabel::Angle270);
        // The size is not copied by hand in the test; it has to come out equal from the same text,
        // font and turn.
        QCOMPARE(target.widget()->size(), source.widget()->size());
        QCOMPARE(target.pos(), QPoint(4, 5));
    }

    // A label font that sets only size and weight is saved without a family: loaded at a
    // station of another default face, the label draws in that one.
    void savedFontLeavesTheFaceToTheStation_data()
    {
        // The two label classes name their font property differently, so the test goes through
        // property names and class names instead of typed calls.
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("property");
        QTest::newRow("machine label") << "VisMchLabel" << "textFont";
        QTest::newRow("valve label") << "VisZDVTLabel" << "font";
    }

    void savedFontLeavesTheFaceToTheStation()
    {
        QFETCH(QString, className);
        QFETCH(QString, property);
        const QByteArray name = property.toLatin1();
        std::unique_ptr<Component> saved(createComponent(className.toLatin1().constData()));
        QVERIFY(saved);
        saved->setObjectName(QStringLiteral("lbl_K3"));
        // Starts as a default font with no family set. QFont remembers which attributes were set
        // explicitly, and that is what lets the writer leave the family out.
        QFont font;
        font.setPointSize(14);
        font.setBold(true);
        QVERIFY(saved->setProperty(name.constData(), font));
        ComponentFileXml writer;
        QVERIFY(writer.save(QStringLiteral("label.xml"), saved.get(), -1));
        QFile file(QStringLiteral("label.xml"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // Reads the raw file, because a loaded font always reports some family and could not show
        // whether one had been stored.
        QVERIFY2(!text.contains("<family>") && text.contains("<size>14</size>") && text.contains("<bold/>"),
                 text.constData());

        // The application font is global to the test program. It is put back before the first
        // check that follows, since a failing QVERIFY leaves the function at once and would hand
        // the changed font to later tests. For the same reason the result of loading is kept and
        // checked afterwards.
        const QFont stationDefault = QGuiApplication::font();
        QGuiApplication::setFont(QFont(QStringLiteral("Станционный шрифт"), 11));
        std::unique_ptr<Component> loaded(createComponent(className.toLatin1().constData()));
        ComponentFileXml reader;
        const bool read = reader.load(QStringLiteral("label.xml"), loaded.get());
        // Fetched while the other default font is still in force, so the family it reports is the
        // one a station would use.
        const QFont got = loaded->property(name.constData()).value<QFont>();
        QGuiApplication::setFont(stationDefault);
        QVERIFY(read);
        QCOMPARE(got.family(), QStringLiteral("Станционный шрифт"));
        // The saved 14 wins over the 11 of the station's font: size and weight come from the file,
        // the face from the station.
        QCOMPARE(got.pointSize(), 14);
        QVERIFY(got.bold());
    }

    // A release alone is enough; no press has to come before it on the same label.
    void releaseActivates()
    {
        VisMchLabel label;
        QSignalSpy activated(&label, &VisBase::activated);
        QTest::mouseRelease(label.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        QCOMPARE(activated.count(), 1);
    }
};

// As the test class lives in this source file, its moc output is included below it.
WEM_TEST_MAIN(TestVisMchLabel)
#include "tst_vismchlabel.moc"
