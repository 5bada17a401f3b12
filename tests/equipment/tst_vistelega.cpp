// The trolley on the scheme: the picture at the point of its position, shifted by the
// gate and blinking between positions; the position controls with their colour; and
// the move dialog with the card step, the right and the command.

#include "tests/support/wemtest.h"

#include "app/cardconfirmdialog.h"
#include "app/wemunit.h"
#include "core/classregistry.h"
#include "equipment/eqtelega.h"
#include "equipment/eqzdva.h"
#include "equipment/vismachwidget.h"
#include "equipment/vistelega.h"
#include "equipment/vistelegactrl.h"
#include "equipment/vistelegactrleditor.h"
#include "equipment/viszdva.h"
#include "tests/app/stationstore.h"
#include "tests/support/equipmentplant.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenfit.h"
#include "visual/viseditorsgroup.h"
#include "visual/vistabpage.h"
#include "visual/vistabs.h"
#include "visual/visuniteditor.h"

#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// Full tag names as the provider knows them. The trolley itself is given only "T1.", so this
// prefix has to agree with the tag path the plant puts in front of it.
const QString base = QStringLiteral("Line.T1.");
const QString reqPos = base + QStringLiteral("ReqPos");
const QString reqZdv = base + QStringLiteral("ReqZdv");
const QString noRight = QStringLiteral("У Вас нет прав для редактирования параметров!");

// A plant with trolley T1 ("Тележка 1", tags "Line.T1.ReqPos" ...).
struct TrolleyPlant : EquipmentPlant
{
    // Default member initialisers run before the constructor body, so the trolley is already in
    // the plant when its tag name and title are set.
    EqTelega *trolley = add(new EqTelega, QStringLiteral("T1"));

    TrolleyPlant()
    {
        trolley->setTagName(QStringLiteral("T1."));
        trolley->setTitle(QStringLiteral("Тележка 1"));
        // Every tag starts as the integer 0, so a test that ticks before reporting anything sees
        // position 0 and gate 0.
        for (const char *suffix : {"ReqPos", "ReqZdv", "Error", "Alarm", "CurPos", "LastPos", "Sost", "Sensors",
                                   "CurZdv", "SYSTEM.ErrorFlag"})
            provider.addTag(base + QLatin1String(suffix), IWemCurrentTag::TagInt, 0);
    }
    // Sets the three feedback tags first and ticks once afterwards, so the trolley sees them
    // change together and not as a half-updated state.
    void report(int curPos, int lastPos, int curZdv)
    {
        provider.setValue(base + "CurPos", curPos);
        provider.setValue(base + "LastPos", lastPos);
        provider.setValue(base + "CurZdv", curZdv);
        tick();
    }
};

// The trolley picture with four points, on a page, bound and started.
struct Picture : TrolleyPlant
{
    // Declared before the visual on purpose: members are destroyed in reverse order, so the visual
    // goes while the page that is its widget's parent still exists.
    QWidget page;
    VisTelega visual;

    explicit Picture(bool bind = true)
    {
        visual.widget()->setParent(&page);
        // Point i lies at x = 10 + 40 * i, y = 10, so the expected places can be worked out:
        // position 3 is (130, 10) and position 4, the last index, is (170, 10).
        visual.setPosotions(WemPositionSet{{10, 10}, {50, 10}, {90, 10}, {130, 10}, {170, 10}});
        // The gate shift is uneven in x and y, so a shifted picture is never mistaken for another
        // point: point 3 becomes (140, 5).
        visual.setZdvOffset(QPoint(10, -5));
        if (bind)
            visual.setEquipment(WemLink(trolley));
        visual.start(&controller);
        run();
    }
};

// Collects the messages of one problem kind in the order the component gives them, so a test can
// compare the whole list and notice an extra message too.
QStringList problemTexts(Component &component, int kind)
{
    QStringList texts;
    for (const ComponentProblem &p : component.problems(kind))
        texts << p.message;
    return texts;
}

