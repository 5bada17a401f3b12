/*
 * Tests for finding visuals in a running project, for the two dialogs that ask for a pattern, and
 * for the blinking highlights that mark a hit. The search tests build a small plant, start it, and
 * search either through Ctrl+F with a scripted dialog answer or by calling findElement() directly.
 * They then read the result back from the screen: the rectangle of each highlight is matched to
 * the widget it covers, and F3 steps on to the next hit. Time comes from WemClock, which the tests
 * advance by hand, so blinking and fading happen only when a test asks for them. The project has
 * to be running before a search, and highlights have to run out before the next hit is read, or
 * old and new ones mix.
 */
#include "tests/support/wemtest.h"

#include "app/findpainter.h"
#include "app/searchdialog.h"
#include "app/searchvisualdialog.h"
#include "app/visualproject.h"
#include "app/visualprojectwidget.h"
#include "app/visualsearch.h"
#include "app/wemproject.h"
#include "app/wemunit.h"
#include "core/classregistry.h"
#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "equipment/eqmchb.h"
#include "equipment/equipmentgroup.h"
#include "equipment/equipmentunit.h"
#include "tests/support/modalscript.h"
#include "tests/support/testvisuals.h"
#include "visual/vistabpage.h"
#include "visual/vistabs.h"

#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTextBrowser>

namespace {

using Options = SearchVisualDialog::Options;

// Carries out pending deleteLater() calls at once. Qt normally does so when control returns to the
// event loop, which these tests don't wait for. The null receiver means the objects of the whole
// thread, not one object's queue.
void deletePostedObjects()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// An element of a page that answers the search with its name (flag 6) and its caption
// (flag 2), as buttons and labels do.
class CaptionedVisual : public TestPlainVisual
{
    Q_OBJECT
public:
    QString caption;
    // The name is looked at only if the caption wasn't asked for or didn't match, so one element
    // is not matched a second time by its name once its caption has answered.
    void matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result) override
    {
        if (flags.flag(2) && matchTextWhole(caption, pattern, result))
            return;
        if (flags.flag(6))
            matchText(objectName(), pattern, result);
    }
};

// Names the child before handing it to the parent, so the parent already sees the final name when
// it takes the child in. A refused child ends the whole test program through qFatal, since a
// half-built plant would make later failures misleading. Returning T rather than Component lets a
// caller go on with the concrete type, as in added(...)->setPos(...).
template <class T>
T *added(Component *parent, T *child, const QString &name)
{
    child->setObjectName(name);
    if (!parent->addChild(child))
        qFatal("the plant does not fit together: %s", qPrintable(name));
    return child;
}

// A running project: two tab pages with units whose equipment lies in the folder "Line",
// one machine per unit (tag base "Line.MCHB_<tag>") and two pictures per unit.
struct SearchPlant
{
    // Lives longer than the project: the destructor body deletes root first, and members are
    // destroyed only after that body. The units' links to their equipment therefore still have
    // their targets while the units go.
    EquipmentGroup equipment;
    // A guarded pointer, so the destructor can tell whether the project still exists. The plain
    // pointers below belong to the tree under it and must not be used once root is deleted.
    QPointer<WemProject> root = new WemProject;
    VisualProject *screens = new VisualProject;
    VisTabs *tabs = nullptr;
    VisTabPage *page1 = nullptr;
    VisTabPage *page2 = nullptr;