// The screens of a station: a unit visual for the plant's unit with two position
// controls of the trolley (A: position 2, gate 1; B: position 3, gate 2), one control
// of no trolley, a gate-valve picture, and the editors group with the move dialog before
// the unit panel.
struct MoveScreen : TrolleyPlant
{
    Station station;
    EqZDVA *valve = add(new EqZDVA, QStringLiteral("Z1"));
    // The visuals are raw pointers because the component tree takes them over: deleting a parent
    // deletes what hangs beneath it, which the card-wait test at the end relies on.
    VisTabs *tabs = new VisTabs;
    VisTabPage *page = new VisTabPage;
    WemUnit *unitVisual = new WemUnit;
    VisTelegaCtrl *a = new VisTelegaCtrl;
    VisTelegaCtrl *b = new VisTelegaCtrl;
    VisTelegaCtrl *lost = new VisTelegaCtrl;
    VisZDVA *valvePicture = new VisZDVA;
    VisEditorsGroup *editors = new VisEditorsGroup;
    VisTelegaCtrlEditor *mover = new VisTelegaCtrlEditor;
    VisUnitEditor *unitPanel = new VisUnitEditor;

    MoveScreen()
    {
        unitVisual->setEquipment(WemLink(unit));
        a->setEquipment(WemLink(trolley));
        a->setReqPos(2);
        a->setReqZdv(1);
        b->setEquipment(WemLink(trolley));
        b->setReqPos(3);
        b->setReqZdv(2);
        valvePicture->setEquipment(WemLink(valve));
        // Each addChild reports whether the parent accepted the child. The chain stops at the
        // first refusal, and since a constructor cannot return a failure, the program is then
        // aborted instead of running tests on half a screen.
        const bool placed = station.screens->addChild(tabs) && tabs->addChild(page) && page->addChild(unitVisual)
            && unitVisual->addChild(a) && unitVisual->addChild(b) && unitVisual->addChild(lost)
            && unitVisual->addChild(valvePicture) && station.screens->addChild(editors) && editors->addChild(mover)
            && editors->addChild(unitPanel);
        if (!placed)
            qFatal("MoveScreen: the screen does not fit together");
        // This caption is quoted in the journal text that aMoveIsJournalledBeforeItIsQueued
        // expects, so the two have to change together.
        a->setText(QStringLiteral("Силос 2"));
        // The message store is linked before the station starts, so journal rows written by the
        // tests land in station.messages.
        station.root->setMessageStore(WemLink(&station.messages));
        run();
        tick();
        station.start();
    }
    void logIn(const QList<int> &rights = {WemUser::SET_PARAMETERS})
    {
        // The id 7 is what the journal test expects as the record's user. Tests of a missing right
        // pass a different list of rights.
        station.user()->setClassic(QStringLiteral("Петров"), 7, rights);
    }
};

// Answers the move dialog: records its title and text, then "Да" or "Нет".
std::function<int(QDialog *)> answerMove(bool yes, QString *title = nullptr, QString *text = nullptr)
{
    // The lambda copies the two pointers, not the strings, so the caller's strings must live until
    // the dialog has been answered.
    return [=](QDialog *d) {
        if (title)
            *title = d->windowTitle();
        if (text)
            *text = ModalScript::dialogText(d);
        // The button is found by its caption, so the answer takes the same path as an operator's
        // click. click() runs the connected slots before it returns, so the result is already set
        // when it is read.
        for (QPushButton *button : d->findChildren<QPushButton *>()) {
            if (button->text() == (yes ? QStringLiteral("Да") : QStringLiteral("Нет"))) {
                button->click();
                return d->result();
            }
        }
        // No such button: -1 is neither Accepted nor Rejected, so a renamed caption does not pass
        // for an answer.
        return -1;
    };
}

} // namespace

class TestVisTelega : public QObject
{
    Q_OBJECT
private slots:
    // A control without a frame keeps no shadow through the project file, whose form of a
    // shadow no key names reads back as -1.
    void aControlWithoutShadowKeepsNoneThroughTheFile()
    {
        VisTelegaCtrl control;
        QCOMPARE(int(control.shadow()), 0);
        // setProperty returns true when the property exists and takes the value, so -1 is accepted
        // as input and yet leaves the shadow at 0. The Sunken step below shows that a real shadow
        // still gets through.
        QVERIFY(control.setProperty("shadow", QVariant::fromValue(-1)));
        QCOMPARE(int(control.shadow()), 0);
        control.setShadow(QFrame::Sunken);
        QCOMPARE(control.shadow(), QFrame::Sunken);
    }

    // Qt Test calls this once before all tests. The registration is needed by
    // controlDefaultsAndCopy, which creates its control by class name.
    void initTestCase() { registerComponentClasses(); }
    // Runs before each test and each data row. With the test clock, blinking and card polling move
    // on only through WemClock::advance, without real waiting.
    void init() { WemClock::useTestClock(); }
    // Deletes objects left for deferred deletion, so nothing from one test lives on into the next.
    void cleanup() { deletePostedObjects(); }

    // --- The picture ---

    void positionIsClampedToThePoints_data()
    {
        QTest::addColumn<QList<QPoint>>("points");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QPoint>("at");
        // The points have indexes 0 to 2, so position 7 is stored as 2. Where nothing can be
        // shown, (5, 5) is expected: the place the picture had before the call.
        const QList<QPoint> three{{0, 0}, {20, 0}, {40, 0}};
        QTest::newRow("inside") << three << 1 << 1 << QPoint(20, 0);
        QTest::newRow("beyond: the last point") << three << 7 << 2 << QPoint(40, 0);
        QTest::newRow("negative: 0, not moved") << three << -3 << 0 << QPoint(5, 5);
        QTest::newRow("no points: 0, not moved") << QList<QPoint>{} << 2 << 0 << QPoint(5, 5);
    }
    void positionIsClampedToThePoints()
    {
        QFETCH(QList<QPoint>, points);
        QFETCH(int, position);
        QFETCH(int, stored);
        QFETCH(QPoint, at);
        VisTelega visual;
        visual.start(nullptr); // started: moving the picture edits no point
        visual.setPos(QPoint(5, 5));
        visual.setPosotions(WemPositionSet(points));
        // Put back after the points are assigned, so that a final (5, 5) can only mean that
        // setCurentPosition left the picture alone.
        visual.setPos(QPoint(5, 5));
        visual.setCurentPosition(position);
        QCOMPARE(visual.curentPosition(), stored);
        QCOMPARE(visual.pos(), at);
        visual.workStop();
    }

    void pictureFollowsTheTrolley_data()
    {
        QTest::addColumn<int>("curPos");
        QTest::addColumn<int>("lastPos");
        QTest::addColumn<int>("curZdv");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("blinking");
        // Point 3 at (130, 10) plus the shift (10, -5) gives (140, 5). Gate 1 in the next row
        // leaves the point as it is.
        QTest::newRow("gate 2 shifts") << 3 << 3 << 2 << QPoint(140, 5) << false;
        QTest::newRow("gate 1 does not") << 3 << 3 << 1 << QPoint(130, 10) << false;
        // A current position of 0 or below means the trolley is on its way, so the last position
        // picks the point: 4 gives (170, 10), and the picture blinks.
        QTest::newRow("between positions: the last one, blinking") << 0 << 4 << 1 << QPoint(170, 10) << true;
        QTest::newRow("negative position: the last one") << -3 << 2 << 1 << QPoint(90, 10) << true;
        QTest::newRow("beyond the points: the last point") << 7 << 7 << 1 << QPoint(170, 10) << false;
        // Gate 0 sends the picture to point 0 even though position 3 is reported. No gate has
        // shifted it before, so the place is exactly (10, 10).
        QTest::newRow("gate unknown: point 0") << 3 << 3 << 0 << QPoint(10, 10) << false;
    }
    void pictureFollowsTheTrolley()
    {
        QFETCH(int, curPos);
        QFETCH(int, lastPos);
        QFETCH(int, curZdv);
        QFETCH(QPoint, at);
        QFETCH(bool, blinking);
        Picture p;
        p.report(curPos, lastPos, curZdv);
        QCOMPARE(p.visual.pos(), at);
        QCOMPARE(p.visual.isBlinking(), blinking);
    }

    void unknownGateKeepsTheLastShift()
    {
        Picture p;
        // Gate 2 first sets the shift, with the picture at (140, 5). Gate 0 then selects point 0
        // but keeps that shift: (10, 10) + (10, -5) = (20, 5).
        p.report(3, 3, 2);
        p.report(3, 3, 0);
        QCOMPARE(p.visual.pos(), QPoint(20, 5));
    }