    SearchPlant()
    {
        equipment.setObjectName("Line");
        equipment.setTagPath("Line");
        root->setFileName(QDir(wemtest::workDir()).filePath("search.xml"));
        added(root.data(), screens, "Screens");
        tabs = added(screens, new VisTabs, "tabs");
        page1 = added(tabs, new VisTabPage, "page1");
        page2 = added(tabs, new VisTabPage, "page2");
        screens->projectWidget()->resize(600, 400);
    }
    // The run is stopped before the tree is deleted, and deletions posted by either step are
    // carried out last, so nothing is left waiting for the next test.
    ~SearchPlant()
    {
        if (root && root->controller()->isRunning())
            root->workStop();
        delete root;
        deletePostedObjects();
    }
    // Builds both halves of a unit: the equipment in the folder "Line" and the picture on the
    // page, joined by the link. With name "x" and tag "K17" the device is "Line/eq_x/mchb_x" and
    // its tag base "Line.MCHB_K17"; without a tag the name takes its place. The order of calls
    // counts, because hits are reported in the order the search walks the units.
    WemUnit *unit(VisTabPage *page, const QString &name, const QString &title, QPoint anchor,
                  const QString &tag = QString())
    {
        auto *eq = added(&equipment, new EquipmentUnit, "eq_" + name);
        eq->setTitle(title);
        auto *machine = added(eq, new EqMCHB, "mchb_" + name);
        machine->setTagName(tag.isEmpty() ? name : tag);
        // Both pages lie at the same place: the second one's units stand apart, so that
        // a highlight tells which picture it covers.
        if (page == page2)
            anchor += QPoint(250, 0);
        auto *u = added(page, new WemUnit, name);
        u->setEquipment(WemLink(eq));
        u->setPos(anchor);
        // The pictures' positions have the anchor added in already. A unit at (10, 10) on page2
        // has its anchor moved to (260, 10) and its pictures at (270, 15) and (290, 15).
        added(u, new TestSubUnit, name + "_a")->setPos(anchor + QPoint(10, 5));
        added(u, new TestSubUnit, name + "_b")->setPos(anchor + QPoint(30, 5));
        return u;
    }
    void start() { root->start(nullptr); }
    QWidget *window() const { return screens->projectWidget(); }
    void ctrlF() { QTest::keyClick(window(), Qt::Key_F, Qt::ControlModifier); }
    void f3() { QTest::keyClick(window(), Qt::Key_F3); }
    // Lets every highlight run out.
    static void fadeOut()
    {
        // A highlight lasts twelve beats of 200 ms, that is 2400 ms, so 2600 passes the end of one
        // made just now. The flush is needed as well: highlighted() lists the window's child
        // painters, and one still waiting for its deletion would be counted.
        WemClock::advance(2600);
        deletePostedObjects();
    }

    // What the highlights lie over, by name ("<picture>" or "anchor <unit>" or the
    // element's name), sorted; "?" for a highlight over nothing known.
    QStringList highlighted() const
    {
        QStringList names;
        for (FindPainter *painter : window()->findChildren<FindPainter *>()) {
            // Takes off the four-pixel margin a highlight has on each side. One lying at (46, 56)
            // with size 108x28 gives back its target at (50, 60) with size 100x20. Global
            // coordinates make painter and target comparable although their parent widgets differ.
            const QRect over(painter->mapToGlobal(QPoint(4, 4)), painter->size() - QSize(8, 8));
            QString name = QStringLiteral("?");
            for (VisBase *visual : screens->findChildren<VisBase *>()) {
                QWidget *w = visual->widget();
                // Containers such as the pages are passed over, so that only pictures, anchors and
                // single elements can give a highlight its name.
                if (!w || qobject_cast<VisContainer *>(visual))
                    continue;
                // The match must be exact in place and size. The loop goes on after a match, so of
                // two visuals with the same global rectangle the later one would give the name;
                // this is why plants must keep their visuals apart.
                if (QRect(w->mapToGlobal(QPoint(0, 0)), w->size()) == over)
                    name = qobject_cast<WemUnit *>(visual) ? "anchor " + visual->objectName() : visual->objectName();
            }
            names << name;
        }
        names.sort();
        return names;
    }
    // The units shown by one F3 after another until nothing more is highlighted.
    QStringList unitsInTurn()
    {
        // Begins with the highlights already on screen, so a search has to come first. The bound
        // of 20 ends the loop even if F3 never ran out of hits.
        QStringList units;
        for (int i = 0; i < 20; ++i) {
            const QStringList shown = highlighted();
            if (shown.isEmpty())
                break;
            // The part before the first underscore is the unit: "u2_a" gives "u2", while
            // "startButton" stays whole. Only the first sorted name is used, so this suits
            // searches without the anchor: "anchor x" sorts before "x_a" and would come back in
            // place of "x".
            units << shown.first().section('_', 0, 0);
            fadeOut();
            f3();
        }
        return units;
    }
    // Accepts the search dialog with the pattern and options.
    static std::function<int(QDialog *)> typed(const QString &pattern, const Options &options)
    {
        // Captures by value, because the function runs later, when the dialog is open, and the
        // arguments may be gone by then. It has to be handed to the script before the key press
        // that opens the dialog. A dialog of another type is rejected untouched.
        return [=](QDialog *d) {
            auto *dialog = qobject_cast<SearchVisualDialog *>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->setPattern(pattern);
            dialog->setOptions(options);
            return int(QDialog::Accepted);
        };
    }
};