    void blinksEvery500msBetweenPositionsAndStopsWhenItArrives()
    {
        Picture p;
        p.page.show();
        p.report(0, 4, 1);
        QVERIFY(p.visual.isBlinking());
        QList<bool> shown;
        // Samples the widget after each of four periods. isHidden() tells the widget's own state,
        // and the starting phase is left open: only the alternation is checked.
        for (int i = 0; i < 4; ++i) {
            WemClock::advance(VisTelega::BlinkPeriodMs);
            shown << !p.visual.widget()->isHidden();
        }
        // Every half second the other way round.
        QVERIFY(shown.contains(false));
        for (int i = 1; i < shown.size(); ++i)
            QVERIFY(shown.at(i) != shown.at(i - 1));
        // Brings the picture into its hidden phase, because only an arrival from there proves that
        // the end of blinking also shows the picture again.
        if (!p.visual.widget()->isHidden())
            WemClock::advance(VisTelega::BlinkPeriodMs);
        QVERIFY(p.visual.widget()->isHidden());
        // LastPos is already 4, so only CurPos has to change for the trolley to count as arrived,
        // and the picture stays on the same point.
        p.provider.setValue(base + "CurPos", 4);
        p.tick();
        QVERIFY(!p.visual.isBlinking());
        QVERIFY(!p.visual.widget()->isHidden());
        QCOMPARE(p.visual.pos(), QPoint(170, 10));
    }

    void stopShowsThePictureAndEndsTheBlinking()
    {
        Picture p;
        p.page.show();
        p.report(0, 4, 1);
        if (!p.visual.widget()->isHidden())
            WemClock::advance(VisTelega::BlinkPeriodMs);
        QVERIFY(p.visual.widget()->isHidden());
        p.visual.workStop();
        QVERIFY(!p.visual.widget()->isHidden());
        // An odd number of periods: a blink still running would go hidden, shown, hidden and be
        // caught. After an even number it would be back at shown and pass unnoticed.
        WemClock::advance(VisTelega::BlinkPeriodMs * 3);
        QVERIFY(!p.visual.widget()->isHidden());
    }

    void withoutTrolleyThePictureStaysAtPointZero()
    {
        Picture p(false);
        // A position set by hand does not last without a trolley: the next refresh puts the
        // picture back to point 0.
        p.visual.setCurentPosition(2);
        p.tick();
        QCOMPARE(p.visual.curentPosition(), 0);
        QCOMPARE(p.visual.pos(), QPoint(10, 10));
        // The missing link is reported for problem kinds 0 and 2 but not for kind 1, so all three
        // kinds are asked.
        QCOMPARE(problemTexts(p.visual, 0), QStringList{"нет DataProvider"});
        QCOMPARE(problemTexts(p.visual, 2), QStringList{"нет DataProvider"});
        QVERIFY(problemTexts(p.visual, 1).isEmpty());
    }

    void inTheEditorMovingThePictureMovesThePointShown()
    {
        // The visual is never started, which is what makes setPos edit a point. The same call on a
        // started visual only moves the picture, as positionIsClampedToThePoints relies on.
        VisTelega visual;
        visual.setPosotions(WemPositionSet{{0, 0}, {20, 0}, {40, 0}});
        visual.setCurentPosition(2);
        visual.setPos(QPoint(120, 40));
        QCOMPARE(visual.positions().at(2), QPoint(120, 40));
        QCOMPARE(visual.positions().at(1), QPoint(20, 0));
    }

    void copyMovesTheTargetToo()
    {
        // Declared before both visuals, so the trolley they are linked to is destroyed after them.
        TrolleyPlant plant;
        VisTelega visual;
        visual.setImageName(QStringLiteral("trolley"));
        visual.setPosotions(WemPositionSet{{0, 0}, {20, 0}, {40, 30}});
        visual.setCurentPosition(2);
        visual.setZdvOffset(QPoint(3, 4));
        visual.setEquipment(WemLink(plant.trolley));
        VisTelega copy;
        visual.copyContentTo(&copy);
        QCOMPARE(copy.imageName(), QString("trolley"));
        QCOMPARE(copy.positions(), visual.positions());
        QCOMPARE(copy.curentPosition(), 2);
        QCOMPARE(copy.zdvOffset(), QPoint(3, 4));
        // The copy's widget stands at point 2 straight after the copy, without a refresh. The gate
        // shift (3, 4) is copied but not added, since no gate has been reported.
        QCOMPARE(copy.pos(), QPoint(40, 30));
        QCOMPARE(copy.equipment().object(), plant.trolley);
    }

    // --- The position controls ---

    void controlShowsItsColourWhileItIsTheRequest_data()
    {
        QTest::addColumn<int>("requestedPos");
        QTest::addColumn<int>("requestedZdv");
        QTest::addColumn<QColor>("colourA");
        QTest::addColumn<QColor>("colourB");
        const QColor grey(Qt::lightGray);
        const QColor green(0, 255, 0);
        QTest::newRow("A's position and gate") << 2 << 1 << green << grey;
        QTest::newRow("B's") << 2 << 2 << grey << green;
        // Gate 1 still matches A here, but position 3 does not: the colour needs both requests to
        // match.
        QTest::newRow("neither") << 3 << 1 << grey << grey;
    }
    void controlShowsItsColourWhileItIsTheRequest()
    {
        QFETCH(int, requestedPos);
        QFETCH(int, requestedZdv);
        QFETCH(QColor, colourA);
        QFETCH(QColor, colourB);
        TrolleyPlant plant;
        VisTelegaCtrl a;
        VisTelegaCtrl b;
        for (VisTelegaCtrl *control : {&a, &b}) {
            control->setEquipment(WemLink(plant.trolley));
            control->setReqPos(2);
            control->setBackgroundColor(QColor(Qt::lightGray));
            // An integer becomes an opaque colour read as RRGGBB, so this equals the QColor(0,
            // 255, 0) in the data rows.
            control->setReqPosColor(0x00FF00);
            control->start(&plant.controller);
        }
        // Only B gets a gate; A stays on its default gate 1. The controls then share position 2
        // and differ by gate alone, so exactly one of them can light up.
        b.setReqZdv(2);
        plant.run();
        plant.provider.setValue(reqPos, requestedPos);
        plant.provider.setValue(reqZdv, requestedZdv);
        plant.tick();
        QCOMPARE(a.label()->palette().color(QPalette::Window), colourA);
        QCOMPARE(b.label()->palette().color(QPalette::Window), colourB);
    }

    // A control without a colour of its own goes back to the background it had once the
    // request has moved on: the application's alone, its page's on a coloured page.
    void controlWithoutBackgroundColourLetsTheRequestColourGo_data()
    {
        QTest::addColumn<QColor>("pageColour");
        // The invalid colour stands for "no page": the test body then leaves the label without a
        // parent.
        QTest::newRow("alone") << QColor();
        QTest::newRow("on a coloured page") << QColor(Qt::darkCyan);
    }
    void controlWithoutBackgroundColourLetsTheRequestColourGo()
    {
        QFETCH(QColor, pageColour);
        // The page outlives the control, which deletes its label.
        QWidget page;
        TrolleyPlant plant;
        VisTelegaCtrl control;
        if (pageColour.isValid()) {
            QPalette palette = page.palette();
            palette.setColor(QPalette::Window, pageColour);
            page.setPalette(palette);
            control.label()->setParent(&page);
        }
        // The reference colour is read before the control starts, while no request has coloured it
        // yet.
        const QColor own = control.label()->palette().color(QPalette::Window);
        if (pageColour.isValid())
            QCOMPARE(own, pageColour);
        control.setEquipment(WemLink(plant.trolley));
        control.setReqPos(2);
        control.setReqZdv(1);
        control.setReqPosColor(QColor(Qt::green));
        control.start(&plant.controller);
        plant.run();
        plant.provider.setValue(reqPos, 2);
        plant.provider.setValue(reqZdv, 1);
        plant.tick();
        QCOMPARE(control.label()->palette().color(QPalette::Window), QColor(Qt::green));
        // Only the position moves on. The gate still matches the control, so losing one half of
        // the request is enough to drop the colour.
        plant.provider.setValue(reqPos, 3);
        plant.tick();
        QCOMPARE(control.label()->palette().color(QPalette::Window), own);
        // A palette keeps separate colours for active and inactive windows. Restoring just the
        // current group would leave the request colour to show up when the window loses focus.
        QCOMPARE(control.label()->palette().color(QPalette::Inactive, QPalette::Window), own);
        if (pageColour.isValid()) {
            // Still the page's: a later change of the page's colour reaches the control.
            QPalette palette = page.palette();
            palette.setColor(QPalette::Window, Qt::darkBlue);
            page.setPalette(palette);
            // In Qt a colour set explicitly on a child hides the parent's. The control must
            // therefore give up its own entry and not merely set the old colour again, or the
            // page's new blue would not arrive.
            QCOMPARE(control.label()->palette().color(QPalette::Window), QColor(Qt::darkBlue));
        }
    }

    void controlWithoutTrolleyKeepsItsBackground()
    {
        TrolleyPlant plant;
        VisTelegaCtrl control;
        control.setBackgroundColor(QColor(Qt::blue));
        control.setReqPosColor(QColor(Qt::green));
        control.start(&plant.controller);
        plant.run();
        plant.tick();
        QCOMPARE(control.label()->palette().color(QPalette::Window), QColor(Qt::blue));
        QCOMPARE(problemTexts(control, 0), QStringList{"нет DataProvider"});
        // The command has no trolley to go to. The tick that follows gives a queued request its
        // chance to be written, so an empty write list means that nothing was queued.
        control.sendCommand();
        plant.tick();
        QVERIFY(plant.provider.writes().isEmpty());
    }