// Default options have TitleStart on, so it is switched off first; otherwise a title could match
// in a test meant for another option. The loop comes afterwards, so only({TitleStart}) still turns
// it on.
Options only(std::initializer_list<int> on)
{
    Options options;
    options.set(Options::TitleStart, false);
    for (int o : on)
        options.set(o, true);
    return options;
}

} // namespace

// Qt Test runs each private slot as a test, feeding it the rows of the slot with the same name
// plus "_data" where there is one. A helper added among these slots would be run as a test too,
// which is why the helpers stand outside the class.
class TestSearch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerComponentClasses();
        // Lets QSignalSpy store the options argument of findFirst in a QVariant, from which
        // theDialogsButtonsAndKeys reads it back.
        qRegisterMetaType<SearchVisualDialog::Options>();
    }
    void cleanup() { deletePostedObjects(); }

    // --- what the options ask of the components ---

    void optionsBecomeTheSearchFlags_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("unitFlag");   // -1: none
        QTest::addColumn<int>("visualFlag"); // -1: none
        QTest::newRow("title start") << int(Options::TitleStart) << 0 << -1;
        QTest::newRow("name") << int(Options::Name) << 2 << -1;
        QTest::newRow("label") << int(Options::Label) << 1 << -1;
        QTest::newRow("tags") << int(Options::Tags) << 4 << -1;
        QTest::newRow("visual name") << int(Options::VisualName) << 6 << -1;
        QTest::newRow("equipment name") << int(Options::EquipmentName) << 7 << -1;
        QTest::newRow("show anchor") << int(Options::ShowAnchor) << -1 << -1;
        QTest::newRow("control label") << int(Options::CtrlLabel) << -1 << 2;
        QTest::newRow("control tags") << int(Options::CtrlTags) << -1 << 4;
        QTest::newRow("control visual name") << int(Options::CtrlVisualName) << -1 << 6;
        QTest::newRow("control equipment name") << int(Options::CtrlEquipmentName) << -1 << 7;
    }
    void optionsBecomeTheSearchFlags()
    {
        QFETCH(int, option);
        QFETCH(int, unitFlag);
        QFETCH(int, visualFlag);
        const Options options = only({option});
        const ComponentSearchFlags unit = VisualSearch::unitFlags(options);
        const ComponentSearchFlags visual = VisualSearch::visualFlags(options);
        for (int flag = 0; flag < 8; ++flag) {
            // Going through all eight flags proves that the expected one is set and also that no
            // other is. An expected -1 equals no flag, so it demands an empty set: "tags" needs
            // flag 4 for units and nothing for the other visuals.
            QCOMPARE(unit.flag(flag), flag == unitFlag);
            QCOMPARE(visual.flag(flag), flag == visualFlag);
        }
    }

    // --- Ctrl+F, the hits and F3 ---

    void ctrlFShowsTheFirstHitOnItsPage()
    {
        SearchPlant plant;
        plant.unit(plant.page1, "u1", "Конвейер 1", QPoint(20, 20));
        plant.unit(plant.page2, "u2", "Нория 2", QPoint(100, 60));
        plant.start();
        QCOMPARE(plant.tabs->tabWidget()->currentIndex(), 0);

        ModalScript modals;
        // Typed in lower case against the title "Нория 2", so the hit also shows that case doesn't
        // matter.
        modals.answer(SearchPlant::typed("нория", Options()));
        plant.ctrlF();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().title, QString("Поиск"));
        // The page of the hit comes to the front; the pictures get a highlight each,
        // hidden until its first blink.
        QCOMPARE(plant.tabs->tabWidget()->currentIndex(), 1);
        const QList<FindPainter *> painters = plant.window()->findChildren<FindPainter *>();
        QCOMPARE(painters.size(), 2);
        // isHidden() tells whether the painter itself was hidden, whereas isVisible() would also
        // be false just because a parent isn't on screen.
        for (FindPainter *painter : painters)
            QVERIFY(painter->isHidden());
        QCOMPARE(plant.highlighted(), QStringList({"u2_a", "u2_b"}));
        WemClock::advance(200);
        for (FindPainter *painter : painters)
            QVERIFY(!painter->isHidden());
        // The dialog keeps what was asked for the next time.
        QCOMPARE(plant.screens->search().lastText(), QString("нория"));
        QCOMPARE(plant.screens->search().lastOptions().on, Options().on);
    }

    void exactFirstWordsComeBeforeTitlesThatMerelyStartWithThePattern()
    {
        SearchPlant plant;
        plant.unit(plant.page1, "a", "Нория-3 башня", QPoint(10, 10));
        plant.unit(plant.page1, "b", "нория 1", QPoint(10, 60));
        plant.unit(plant.page1, "c", "Конвейер норийный", QPoint(10, 110));
        plant.unit(plant.page2, "d", "Нория 2", QPoint(10, 10));
        plant.unit(plant.page2, "e", "Норияк", QPoint(10, 60));
        plant.start();
        ModalScript modals;
        modals.answer(SearchPlant::typed("Нория", Options()));
        // The first word of "b" and of "d" equals the pattern, and "d" was found later, so it
        // leads. "Нория-3" and "Норияк" merely begin with it, so "a" and "e" follow in the order
        // they were found.
        plant.ctrlF();
        // Exact ones: the last found first; partial ones in the order found. "c" holds
        // the word further on, which only the title start looks at.
        QCOMPARE(plant.unitsInTurn(), QStringList({"d", "b", "a", "e"}));
        // F3 after the last hit does nothing until a new search.
        plant.f3();
        QVERIFY(plant.highlighted().isEmpty());
    }

    void unitsAreFoundThroughTheirPicturesEquipmentAndTags_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("option");
        QTest::addColumn<QStringList>("units");
        // Each row switches on a single option, so a hit can only come from what that option looks
        // at.
        QTest::newRow("title by name") << "склад" << int(Options::Name) << QStringList{"y"};
        QTest::newRow("device full name by name") << "Line/eq_x/mchb_x" << int(Options::Name) << QStringList{"x"};
        QTest::newRow("tag base") << "Line.MCHB_K17" << int(Options::Tags) << QStringList{"x"};
        QTest::newRow("part of tag bases") << "MCHB_K" << int(Options::Tags) << QStringList{"x", "y"};
        QTest::newRow("unit visual name") << "Y" << int(Options::VisualName) << QStringList{"y"};
        QTest::newRow("picture name") << "x_b" << int(Options::VisualName) << QStringList{"x"};
        QTest::newRow("equipment name") << "eq_y" << int(Options::EquipmentName) << QStringList{"y"};
        QTest::newRow("device name") << "mchb_x" << int(Options::EquipmentName) << QStringList{"x"};
        // Only the tag base contains this text; the full device name has slashes, as in
        // "Line/eq_x/mchb_x". A hit would mean that tags are searched without being asked for.
        QTest::newRow("tags not asked") << "Line.MCHB_K17" << int(Options::Name) << QStringList{};
        // The pattern is plain text: wildcard characters match only themselves.
        QTest::newRow("wildcard is no wildcard") << "Line.MCHB_K*" << int(Options::Tags) << QStringList{};
        QTest::newRow("question mark is no wildcard") << "Line.MCHB_K1?" << int(Options::Tags) << QStringList{};
        // As a wildcard the star would find both units; as plain text it occurs only in "Склад
        // *Б*".
        QTest::newRow("star in a title") << "*" << int(Options::Name) << QStringList{"y"};
    }
    void unitsAreFoundThroughTheirPicturesEquipmentAndTags()
    {
        QFETCH(QString, pattern);
        QFETCH(int, option);
        QFETCH(QStringList, units);
        SearchPlant plant;
        plant.unit(plant.page1, "x", "Нория 1", QPoint(10, 10), "K17");
        plant.unit(plant.page2, "y", "Склад *Б*", QPoint(10, 10), "K20");
        plant.start();
        // Searches without the dialog; the result is the same list of hits, which F3 then steps
        // through.
        plant.screens->findElement(pattern, only({option}));
        QCOMPARE(plant.unitsInTurn(), units);
    }

    void anEmptyPatternFindsEveryUnitAsAPartialHit()
    {
        SearchPlant plant;
        plant.unit(plant.page1, "a", "Нория 1", QPoint(10, 10));
        plant.unit(plant.page2, "b", "Конвейер 2", QPoint(10, 10));
        plant.unit(plant.page2, "c", "Склад", QPoint(10, 60));
        plant.start();
        ModalScript modals;
        modals.answer(SearchPlant::typed(QString(), Options()));
        plant.ctrlF();
        // The order tells the kind of hit: partial ones keep the order found, while exact ones
        // would come out reversed, as "c", "b", "a".
        QCOMPARE(plant.unitsInTurn(), QStringList({"a", "b", "c"}));
    }

    void aTitleStartingWithABlankHasAnEmptyFirstWord()
    {
        SearchPlant plant;
        plant.unit(plant.page1, "a", " Нория", QPoint(10, 10));
        plant.start();
        plant.screens->findElement("Нория", Options());
        QVERIFY(plant.unitsInTurn().isEmpty());
        // The start of the title is compared with its leading blank kept, so a pattern with the
        // same blank matches, whereas "Нория" alone matches neither the empty first word nor the
        // start.
        plant.screens->findElement(" Но", Options());
        QCOMPARE(plant.unitsInTurn(), QStringList{"a"});
    }

    void otherVisualsOnlyWithAControlOption()
    {
        SearchPlant plant;
        plant.unit(plant.page1, "a", "Нория 1", QPoint(10, 10));
        auto *start = added(plant.page2, new CaptionedVisual, "startButton");
        start->caption = "Пуск нории";
        start->widget()->move(200, 150);
        plant.start();

        // The control options off: only the unit, though the walk passes the element.
        plant.screens->findElement("нори", Options());
        QCOMPARE(plant.unitsInTurn(), QStringList{"a"});

        // TitleStart stays on from the defaults, so this search covers units as well as captions.
        // The last part of the test relies on that to get a unit and a button from one pattern.
        Options withCaptions;
        withCaptions.set(Options::CtrlLabel, true);
        plant.screens->findElement("пуск нории", withCaptions);
        // Shown at once, on its page.
        QCOMPARE(plant.tabs->tabWidget()->currentIndex(), 1);
        const QList<FindPainter *> painters = plant.window()->findChildren<FindPainter *>();
        QCOMPARE(painters.size(), 1);
        // With no unit among the hits the button is highlighted without an F3, and visibly from
        // the start, whereas the pictures of a unit begin hidden.
        QVERIFY(!painters.first()->isHidden());
        QCOMPARE(plant.highlighted(), QStringList{"startButton"});

        // Units come first, then the other elements.
        plant.fadeOut();
        plant.screens->findElement("нори", withCaptions);
        QCOMPARE(plant.highlighted(), QStringList({"a_a", "a_b"}));
        plant.fadeOut();
        plant.f3();
        QCOMPARE(plant.highlighted(), QStringList{"startButton"});
    }

    void theAnchorIsHighlightedWhenTheAcceptedOptionsSaySo()
    {
        SearchPlant plant;
        plant.unit(plant.page1, "a", "Нория 1", QPoint(40, 40));
        plant.start();
        Options withAnchor;
        withAnchor.set(Options::ShowAnchor, true);
        ModalScript modals;
        modals.answer(SearchPlant::typed("Нория", withAnchor));
        plant.ctrlF();
        QCOMPARE(plant.highlighted(), QStringList({"a_a", "a_b", "anchor a"}));
        int shownAtOnce = 0;
        for (FindPainter *painter : plant.window()->findChildren<FindPainter *>())
            shownAtOnce += painter->isHidden() ? 0 : 1;
        // The two pictures start hidden, as in the Ctrl+F test, which leaves the anchor's
        // highlight as the one shown. Toggling on the same beat, the anchor and the pictures then
        // take turns.
        QCOMPARE(shownAtOnce, 1);

        // "Найти" in an open dialog searches with that dialog's options, but the anchor
        // follows the options of the last accepted dialog.
        plant.fadeOut();
        // Searches from inside the open dialog and then rejects it. The options passed to find()
        // leave the anchor out, yet rejecting stores nothing, so the earlier accepted options
        // still decide about it.
        modals.answer([](QDialog *d) {
            auto *dialog = qobject_cast<SearchVisualDialog *>(d);
            dialog->setPattern("Нория");
            dialog->setOptions(Options());
            dialog->find();
            return int(QDialog::Rejected);
        });
        plant.ctrlF();
        QCOMPARE(plant.highlighted(), QStringList({"a_a", "a_b", "anchor a"}));
        QCOMPARE(plant.screens->search().lastOptions().at(Options::ShowAnchor), true);
    }

    void aRejectedDialogStoresNothingAndFindsNothing()
    {
        SearchPlant plant;
        plant.unit(plant.page1, "a", "Нория 1", QPoint(40, 40));
        plant.start();
        ModalScript modals;
        // An accepted search comes first so that there is a stored text the rejected dialog could
        // wrongly replace. Its highlights must have faded before the second Ctrl+F, or the final
        // check would see them.
        modals.answer(SearchPlant::typed("Нория", Options()));
        plant.ctrlF();
        plant.fadeOut();
        QString prefilled;
        modals.answer([&prefilled](QDialog *d) {
            auto *dialog = qobject_cast<SearchVisualDialog *>(d);
            // Read inside the answer, since the dialog can be asked only while it is open. The
            // variable lies outside so that the value can be checked afterwards.
            prefilled = dialog->pattern();
            dialog->setPattern("Склад");
            return int(QDialog::Rejected);
        });
        plant.ctrlF();
        QCOMPARE(prefilled, QString("Нория"));
        QCOMPARE(plant.screens->search().lastText(), QString("Нория"));
        QVERIFY(plant.highlighted().isEmpty());
    }

    void nothingIsSearchedWhileTheProjectDoesNotRun()
    {
        SearchPlant plant;
        plant.unit(plant.page1, "a", "Нория 1", QPoint(40, 40));
        plant.unit(plant.page1, "b", "Нория 2", QPoint(40, 100));
        // The project isn't started here, so the window is shown by hand to receive the keys.
        plant.window()->show();
        // No dialog opens (an unexpected one would fail the test).
        plant.ctrlF();
        plant.screens->findElement("Нория", Options());
        plant.f3();
        QVERIFY(plant.highlighted().isEmpty());

        // Hits of a run do not outlive it.
        plant.start();
        plant.screens->findElement("Нория", Options());
        // Both units match exactly: one is shown at once and the other waits for F3. Without a
        // waiting hit the zero after workStop() would prove nothing.
        QCOMPARE(plant.screens->search().pendingUnits(), 1);
        plant.root->workStop();
        plant.fadeOut();
        QCOMPARE(plant.screens->search().pendingUnits(), 0);
    }

    void aHitThatWentIsSkipped()
    {
        SearchPlant plant;
        WemUnit *a = plant.unit(plant.page1, "a", "Нория 1", QPoint(40, 40));
        plant.unit(plant.page1, "b", "Нория 2", QPoint(40, 100));
        plant.start();
        // Both exact: the one found last ("b") is shown, "a" waits.
        plant.screens->findElement("Нория", Options());
        QCOMPARE(plant.highlighted(), QStringList({"b_a", "b_b"}));
        QCOMPARE(plant.screens->search().pendingUnits(), 1);
        // Deleted while it still waits as a hit. F3 has to notice that and drop it, leaving no
        // highlight and no hit pending.
        delete a;
        plant.fadeOut();
        plant.f3();
        QVERIFY(plant.highlighted().isEmpty());
        QCOMPARE(plant.screens->search().pendingUnits(), 0);
    }

    // --- the dialog ---

    void theDialogOpensCompactAndTogglesItsExtendedForm()
    {
        QWidget parent;
        parent.resize(800, 600);
        SearchVisualDialog dialog(&parent);
        QCOMPARE(dialog.windowTitle(), QString("Поиск"));
        QCOMPARE(dialog.minimumWidth(), 400);
        QCOMPARE(dialog.optionTabs()->count(), 2);
        QCOMPARE(dialog.optionTabs()->tabText(0), QString("Оборудование"));
        QCOMPARE(dialog.optionTabs()->tabText(1), QString("Управление"));
        QCOMPARE(dialog.optionBox(Options::TitleStart)->text(), QString("Название начинается с"));
        QCOMPARE(dialog.optionBox(Options::ShowAnchor)->text(), QString("Показывать точку привязки"));
        QCOMPARE(dialog.optionBox(Options::CtrlEquipmentName)->text(), QString("Название оборудования"));
        QVERIFY(dialog.optionBox(Options::TitleStart)->isChecked());
        // Count has no check box of its own, and asking for it gives a null pointer.
        QVERIFY(!dialog.optionBox(Options::Count));

        dialog.show();
        QVERIFY(dialog.optionTabs()->isHidden());
        QVERIFY(dialog.buttonBar()->isHidden());
        QCOMPARE(dialog.focusWidget(), static_cast<QWidget *>(dialog.patternEdit()));
        // Measured after show(), when the dialog has its real compact size; both later heights are
        // compared with it.
        const int compact = dialog.height();

        // The gear button: extended, then compact again.
        QPushButton *gear = nullptr;
        // The gear is recognized by its parent: it sits directly in the dialog, while the other
        // buttons lie in the button bar. A second button placed directly in the dialog would make
        // this choice ambiguous.
        for (QPushButton *b : dialog.findChildren<QPushButton *>()) {
            if (b->parentWidget() == &dialog)
                gear = b;
        }
        QVERIFY(gear);
        QTest::mouseClick(gear, Qt::LeftButton);
        QVERIFY(!dialog.optionTabs()->isHidden());
        QVERIFY(!dialog.buttonBar()->isHidden());
        QVERIFY(dialog.height() > compact);
        // Equal limits mean that the height is fixed, so the user cannot drag the extended dialog
        // taller or lower.
        QCOMPARE(dialog.minimumHeight(), dialog.maximumHeight());
        dialog.extMode();
        QVERIFY(dialog.optionTabs()->isHidden());
        QCOMPARE(dialog.height(), compact);
        dialog.hide();
    }

    void theDialogsButtonsAndKeys()
    {
        SearchVisualDialog dialog;
        dialog.show();
        // The button bar is hidden in the compact form, so the dialog is extended before its
        // buttons are clicked.
        dialog.extMode();
        // One option from each tab, with the preset TitleStart off: the round trip shows that
        // boxes are cleared as well as checked.
        Options options = only({Options::Tags, Options::CtrlVisualName});
        dialog.setOptions(options);
        dialog.setPattern("K17");
        QCOMPARE(dialog.options().on, options.on);
        QSignalSpy first(&dialog, &SearchVisualDialog::findFirst);
        QSignalSpy next(&dialog, &SearchVisualDialog::findNext);
        auto button = [&dialog](const QString &text) {
            for (QPushButton *b : dialog.buttonBar()->findChildren<QPushButton *>()) {
                if (b->text() == text)
                    return b;
            }
            // The cast gives both returns of the lambda the same type; a bare nullptr would clash
            // with the deduced QPushButton pointer.
            return static_cast<QPushButton *>(nullptr);
        };
        QTest::mouseClick(button("Найти"), Qt::LeftButton);
        QCOMPARE(first.count(), 1);
        QCOMPARE(first.first().at(0).toString(), QString("K17"));
        QCOMPARE(first.first().at(1).value<Options>().on, options.on);
        QTest::mouseClick(button("Найти следующий (F3)"), Qt::LeftButton);
        QCOMPARE(next.count(), 1);
        QVERIFY(dialog.isVisible());

        // Enter accepts, whatever has the focus; Escape rejects.
        QTest::keyClick(dialog.patternEdit(), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Still one: accepting closes the dialog without sending findFirst, and whoever opened it
        // starts the search from the result. The dialog has to be shown again before Escape can be
        // tried.
        QCOMPARE(first.count(), 1);
        dialog.show();
        QTest::keyClick(dialog.patternEdit(), Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    // The search's help opens beside the dialog in a window of the dialog's own: the
    // modal dialog does not shut it out, and it goes with the dialog rather than outlive
    // the run that opened it.
    void theSearchHelpGoesWithTheDialog()
    {
        // On the heap, because the test deletes the dialog itself to see what goes with it.
        auto *dialog = new SearchVisualDialog;
        dialog->show();
        QPushButton *help = nullptr;
        for (QPushButton *b : dialog->buttonBar()->findChildren<QPushButton *>()) {
            if (b->text().isEmpty())
                help = b;
        }
        QVERIFY(help);
        QTest::mouseClick(help, Qt::LeftButton);
        // The guarded pointer turns null when the browser is destroyed, which is what the last
        // check looks at. The browser is sought among the top-level widgets because it is a window
        // of its own.
        QPointer<QTextBrowser> browser;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *b = qobject_cast<QTextBrowser *>(w); b && b->isVisible())
                browser = b;
        }
        QVERIFY(browser);
        QCOMPARE(browser->windowTitle(), QStringLiteral("Справка - Поиск"));
        QVERIFY(browser->isWindow());
        delete dialog;
        QVERIFY(!browser);
    }

    // --- the highlight ---

    void theHighlightOverlapsItsTargetByFourPixels()
    {
        QWidget parent;
        FindPainter painter(&parent);
        painter.placeAround(50, 60, 100, 20);
        // Four pixels on each side: 50 - 4 = 46, 60 - 4 = 56, 100 + 8 = 108 and 20 + 8 = 28.
        // SearchPlant::highlighted() undoes the same margin, so the two have to change together.
        QCOMPARE(painter.geometry(), QRect(46, 56, 108, 28));
        QCOMPARE(painter.styleSheet(), QString(" background-color:rgba(255,127,80,0.5) "));
        QVERIFY(painter.text().isEmpty());
    }

    void theHighlightBlinksAndGoesAfterTwelveBeats_data()
    {
        QTest::addColumn<bool>("shownAtStart");
        QTest::newRow("made hidden") << false;
        QTest::newRow("made shown") << true;
    }
    void theHighlightBlinksAndGoesAfterTwelveBeats()
    {
        QFETCH(bool, shownAtStart);
        QWidget parent;
        parent.resize(300, 200);
        parent.show();
        QPointer<FindPainter> painter = new FindPainter(&parent);
        painter->placeAround(10, 10, 50, 20);
        painter->setVisible(shownAtStart);
        for (int beat = 1; beat <= 11; ++beat) {
            WemClock::advance(200);
            QVERIFY(painter);
            // Each beat toggles the highlight. Made hidden, it shows on beats 1, 3, 5 and so on;
            // made shown, it is hidden on those and visible on the even ones.
            const bool shown = (beat % 2 == 1) != shownAtStart;
            QCOMPARE(!painter->isHidden(), shown);
            QCOMPARE(painter->blinkCount(), beat);
        }
        // Eleven beats are 2200 ms, so this stops at 2399, one millisecond before the twelfth.
        // Flushing deletions here proves that the painter was not already on its way out.
        WemClock::advance(199);
        deletePostedObjects();
        QVERIFY(painter);
        WemClock::advance(1);
        deletePostedObjects();
        QVERIFY(painter.isNull());
    }

    // --- the editor's find dialog ---

    void theFindDialogHandsBackTheTextOnEnterOnly()
    {
        QWidget parent;
        parent.setGeometry(100, 100, 500, 400);
        SearchDialog dialog(&parent, "Устройств");
        QCOMPARE(dialog.windowTitle(), QString("Поиск Устройств"));
        QVERIFY(dialog.isModal());
        // Four fifths of the parent's 500x400 in each direction.
        QCOMPARE(dialog.size(), QSize(400, 320));
        QVERIFY(dialog.findChildren<QPushButton *>().isEmpty());

        dialog.show();
        QVERIFY(dialog.textLine()->text().isEmpty());
        dialog.textLine()->setText("Нория");
        // Key_Enter is the key on the number pad; the main one is Key_Return, which the test of
        // the other dialog uses.
        QTest::keyClick(dialog.textLine(), Qt::Key_Enter);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.acceptedText(), QString("Нория"));

        // Escape leaves the earlier text; the next show offers it again.
        dialog.show();
        QCOMPARE(dialog.textLine()->text(), QString("Нория"));
        dialog.textLine()->setText("Конвейер");
        QTest::keyClick(dialog.textLine(), Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // The accepted text is kept apart from the edit line, which had already been changed to
        // "Конвейер" when Escape came.
        QCOMPARE(dialog.acceptedText(), QString("Нория"));
    }

    void aFindDialogWithoutParentIsNotPlaced()
    {
        SearchDialog dialog(nullptr, "Устройств");
        QCOMPARE(dialog.windowTitle(), QString("Поиск Устройств"));
        QCOMPARE(dialog.pos(), QPoint(0, 0));
    }
};

// The moc output has to be included below because classes with Q_OBJECT are declared in this
// source file rather than in a header; without it their meta-object code would be missing at link
// time.
WEM_TEST_MAIN(TestSearch)
#include "tst_search.moc"