    void controlDefaultsAndCopy()
    {
        // Created through the class registry by name, so the defaults checked below are those of a
        // registered component. The unique_ptr deletes it, and the cast returns null if the
        // registry made another class.
        std::unique_ptr<Component> created(createComponent("VisTelegaCtrl"));
        auto *control = qobject_cast<VisTelegaCtrl *>(created.get());
        QVERIFY(control);
        QCOMPARE(control->text(), QString("0"));
        QCOMPARE(control->reqPos(), 1);
        QCOMPARE(control->reqZdv(), 1);
        QCOMPARE(control->alignment(), Qt::Alignment(Qt::AlignCenter));
        QVERIFY(control->autoFillBackground());
        QVERIFY(!control->backgroundColor().isValid());
        QCOMPARE(control->label()->textFormat(), Qt::PlainText);

        TrolleyPlant plant;
        // The values set from here on differ from the defaults checked above, such as position 3
        // against 1, so a property the copy leaves out shows up as a difference.
        control->setPos(QPoint(4, 6));
        control->setSize(QSize(40, 20));
        control->setText(QStringLiteral("С3"));
        control->setTextColor(0xFF0000);
        control->setBackgroundColor(0x0000FF);
        control->setReqPosColor(0x00FF00);
        control->setShape(QFrame::Box);
        control->setShadow(QFrame::Raised);
        control->setAlignment(Qt::AlignLeft);
        control->setWordWrap(true);
        control->setAutoFillBackground(false);
        control->setEquipment(WemLink(plant.trolley));
        control->setReqPos(3);
        control->setReqZdv(2);
        VisTelegaCtrl copy;
        control->copyContentTo(&copy);
        // Compared by property name, so each name must be spelled as the class declares it: an
        // unknown name reads as an invalid value on both sides and would compare equal. A newly
        // copied property belongs in this list.
        for (const char *name : {"pos", "size", "text", "textColor", "backgroundColor", "reqPosColor", "shape",
                                 "shadow", "alignment", "wordWrap", "autoFillBackground", "reqPos", "reqZdv"})
            QCOMPARE(copy.property(name), control->property(name));
        QCOMPARE(copy.equipment().object(), plant.trolley);
        QCOMPARE(copy.textColor(), QColor(255, 0, 0));
    }

    // --- The move dialog ---

    void theMoveDialogTakesTheControlsOfATrolleyOnly()
    {
        MoveScreen screen;
        screen.logIn();
        // A control of no trolley and the valve picture go to the unit panel.
        emit screen.lost->activated();
        // The panel may not exist before it is first opened, hence the null check here. It is
        // closed after each step so that being visible again proves a fresh opening.
        QVERIFY(screen.unitPanel->panel() && screen.unitPanel->panel()->isVisible());
        screen.unitPanel->closeEditor();
        emit screen.valvePicture->activated();
        QVERIFY(screen.unitPanel->panel()->isVisible());
        screen.unitPanel->closeEditor();
        // A trolley's control opens the move dialog, not the unit panel.
        ModalScript modals;
        // The answer has to be scripted before the click: the dialog is modal, so the emit returns
        // only once it has been answered.
        modals.answer(answerMove(false));
        emit screen.a->activated();
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY(!screen.unitPanel->panel()->isVisible());
    }

    void yesSendsTheClickedControlsPositions()
    {
        MoveScreen screen;
        screen.logIn();
        ModalScript modals;
        QString title;
        QString text;
        // Answers are used in the order given: "Нет" for the click on A, then "Да" for the click
        // on B.
        modals.answer(answerMove(false));
        modals.answer(answerMove(true, &title, &text));
        emit screen.a->activated();
        // Writes happen at the trolley's refresh, so the check for no writes means something only
        // after a tick.
        screen.tick();
        QVERIFY(screen.provider.writes().isEmpty());
        emit screen.b->activated();
        QCOMPARE(modals.pending(), 0);
        QCOMPARE(title, QString("Тележка 1"));
        QVERIFY2(text.contains(QStringLiteral("Установить позицию для телеги?")), qPrintable(text));
        QCOMPARE(screen.mover->currentControl(), screen.b);
        screen.tick();
        // The list holds every write to the tag, so {3} shows both that B's position was sent and
        // that it was sent just once.
        QCOMPARE(screen.provider.writesTo(reqPos), QList<int>{3});
        QCOMPARE(screen.provider.writesTo(reqZdv), QList<int>{2});
        // The dialog is made once and kept.
        QDialog *dialog = screen.mover->dialog();
        modals.answer(answerMove(false));
        emit screen.a->activated();
        QCOMPARE(screen.mover->dialog(), dialog);
        QCOMPARE(dialog->size(), dialog->sizeHint());
        // It fits the smallest screen with its question and buttons whole.
        QVERIFY(screenfit::fits(dialog));
        QCOMPARE(screenfit::cutCaptions(dialog), QStringList());
    }

    // The move is journalled before it is queued, as a device command of the unit panel:
    // the trolley, the control's position and both values.
    void aMoveIsJournalledBeforeItIsQueued()
    {
        MoveScreen screen;
        screen.logIn();
        ModalScript modals;
        modals.answer(answerMove(true));
        // Whether either request was queued as the journal row was written.
        QList<bool> queuedAtJournal;
        // Runs inside the saving of the row, so it sees the trolley at that very moment. The
        // single false expected below means one row was saved while neither request was pending.
        screen.station.messages.onSavedText = [&] {
            queuedAtJournal << (screen.trolley->isReqPosPending() || screen.trolley->isReqZdvPending());
        };
        emit screen.a->activated();
        QCOMPARE(modals.pending(), 0);
        QCOMPARE(queuedAtJournal, QList<bool>{false});
        QCOMPARE(screen.station.messages.savedTexts.size(), 1);
        const FakeMessageStore::SavedText &record = screen.station.messages.savedTexts.first();
        QCOMPARE(record.messageText, QString("Изменение режима работы"));
        QCOMPARE(record.textColor, 8454016);
        // The object name ends with the trolley's title, and the data quotes the clicked control's
        // caption followed by its position 2 and gate 1.
        QCOMPARE(record.objectName, QString("Silo 4 Тележка 1"));
        QCOMPARE(record.data, QString("Позиция «Силос 2»: 2, задвижка 1"));
        QCOMPARE(record.userId, 7);
        // Queued, not yet written: the trolley writes at its next refresh.
        QVERIFY(screen.provider.writes().isEmpty());
        screen.tick();
        QCOMPARE(screen.provider.writesTo(reqPos), QList<int>{2});
    }

    void nobodyLoggedInNothingHappens()
    {
        MoveScreen screen;
        ModalScript modals;
        emit screen.a->activated();
        // Without a user the click is ignored silently, unlike the click of a user who lacks the
        // right, who gets a message.
        QCOMPARE(modals.seen().size(), 0);
        QVERIFY(!screen.mover->currentControl());
    }

    void withoutTheRightTheOperatorIsToldAndNothingMoves()
    {
        MoveScreen screen;
        screen.logIn({WemUser::CHANNELS});
        ModalScript modals;
        // Answers the one message box. The dialog staying null afterwards shows that the right is
        // checked before the move dialog is even created.
        modals.answer(1);
        emit screen.a->activated();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().text, noRight);
        QVERIFY(!screen.mover->dialog());
        // The refused click did not make A the control "Да" would move to.
        QVERIFY(!screen.mover->currentControl());
        screen.tick();
        QVERIFY(screen.provider.writes().isEmpty());
        QVERIFY(screen.station.messages.savedTexts.isEmpty());
    }

    void theCardComesBeforeTheRight_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("moved");
        // Only AB12CD34 is among the user's cards. An empty string means that no card is presented
        // at all.
        QTest::newRow("own card") << "AB12CD34" << true;
        QTest::newRow("no card") << "" << false;
        QTest::newRow("foreign card") << "FFFF0000" << false;
    }
    void theCardComesBeforeTheRight()
    {
        QFETCH(QString, card);
        QFETCH(bool, moved);
        MoveScreen screen;
        // The rule allows everything everywhere, so in this test only the card step can stop the
        // move.
        WemAccessRule rule;
        rule.places = QStringLiteral("*");
        rule.expr = QStringLiteral("*");
        rule.allowed = true;
        screen.station.user()->setExtended(QStringLiteral("Сидоров"), 12, QStringLiteral("Весовая"),
                                           {WemAccessRuleList{rule}}, {"AB12CD34"},
                                           {WemCardConfirm{"Вес*", "Парам*"}});
        ModalScript modals;
        QStringList order;
        modals.answer([&](QDialog *d) {
            order << d->metaObject()->className();
            d->show();
            // One poll passes with an empty reader, then the card is presented and the next poll
            // finds it.
            WemClock::advance(CardConfirmDialog::pollIntervalMs);
            if (!card.isEmpty())
                screen.station.reader.presentCard(card);
            WemClock::advance(CardConfirmDialog::pollIntervalMs);
            // A dialog still visible after both polls took no card and counts as rejected;
            // otherwise it has closed itself and its own result is passed on.
            return d->isVisible() ? int(QDialog::Rejected) : d->result();
        });
        if (card == "FFFF0000")
            modals.answer(1); // the foreign card is told
        else if (moved)
            modals.answer([&](QDialog *d) {
                order << "move";
                return answerMove(true)(d);
            });
        emit screen.a->activated();
        QCOMPARE(order.first(), QString("CardConfirmDialog"));
        // Being first in the list puts the card dialog before the move dialog, and the move dialog
        // may appear only in the row with the user's own card.
        QCOMPARE(order.contains("move"), moved);
        screen.tick();
        QCOMPARE(screen.provider.writesTo(reqPos), moved ? QList<int>{2} : QList<int>{});
    }

    void yesWithTheLinkDownTellsTheOperatorAndSendsNothing()
    {
        MoveScreen screen;
        screen.logIn();
        ModalScript modals;
        modals.answer([&](QDialog *d) {
            // The link drops while the question is already on the screen, so the failure is met
            // when "Да" is handled and not when the control is clicked.
            screen.provider.setReady(false);
            return answerMove(true)(d);
        });
        modals.answer(1);
        emit screen.a->activated();
        // The move dialog and then the message. Nothing stays pending, so the move cannot go out
        // later when the link returns, and no journal row claims that it happened.
        QCOMPARE(modals.seen().size(), 2);
        QVERIFY(modals.seen().last().text.contains(QStringLiteral("Команда не отправлена")));
        QVERIFY(!screen.trolley->isReqPosPending());
        QVERIFY(!screen.trolley->isReqZdvPending());
        QVERIFY(screen.station.messages.savedTexts.isEmpty());
    }

    void closingAllEditorsClosesTheDialog()
    {
        MoveScreen screen;
        screen.logIn();
        ModalScript modals;
        modals.answer([&](QDialog *d) {
            d->show();
            screen.editors->closeAllEditors();
            // If the dialog were still open, Accepted is returned, so that a failure to close it
            // does not look like an ordinary refusal.
            return d->isVisible() ? int(QDialog::Accepted) : d->result();
        });
        emit screen.a->activated();
        screen.tick();
        QVERIFY(screen.provider.writes().isEmpty());
    }

    void theScreenGoingDuringTheCardWaitIsSurvived()
    {
        // Created on the heap so that the test decides when each part goes: the unit visual during
        // the card dialog, the rest at the end.
        auto *screen = new MoveScreen;
        WemAccessRule rule;
        rule.places = QStringLiteral("*");
        rule.expr = QStringLiteral("*");
        rule.allowed = true;
        screen->station.user()->setExtended(QStringLiteral("Сидоров"), 12, QStringLiteral("Весовая"),
                                            {WemAccessRuleList{rule}}, {"AB12CD34"},
                                            {WemCardConfirm{"Вес*", "Парам*"}});
        ModalScript modals;
        // A QPointer turns null when its object is deleted, so the control's end can be checked
        // without touching freed memory.
        QPointer<VisTelegaCtrl> control = screen->a;
        modals.answer([&](QDialog *d) {
            d->show();
            WemClock::advance(CardConfirmDialog::pollIntervalMs);
            screen->station.reader.presentCard(QStringLiteral("AB12CD34"));
            WemClock::advance(CardConfirmDialog::pollIntervalMs);
            // The scheme is closed while the operator shows the card.
            delete screen->unitVisual;
            return d->isVisible() ? int(QDialog::Rejected) : d->result();
        });
        emit control->activated();
        QVERIFY(!control);
        // The card was the right one, yet no move dialog follows, because the control it would act
        // for is gone.
        QCOMPARE(modals.seen().size(), 1);
        delete screen;
    }
};

WEM_TEST_MAIN(TestVisTelega)
#include "tst_vistelega.moc"
