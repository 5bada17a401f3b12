// Bunkers on a scheme and their controller on a real bunker-state database made from
// our schema: the four state pictures, the state dialog and its journal record, the
// start check of the buttons the controller guards, and what happens while the database
// is closed or refuses a bunker. Runs embedded and, as visual/visbunker@server, through
// a Firebird server.

#include "tests/app/stationstore.h"
#include "tests/support/clockdrive.h"
#include "tests/support/classlogspy.h"
#include "tests/support/stdoutcapture.h"
#include "tests/support/fbproviderfixture.h"
#include "tests/support/fbrows.h"
#include "tests/support/fbtestdb.h"
#include "tests/support/modalscript.h"
#include "tests/support/silentserver.h"
#include "tests/support/stallingproxy.h"
#include "tests/support/stallmeter.h"
#include "tests/support/screenfit.h"
#include "tests/support/wemtest.h"

#include "app/wemimagebox.h"
#include "app/wemunit.h"
#include "core/classregistry.h"
#include "core/wemclock.h"
#include "equipment/vismachwidget.h"
#include "providers/db/dbfaults.h"
#include "providers/db/dpibpbunkdb.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"
#include "visual/bunkerstatecontroller.h"
#include "visual/bunkupdateui.h"
#include "visual/visbunker.h"
#include "visual/visbutton.h"
#include "visual/visgroupctrl.h"
#include "visual/vismchlabel.h"
#include "visual/vistabpage.h"
#include "visual/vistabs.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPixmapCache>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

// Our own statement on the test database; false when the driver refused it.
bool bunkerSql(const IBPP::Database &db, const QString &sql)
{
    try {
        FbRows::run(db, sql);
        return true;
    } catch (const IBPP::Exception &) {
        return false;
    }
}

// The index is the state number. initTestCase() fills picture k with colour k, so one pixel of a
// shown picture tells which state it stands for.
const QList<QColor> bunkerColours{QColor(200, 200, 200), QColor(0, 170, 0), QColor(230, 200, 0), QColor(220, 0, 0)};

// A database file made from the bunker schema together with the provider under test. Tests write
// rows past the provider with add() and read them back with stored().
struct BunkerDb : FbProviderFixture<DpIBPBunkDB>
{
    BunkerDb()
        : FbProviderFixture(FbTestDb::bunkersSchema(), QStringLiteral("bunkers.fdb"))
    {
    }
    bool open() { return FbProviderFixture::open(&DpIBPBunkDB::setDbPath); }
    // Reads the state through the provider's own look-up and on the calling thread. Anything but a
    // found row gives -99, which no bunker state uses, so it cannot be mistaken for one.
    int stored(const QString &name)
    {
        int id = 0;
        int state = -99;
        return provider->select_bunk_with_state(name, id, state) == DpIBPBunkDB::LookUp::Found ? state : -99;
    }
    bool add(const QString &name, int state)
    {
        QString quoted = name;
        // A quote inside an SQL text is written twice: the name Новый 'Ю' goes into the statement
        // as Новый ''Ю''.
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        return bunkerSql(db, QStringLiteral("INSERT INTO BUNKS (NAME, ID_STATE) VALUES ('%1', %2)").arg(quoted).arg(state));
    }
};

// The station with the controller "Ctrl/Bunkers" on the bunker database, the unit "U" on
// a page for the bunkers the test adds, and the start button "StartRoute".
struct BunkerStation : Station
{
    BunkerDb db;
    // These are made with new and handed over to the component tree in the constructor; from then
    // on their parents own them, and the pointers here serve just to reach them.
    VisGroupCtrl *group = new VisGroupCtrl;
    BunkerStateController *bunkers = new BunkerStateController;
    VisTabs *tabs = new VisTabs;
    VisTabPage *page = new VisTabPage;
    WemUnit *unit = new WemUnit;

    BunkerStation()
    {
        // The journal records go into the fake store, whose savedTexts the tests count and read.
        root->setMessageStore(&messages);
        group->setObjectName(QStringLiteral("Ctrl"));
        bunkers->setObjectName(QStringLiteral("Bunkers"));
        tabs->setObjectName(QStringLiteral("Tabs"));
        page->setObjectName(QStringLiteral("Intake"));
        unit->setObjectName(QStringLiteral("U"));
        // Placed from the top down, and the chain stops at the first refusal: screens holds Ctrl
        // with Bunkers in it, and beside it Tabs, then Intake, then U.
        const bool placed = screens->addChild(group) && group->addChild(bunkers) && screens->addChild(tabs)
            && tabs->addChild(page) && page->addChild(unit);
        if (!placed)
            qFatal("BunkerStation: the tree does not fit together");
        // Linked while the database is still closed. Opening is a separate step, so that a test
        // can point the provider at another server first.
        bunkers->setDataprovider(WemLink(db.provider.get()));
    }
    bool open() { return db.open(); }
    // A bunker visual on the unit, tracked by the controller.
    VisBunker *bunker(const QString &name, const QString &objectName = QString())
    {
        auto *b = new VisBunker;
        // The default name counts the children already there, which makes B0 the first bunker on
        // the unit and B1 the second, so the names stay apart.
        b->setObjectName(objectName.isEmpty() ? QStringLiteral("B%1").arg(unit->childCount()) : objectName);
        b->setBunkName(name);
        // The folder in front also chooses the file type: state 2 is shown from "png/bunk_2.png".
        b->setImageName(QStringLiteral("png/bunk"));
        b->setController(WemLink(bunkers));
        if (!unit->addChild(b))
            qFatal("BunkerStation: the bunker does not fit");
        // The list is taken, extended and set back; adding to the local list alone would not reach
        // the controller. Both directions are needed: the bunker knows its controller and the
        // controller lists the bunker.
        WemLinkList used = bunkers->usedVisBunks();
        used << WemLink(b);
        bunkers->setUsedVisBunks(used);
        return b;
    }
    // A start button the controller looks at for the bunkers its name holds.
    VisButton *usageButton(const QString &objectName)
    {
        auto *button = new VisButton;
        button->setObjectName(objectName);
        button->setController(WemLink(bunkers));
        if (!page->addChild(button))
            qFatal("BunkerStation: the button does not fit");
        // As with the bunkers, the button is entered in the controller's list besides holding a
        // link to the controller.
        WemLinkList links = bunkers->usageButtons();
        links << WemLink(button);
        bunkers->setUsageButtons(links);
        return button;
    }
    // Starts the station and logs in a user with this number; with 0 nobody is logged in. Bunkers
    // and buttons are added before this call in the tests that need them.
    void runAs(int userId)
    {
        start();
        if (userId)
            user()->setClassic(QStringLiteral("Иванов"), userId, {});
        // Drops what the start and the login wrote to the journal, so that a test counts just its
        // own records.
        messages.savedTexts.clear();
    }
};

// A macro, because the station has to live in the scope of the test and QVERIFY2 has to return
// from the test itself. The message joins the errors of the database file and of the provider, as
// either can stop the opening.
#define OPEN_STATION(s)   \
    BunkerStation s;      \
    QVERIFY2(s.open(), qPrintable(s.db.file.errorText() + s.db.provider->faultText()))

// The controller's look-ups and changes run off the GUI thread: waits for their answers.
void settle(BunkerStateController *controller)
{
    // A time-out marks the test as failed but returns from this helper only; the caller goes on
    // with its next line.
    QVERIFY(wemtest::waitUntil([controller] { return !controller->isReading(); }));
}

// One refresh of the visual, and the answers to what it asked.
void refreshOf(VisBunker *bunker)
{
    // The refresh shows what the controller already knows and asks for the state anew. An answer
    // that arrives during the wait is therefore seen at the next refresh, which is why many tests
    // call this twice in a row.
    bunker->refreshState();
    if (BunkerStateController *controller = bunker->stateController())
        settle(controller);
}

// Whether the controller lists the bunker with a known state, once its look-up has answered.
bool listed(BunkerStateController *controller, const QString &name)
{
    // The first call is made just to start the look-up; its own result is still that of the time
    // before the answer.
    controller->hasBunker(name);
    settle(controller);
    const bool known = controller->hasBunker(name);
    // That call asked again: no answer is left to come after this.
    settle(controller);
    return known;
}

// The pictures are filled with a single colour, so any point inside would do; (4, 4) lies within
// the 16 x 16 originals and the scaled sizes.
QColor shownColour(VisBunker *bunker)
{
    return bunker->machWidget()->pixmap().toImage().pixelColor(4, 4);
}

// Makes the answer that ModalScript gives to the state dialog. It first copies what the dialog
// shows into the pointers that are set, then chooses a state and ends the dialog with the given
// result. A state from 0 to 3 selects that entry, -1 clears the choice and -2 leaves the dialog as
// it opened.
std::function<int(QDialog *)> chooseState(int state, int result, QString *name = nullptr, int *shownIndex = nullptr,
                                          bool *okEnabled = nullptr)
{
    // The pointers are captured by value, so the variables behind them have to live until the
    // dialog has been answered.
    return [=](QDialog *d) {
        auto *dialog = qobject_cast<BunkUpdateUI *>(d);
        // Another kind of dialog coming up here is answered with -1 and leaves the caller's
        // variables untouched.
        if (!dialog)
            return -1;
        if (name)
            *name = dialog->nameLabel()->text();
        if (shownIndex)
            *shownIndex = dialog->stateBox()->currentIndex();
        // Read before the choice below changes the index, so it tells how the dialog opened.
        if (okEnabled)
            *okEnabled = dialog->okButton()->isEnabled();
        if (state >= -1)
            dialog->stateBox()->setCurrentIndex(state);
        return result;
    };
}

} // namespace

class TestVisBunker : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_images;

private slots:
    void initTestCase()
    {
        WEM_FB_INIT_TEST_CASE();
        QVERIFY(FbTestDb::writeStationLogin());
        registerComponentClasses();
        QVERIFY(m_images.isValid());
        // The file names are appended directly to this path, so it has to end in a slash.
        imagesPath = m_images.path() + "/";
        QVERIFY(QDir().mkpath(imagesPath + "png"));
        // Each picture is written twice in the same colour, as "png/bunk_k.png" and as
        // "bunk_k.bmp", so that a test can change between the image names "png/bunk" and "bunk"
        // and still expect the same colour for a state.
        for (int k = 0; k < 4; ++k) {
            QImage image(16, 16, QImage::Format_RGB32);
            image.fill(bunkerColours.at(k));
            QVERIFY(image.save(imagesPath + QStringLiteral("png/bunk_%1.png").arg(k)));
            QVERIFY(image.save(imagesPath + QStringLiteral("bunk_%1.bmp").arg(k)));
        }
    }
    void init()
    {
        // With the test clock, time passes when a test calls WemClock::advance(), so the look-ups
        // of several seconds can be played through in milliseconds.
        WemClock::useTestClock();
        // Keeps a picture cached in one test from being shown in the next.
        QPixmapCache::clear();
    }
    void cleanup() { deletePostedObjects(); }

    // --- the visual alone ---

    void pictureFiles_data()
    {
        // The part before the slash is both the folder and the extension: "png/bunk" with state 1
        // gives "png/bunk_1.png". Without a folder, or with an empty one as in "/bunk", the
        // extension is bmp.
        QTest::addColumn<QString>("imageName");
        QTest::addColumn<QString>("second");
        QTest::newRow("plain name: bitmaps") << "bunk" << "bunk_1.bmp";
        QTest::newRow("folder first: the folder is the extension") << "png/bunk" << "png/bunk_1.png";
        QTest::newRow("leading slash: bitmaps") << "/bunk" << "/bunk_1.bmp";
        QTest::newRow("Cyrillic") << "бункер" << "бункер_1.bmp";
    }
    void pictureFiles()
    {
        QFETCH(QString, imageName);
        QFETCH(QString, second);
        QCOMPARE(VisBunker::stateFileName(imageName, 1), second);
    }

    void picturesOutsideTheImagesFolderAreRefused()
    {
        // A name that climbs out of the images folder gets the picture for a bad image, whatever
        // the file there may be. The same visual then loads a proper name, so the refusal leaves
        // nothing behind.
        VisBunker bunker;
        bunker.setImageName(QStringLiteral("../png/bunk"));
        QCOMPARE(bunker.picture(1).toImage(), WemImageBox::badImage().toImage());
        bunker.setImageName(QStringLiteral("bunk"));
        QCOMPARE(bunker.picture(3).toImage().pixelColor(1, 1), bunkerColours.at(3));
    }

    void aNewImageNameOrSizeShowsTheCurrentStateAgain()
    {
        OPEN_STATION(s);
        QVERIFY(s.db.add(QStringLiteral("Бункер 3"), 2));
        VisBunker *b = s.bunker(QStringLiteral("Бункер 3"));
        s.runAs(0);
        // The first of the two refreshes asks for the state and the second shows it; from here on
        // no further refresh is made, so each setter below has to redraw by itself.
        refreshOf(b);
        refreshOf(b);
        QCOMPARE(b->shownState(), 2);
        QCOMPARE(shownColour(b), bunkerColours.at(2));
        b->setImageSize(QSize(40, 30));
        QCOMPARE(b->machWidget()->pixmap().size(), QSize(40, 30));
        QCOMPARE(shownColour(b), bunkerColours.at(2));
        b->setImageName(QStringLiteral("bunk"));
        QCOMPARE(shownColour(b), bunkerColours.at(2));
        // A size of (0, 0) means the size of the file, here 16 x 16, and so undoes the 40 x 30 set
        // above.
        b->setImageSize(QSize(0, 0));
        QCOMPARE(b->machWidget()->pixmap().size(), QSize(16, 16));
    }

    void theProjectCheckWantsABunkerController()
    {
        VisBunker bunker;
        bunker.setObjectName(QStringLiteral("B1"));
        // Asked with 0 or 2, a bunker without a controller reports one problem under its full
        // name; asked with 1, it reports none.
        const QList<ComponentProblem> problems = bunker.problems(0);
        QCOMPARE(problems.size(), 1);
        QCOMPARE(problems.at(0).component, bunker.fullName());
        QCOMPARE(problems.at(0).message, QStringLiteral("не указан DataProvider"));
        QCOMPARE(bunker.problems(2).size(), 1);
        QVERIFY(bunker.problems(1).isEmpty());
        // A link to another class is no controller.
        VisGroupCtrl group;
        // The link points to an existing object, but its class is wrong, and that counts the same
        // as no link.
        bunker.setController(WemLink(&group));
        QCOMPARE(bunker.problems(0).size(), 1);
        BunkerStateController controller;
        bunker.setController(WemLink(&controller));
        QVERIFY(bunker.problems(0).isEmpty());
    }

    void copiesAndPlacement()
    {
        // Made by its class name, so the test also proves that the registry can create the class.
        std::unique_ptr<Component> made(createComponent("VisBunker"));
        auto *bunker = qobject_cast<VisBunker *>(made.get());
        QVERIFY(bunker);
        BunkerStateController controller;
        bunker->setAutoSize(false);
        bunker->setSize(QSize(50, 60));
        bunker->setImageName(QStringLiteral("png/bunk"));
        bunker->setImageSize(QSize(20, 20));
        bunker->setZeroPoint(QPoint(3, 4));
        // The quotes belong to the name and have to come through the copy unchanged.
        bunker->setBunkName(QStringLiteral("Бункер 'О'"));
        bunker->setBunkType(VisBunker::DSt);
        bunker->setController(WemLink(&controller));
        VisBunker copy;
        bunker->copyContentTo(&copy);
        QCOMPARE(copy.autoSize(), false);
        QCOMPARE(copy.machWidget()->storedSize(), QSize(50, 60));
        QCOMPARE(copy.imageName(), QStringLiteral("png/bunk"));
        QCOMPARE(copy.imageSize(), QSize(20, 20));
        QCOMPARE(copy.zeroPoint(), QPoint(3, 4));
        QCOMPARE(copy.bunkName(), QStringLiteral("Бункер 'О'"));
        QCOMPARE(copy.bunkType(), VisBunker::DSt);
        QCOMPARE(copy.controller().object(), &controller);
        // The picture is fetched through the copied image name, so this shows that the name works
        // in the copy and is not merely equal.
        QCOMPARE(copy.picture(2).toImage().pixelColor(1, 1), bunkerColours.at(2));

        WemUnit unit;
        VisTabPage page;
        // A bunker goes into a unit but not directly onto a page; the controller goes into a group
        // and not onto a page.
        QVERIFY(bunker->canBeChildOf(&unit, 1));
        QVERIFY(!bunker->canBeChildOf(&page, 1));
        VisGroupCtrl group;
        QVERIFY(controller.canBeChildOf(&group, 1));
        QVERIFY(!controller.canBeChildOf(&page, 1));
        std::unique_ptr<Component> madeController(createComponent("BunkerStateController"));
        QVERIFY(qobject_cast<BunkerStateController *>(madeController.get()));
    }

    void theBunkerNameIsRenamedAsItsLabel_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("renamed");
        QTest::newRow("the unit's number") << "Бункер 1" << "1" << "2" << 0 << "Бункер 2";
        // The text searched for is not part of the bunker name, so the name stays as it is, even
        // though the unit around it is named with it.
        QTest::newRow("another name's part") << "Бункер 1" << "N1" << "N2" << 0 << "Бункер 1";
        // First 1 becomes 2, then the underscore of the result becomes a dot: "Бункер_1",
        // "Бункер_2", "Бункер.2".
        QTest::newRow("underscores to dots") << "Бункер_1" << "1" << "2" << (1 << 8) << "Бункер.2";
        // The dot in the search text also meets an underscore, so "1.1" finds "1_1"; the
        // replacement goes in as written, with its dot.
        QTest::newRow("dots in the search as underscores") << "Бункер 1_1" << "1.1" << "1.2" << (1 << 16)
                                                              << "Бункер 1.2";
        // This flag works on object names. The bunker name is not one, so it keeps its dot and
        // becomes "Бункер 2.1".
        QTest::newRow("dots to underscores in object names only") << "Бункер 1.1" << "1.1" << "2.1" << 1
                                                                     << "Бункер 2.1";
    }

    // The paste's rename: the bunker name takes the replacement as the label beside it
    // does, so that the picture acts on the bunker its label names.
    void theBunkerNameIsRenamedAsItsLabel()
    {
        QFETCH(QString, name);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, flags);
        QFETCH(QString, renamed);
        WemUnit unit;
        unit.setObjectName(QStringLiteral("UN1"));
        auto *bunker = new VisBunker;
        bunker->setObjectName(QStringLiteral("Pit1"));
        bunker->setBunkName(name);
        auto *label = new VisMchLabel;
        label->setObjectName(QStringLiteral("PitName"));
        label->setText(name);
        QVERIFY(unit.addChild(bunker) && unit.addChild(label));
        // Picture and label get the same call and are held to the same expected text. If one of
        // them followed other rules, a pasted picture would act on a different bunker than the
        // label beside it says.
        bunker->replaceInName(from, to, flags);
        label->replaceInName(from, to, flags);
        QCOMPARE(bunker->bunkName(), renamed);
        QCOMPARE(label->text(), renamed);
        // The object name follows the rules for names, so its expected value comes from the shared
        // helpers: replace first, then turn dots into underscores.
        QString objectName = QStringLiteral("Pit1");
        replaceNamePart(objectName, from, to, flags);
        dotsToUnderscores(objectName, flags);
        QCOMPARE(bunker->objectName(), objectName);
    }

    void theDialogFitsAndListsTheFourStates()
    {
        BunkUpdateUI dialog;
        QCOMPARE(dialog.size(), QSize(320, 120));
        QStringList items;
        for (int i = 0; i < dialog.stateBox()->count(); ++i)
            items << dialog.stateBox()->itemText(i);
        // The order matters beyond the looks: the index of an entry is the state that gets stored,
        // from 0 for "Нет" to 3 for "Ремонт".
        QCOMPARE(items, QStringList({"Нет", "Норм", "Зачистка", "Ремонт"}));
        QVERIFY2(screenfit::cutCaptions(&dialog).isEmpty(), qPrintable(screenfit::cutCaptions(&dialog).join('\n')));
        // No state chosen: Ok cannot store one.
        dialog.stateBox()->setCurrentIndex(-1);
        QVERIFY(!dialog.okButton()->isEnabled());
        dialog.stateBox()->setCurrentIndex(0);
        QVERIFY(dialog.okButton()->isEnabled());
    }

    // --- on the database ---

    void theFirstRefreshLooksUpTheSecondShowsTheState()
    {
        OPEN_STATION(s);
        QVERIFY(s.db.add(QStringLiteral("Бункер 3"), 2));
        VisBunker *known = s.bunker(QStringLiteral("Бункер 3"));
        // Double and single quotes in one name: it has to reach the database and the trace
        // unchanged.
        VisBunker *fresh = s.bunker(QStringLiteral("Новый \"бункер\" 'Ю'"));
        s.runAs(0);
        QCOMPARE(shownColour(known), bunkerColours.at(0));
        // Captures from here on, so the trace of both bunkers' look-ups is in it, beginning with
        // the filling of the list.
        StdoutCapture out;
        // The first refresh asks; the answer comes off the GUI thread.
        refreshOf(known);
        // The answer has arrived by now, but the visual has not been refreshed since: it still
        // counts as unknown, with state -1 and picture 0.
        QVERIFY(!known->bunkerKnown());
        QCOMPARE(known->shownState(), -1);
        QCOMPARE(shownColour(known), bunkerColours.at(0));
        refreshOf(known);
        QVERIFY(known->bunkerKnown());
        QCOMPARE(known->shownState(), 2);
        QCOMPARE(shownColour(known), bunkerColours.at(2));
        // A bunker the database did not hold is added with 0.
        refreshOf(fresh);
        refreshOf(fresh);
        QCOMPARE(fresh->shownState(), 0);
        QCOMPARE(s.db.stored(QStringLiteral("Новый \"бункер\" 'Ю'")), 0);
        const QString trace = out.text();
        // Both visuals are in the controller's list when it is filled, although just one of them
        // has been refreshed at that point.
        QVERIFY2(trace.contains(QStringLiteral("fill_process_list bunkers=2")), qPrintable(trace));
        QVERIFY(trace.contains(QStringLiteral("fill_process_list Бункер 3")));
        QVERIFY(trace.contains(QStringLiteral("add_toList Новый \"бункер\" 'Ю'")));
        QVERIFY(trace.contains(QStringLiteral("get_state Бункер 3 found=1")));
    }

    void namesDifferingInCaseShareOneRecord()
    {
        OPEN_STATION(s);
        QVERIFY(s.db.add(QStringLiteral("Бункер 2"), 1));
        VisBunker *a = s.bunker(QStringLiteral("Бункер 2"));
        VisBunker *b = s.bunker(QStringLiteral("БУНКЕР 2"));
        s.runAs(0);
        // Two rounds over both visuals: the first asks, the second shows.
        for (int i = 0; i < 2; ++i) {
            refreshOf(a);
            refreshOf(b);
        }
        // The two spellings lead to one entry, whose state both visuals show; get_state() finds it
        // by a third spelling as well and gives -1 for a name that is not listed.
        QCOMPARE(s.bunkers->bunkers().size(), 1);
        QCOMPARE(a->shownState(), 1);
        QCOMPARE(b->shownState(), 1);
        QCOMPARE(s.bunkers->get_state(QStringLiteral("бункер 2"), 0), 1);
        QCOMPARE(s.bunkers->get_state(QStringLiteral("Бункер 9"), 0), -1);

        // The database keeps the name as first written: a change through the other
        // spelling finds no row, and the operator is told so.
        s.user()->setClassic(QStringLiteral("Иванов"), 5, {});
        ModalScript modals;
        // Two windows are expected: the state dialog, and after the database has answered, the
        // message that no row was changed.
        modals.answer(chooseState(3, QDialog::Accepted)).answer(1);
        QTest::mouseDClick(b->machWidget(), Qt::LeftButton);
        settle(s.bunkers);
        QCOMPARE(modals.seen().size(), 2);
        QCOMPARE(modals.seen().last().text, BunkerStateController::noRowText(QStringLiteral("БУНКЕР 2")));
        QCOMPARE(s.db.stored(QStringLiteral("Бункер 2")), 1);
        // The refused change must leave no trace: the row, the cached state and the journal all
        // stay as they were.
        QCOMPARE(s.bunkers->get_state(QStringLiteral("Бункер 2"), 0), 1);
        QVERIFY(s.messages.savedTexts.isEmpty());
    }

    void aBunkerTheDatabaseCannotProvideStaysOutAndIsAskedForAgain()
    {
        OPEN_STATION(s);
        // Longer than the column: it can be neither found nor created.
        const QString tooLong(80, QLatin1Char('x'));
        VisBunker *b = s.bunker(tooLong);
        s.runAs(0);
        // Three rounds, one more than a bunker with a good answer needs, so that a visual still
        // unknown afterwards is not just waiting for its next refresh.
        for (int i = 0; i < 3; ++i)
            refreshOf(b);
        QVERIFY(!b->bunkerKnown());
        // Listed with an unknown state, which stops the start.
        QCOMPARE(s.bunkers->bunkers().size(), 1);
        QCOMPARE(s.bunkers->bunkers().at(0).state, int(BunkerStateController::UnknownState));
        QVERIFY(!listed(s.bunkers, tooLong));
        QCOMPARE(shownColour(b), bunkerColours.at(0));
        ModalScript modals;
        modals.answer(1);
        // One bunker with an unknown state is enough to stop the start, and the window's title
        // names it.
        QVERIFY(!s.bunkers->confirmAction({}));
        QCOMPARE(modals.seen().last().title, QStringLiteral("Источник ") + tooLong);
    }

    void aBunkerWhoseLookUpFailedGuardsTheStartAndIsAskedAgain()
    {
        OPEN_STATION(s);
        QVERIFY(s.db.add(QStringLiteral("Бункер 3"), 1));
        QVERIFY(s.db.add(QStringLiteral("Бункер 4"), 1));
        VisBunker *normal = s.bunker(QStringLiteral("Бункер 3"));
        VisBunker *locked = s.bunker(QStringLiteral("Бункер 4"));
        s.runAs(5);
        // Another station puts "Бункер 4" into "Зачистка" and has not committed yet: the
        // look-up meets its row lock.
        IBPP::Transaction other(s.db.db);
        // The transaction is left open after the update, so the row stays locked until the commit
        // further down.
        try {
            other.start();
            IBPP::Statement statement(s.db.db, other);
            statement.execute(QStringLiteral("UPDATE BUNKS SET ID_STATE = 2 WHERE NAME = 'Бункер 4'"));
        }
        FB_CATCH_DRIVER
        for (int cycle = 0; cycle < 2; ++cycle) {
            // The bunker that can be read is refreshed alongside, which shows that the failed
            // look-up of one does not spoil the other.
            refreshOf(normal);
            refreshOf(locked);
        }
        QVERIFY(normal->bunkerKnown());
        QVERIFY(!locked->bunkerKnown());
        QCOMPARE(s.bunkers->get_state(QStringLiteral("Бункер 4"), 0), int(BunkerStateController::UnknownState));
        settle(s.bunkers);
        ModalScript modals;
        // Unknown: the start is refused, and the bunker asked again.
        modals.answer(1);
        // The refusal takes what is known at this moment and asks the database again in the
        // background, so the answer helps the next try and not this one.
        QVERIFY(!s.bunkers->confirmAction({}));
        QCOMPARE(modals.seen().last().title, QStringLiteral("Источник Бункер 4"));
        other.commit();
        // Waits for the look-up that the refused start has asked for; it reads the state the other
        // station has just committed.
        settle(s.bunkers);
        // The entries stand in the order in which the bunkers were added, so index 1 is "Бункер
        // 4".
        QCOMPARE(s.bunkers->bunkers().at(1).state, 2);
        // Known now, and in "Зачистка": still refused, by the state the database holds.
        modals.answer(1);
        QVERIFY(!s.bunkers->confirmAction({}));
        QCOMPARE(modals.seen().last().title, QStringLiteral("Источник Бункер 4"));
        QCOMPARE(modals.seen().size(), 2);
        settle(s.bunkers);
        // The controller already knows the state, but the visual takes it over at its own refresh.
        refreshOf(locked);
        QVERIFY(locked->bunkerKnown());
        QCOMPARE(locked->shownState(), 2);
    }

    void aSlowDatabaseNeverHoldsTheScreen()
    {
        OPEN_STATION(s);
        // The bunkers behind a view whose every select counts millions of rows first: a
        // server that takes its time over each look-up.
        try {
            // The table is replaced by one under another name, so that a view can take the name
            // BUNKS and the provider's queries run on it unchanged.
            FbRows::run(s.db.db, {QStringLiteral("DROP TABLE BUNKS"),
                          QStringLiteral("CREATE TABLE BUNKS_ROWS (ID_BUNK INTEGER NOT NULL PRIMARY KEY, "
                                         "NAME VARCHAR(64) CHARACTER SET WIN1251, ID_STATE INTEGER)")});
            // The counted rows are the square of the size of RDB$FIELDS times 180: with 200 fields
            // that is 200 * 200 * 180 = 7,200,000. The count is above 0, so the view still shows
            // every row; the condition costs time and filters nothing.
            FbRows::run(s.db.db, {QStringLiteral("CREATE VIEW BUNKS (ID_BUNK, NAME, ID_STATE) AS SELECT ID_BUNK, NAME, "
                                         "ID_STATE FROM BUNKS_ROWS WHERE (SELECT COUNT(*) FROM RDB$FIELDS A, "
                                         "RDB$FIELDS B, (SELECT FIRST 180 1 AS X FROM RDB$FIELDS) C) > 0"),
                          QStringLiteral("INSERT INTO BUNKS_ROWS VALUES (1, 'Бункер 3', 2)")});
        }
        FB_CATCH_DRIVER
        // What a look-up would hold the screen for, were it made there.
        qint64 lookUpMs = 0;
        // The bound is derived from a look-up timed here, on this machine, and not from a fixed
        // number, so the test fits fast and slow machines alike.
        try {
            lookUpMs = StallMeter::timeOf(
                [&] { FbRows::one(s.db.db, QStringLiteral("SELECT ID_STATE FROM BUNKS WHERE NAME = 'Бункер 3'")); });
        }
        FB_CATCH_DRIVER
        const qint64 bound = StallMeter::boundBelow(lookUpMs);
        VisBunker *b = s.bunker(QStringLiteral("Бункер 3"));
        s.runAs(5);
        // Started after the station is up, so that the start itself does not count as a stall.
        StallMeter meter;
        refreshOf(b);
        refreshOf(b);
        QVERIFY2(meter.longestMs() < bound, qPrintable(QStringLiteral("%1 of %2 ms").arg(meter.longestMs()).arg(bound)));
        QCOMPARE(b->shownState(), 2);
        // The start check takes the states read and asks again, off the GUI thread too.
        ModalScript modals;
        modals.answer(1);
        // Forgets the stalls of the refreshes, so the second check speaks for the start alone.
        meter.reset();
        // Refused because the state read is 2, not because the database is slow.
        QVERIFY(!s.bunkers->confirmAction({}));
        settle(s.bunkers);
        QVERIFY2(meter.longestMs() < bound, qPrintable(QStringLiteral("%1 of %2 ms").arg(meter.longestMs()).arg(bound)));
        QCOMPARE(modals.seen().last().title, QStringLiteral("Источник Бункер 3"));
    }

    void aSilentServerNeverHoldsTheScreenAndTheStartIsRefused()
    {
        SilentServer server;
        QVERIFY(server.isListening());
        // The station is made without OPEN_STATION, since opening the fixture's own database would
        // end the silence the test is about. The provider is pointed at the silent server before
        // open().
        BunkerStation s;
        // Firebird takes a port after the host, separated by a slash.
        s.db.provider->setHost(QStringLiteral("127.0.0.1/%1").arg(server.port()));
        s.db.provider->setDbPath(QStringLiteral("silent.fdb"));
        VisBunker *b = s.bunker(QStringLiteral("Бункер 3"));
        s.runAs(5);
        StallMeter meter;
        s.db.provider->open();
        // Each turn gives the event loop 5 ms of real time and then moves the test clock by one
        // second: six seconds pass for the station in some 30 ms.
        for (int second = 0; second < 6; ++second) {
            QTest::qWait(5);
            WemClock::advance(1000);
            b->refreshState();
        }
        QTest::qWait(20);
        QVERIFY2(meter.longestMs() < StallMeter::silentPeerBoundMs, qPrintable(QString::number(meter.longestMs())));
        QVERIFY(!b->bunkerKnown());
        QCOMPARE(shownColour(b), bunkerColours.at(0));
        // The station's state line names the database that does not answer, and the start
        // it guards is refused.
        QCOMPARE(s.db.provider->faultText(), DbFaults::connectionFailed());
        ModalScript modals;
        modals.answer(1);
        // The user is logged in, so the refusal comes from the bunker whose state nobody could
        // read.
        QVERIFY(!s.bunkers->confirmAction({}));
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().at(0).text, QStringLiteral("Невозможно выполнить запуск \n"));
        s.db.provider->close();
    }

    // The server falls silent while attached, with the bunker known in "Норм": the look-ups
    // of every second hold nothing up, the bunker becomes unknown once they go unanswered,
    // and the start it guards, which passed before, is refused.
    void aServerFallingSilentWhileAttachedRefusesTheStartWithoutHoldingTheScreen()
    {
        // The proxy sits on the network connection to the server, and an embedded database has
        // none.
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        OPEN_STATION(s);
        QVERIFY(s.db.add(QStringLiteral("Бункер 3"), 1));
        // Held by a pointer so that it can be closed within the test, before the station goes.
        auto proxy = std::make_unique<StallingProxy>(s.db.serverPort());
        QVERIFY(proxy->isListening());
        // The provider has to be attached through the proxy before the first look-up, or stalling
        // the proxy would not touch its connection.
        QVERIFY2(s.db.attachThrough(proxy->firebirdHost()), qPrintable(s.db.provider->faultText()));
        VisBunker *b = s.bunker(QStringLiteral("Бункер 3"));
        s.runAs(5);
        refreshOf(b);
        refreshOf(b);
        QCOMPARE(b->shownState(), 1);
        ModalScript modals;
        // The counterpart of the refusal below: with a user logged in and the state 1 read, the
        // start passes and no window appears.
        QVERIFY(s.bunkers->confirmAction({}));
        settle(s.bunkers);
        QVERIFY(modals.seen().isEmpty());
        QVERIFY(!s.db.provider->isFault());

        // Watches from just before the silence, so whatever the good look-ups may have logged is
        // not counted.
        ClassLogSpy log;
        proxy->stall();
        StallMeter meter;
        // Eight seconds by the test clock, with one refresh in each, while the server gives no
        // answer at all.
        for (int second = 0; second < 8; ++second) {
            QTest::qWait(5);
            WemClock::advance(1000);
            b->refreshState();
        }
        QTest::qWait(20);
        QVERIFY2(meter.longestMs() < StallMeter::silentPeerBoundMs, qPrintable(QString::number(meter.longestMs())));
        meter.stop();
        // The state 1 read earlier does not stay valid: once the look-ups go unanswered the bunker
        // is unknown and picture 0 returns.
        QVERIFY(!b->bunkerKnown());
        QCOMPARE(shownColour(b), bunkerColours.at(0));
        // The station's state line names the database, as for a server silent from the start.
        QVERIFY(s.db.provider->isFault());
        QCOMPARE(s.db.provider->faultText(), DbFaults::connectionFailed());
        QCOMPARE(s.db.provider->stateText(), QStringLiteral("none_info"));
        modals.answer(1);
        QVERIFY(!s.bunkers->confirmAction({}));
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().at(0).title, QStringLiteral("Источник Бункер 3"));
        QCOMPARE(modals.seen().at(0).text, QStringLiteral("Невозможно выполнить запуск \n"));
        // The log has it once, not once a refresh; and once more as the server answers again.
        const QString lookUps = QStringLiteral("<< bool DpIBPBunkDB::select_bunk_with_state(QString&, int&, int&) >>");
        QCOMPARE(log.count(lookUps), 1);
        proxy->resume();
        // Asking again goes by the clock, so the clock is moved along with each refresh until an
        // answer arrives.
        wemtest::refreshUntil([&] { return b->bunkerKnown(); },
                              [&] {
                                  WemClock::advance(1000);
                                  b->refreshState();
                              });
        QVERIFY(b->bunkerKnown());
        QVERIFY(!s.db.provider->isFault());
        QCOMPARE(log.count(lookUps, DbFaults::answersAgain(QStringLiteral("База данных BunksDB"))), 1);
        // One line for the silence and one for the return of the server: eight refreshes without
        // an answer have added nothing more.
        QCOMPARE(log.count(lookUps), 2);
        // Its connections closed, the server's workers let go.
        proxy.reset();
    }

    void aDoubleClickStoresTheChosenStateAndJournalsIt()
    {
        OPEN_STATION(s);
        QVERIFY(s.db.add(QStringLiteral("Бункер 1"), 1));
        VisBunker *b = s.bunker(QStringLiteral("Бункер 1"));
        // Set before the first refresh, because the controller's entry takes the type over from
        // the visual and is checked for it below.
        b->setBunkType(VisBunker::DSt);
        s.runAs(5);
        refreshOf(b);
        refreshOf(b);
        ModalScript modals;
        QString name;
        // Starts at -2, an index the box cannot report, so a dialog that did not appear would be
        // noticed.
        int shownIndex = -2;
        modals.answer(chooseState(3, QDialog::Accepted, &name, &shownIndex));
        QTest::mouseDClick(b->machWidget(), Qt::LeftButton);
        // The change is stored off the GUI thread; the cache and journal follow its answer.
        settle(s.bunkers);
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(name, QStringLiteral("Бункер 1"));
        // The dialog opens on the state the visual shows, here 1.
        QCOMPARE(shownIndex, 1);
        QCOMPARE(s.db.stored(QStringLiteral("Бункер 1")), 3);
        // The cache changes after the database has confirmed the change, which is why the
        // controller is settled first.
        QCOMPARE(s.bunkers->bunkers().at(0).state, 3);
        QCOMPARE(s.bunkers->bunkers().at(0).type, int(VisBunker::DSt));
        // The picture follows at the next refresh.
        QCOMPARE(shownColour(b), bunkerColours.at(1));
        refreshOf(b);
        QCOMPARE(shownColour(b), bunkerColours.at(3));
        QCOMPARE(s.messages.savedTexts.size(), 1);
        // A reference into the store's list: it has to be read before the next change is
        // journalled, as adding to the list may move its items.
        const FakeMessageStore::SavedText &record = s.messages.savedTexts.first();
        QCOMPARE(record.messageText, QStringLiteral("Изменение режима работы"));
        QCOMPARE(record.objectName, QStringLiteral("Бункер 1"));
        // The journal gets the caption of the state, not its number: 3 is written as "Ремонт".
        QCOMPARE(record.data, QStringLiteral("Ремонт"));
        QCOMPARE(record.userId, 5);

        // Accepting without a change still stores (and journals) the state.
        modals.answer(chooseState(-2, QDialog::Accepted));
        // Opens the same dialog as the double click does, without the mouse.
        b->update_bunker();
        settle(s.bunkers);
        QCOMPARE(s.db.stored(QStringLiteral("Бункер 1")), 3);
        QCOMPARE(s.messages.savedTexts.size(), 2);

        // Cancelling sends nothing.
        modals.answer(chooseState(0, QDialog::Rejected));
        // The dialog did have another state chosen, so it is the result of the dialog that
        // decides, not the entry.
        b->update_bunker();
        settle(s.bunkers);
        QCOMPARE(s.db.stored(QStringLiteral("Бункер 1")), 3);
        QCOMPARE(s.messages.savedTexts.size(), 2);
    }

    void noStateChosenStoresNothing()
    {
        OPEN_STATION(s);
        QVERIFY(s.db.add(QStringLiteral("Бункер 1"), 2));
        VisBunker *b = s.bunker(QStringLiteral("Бункер 1"));
        s.runAs(5);
        // Only looked up yet: the shown state is -1, the dialog opens with none chosen.
        refreshOf(b);
        ModalScript modals;
        int shownIndex = -2;
        bool okEnabled = true;
        // The script ends the dialog as accepted even though its Ok button is disabled, so the
        // index of -1 comes back to the visual and must be turned away there.
        modals.answer(chooseState(-2, QDialog::Accepted, nullptr, &shownIndex, &okEnabled));
        b->update_bunker();
        QCOMPARE(shownIndex, -1);
        QVERIFY(!okEnabled);
        QCOMPARE(s.db.stored(QStringLiteral("Бункер 1")), 2);
        QVERIFY(s.messages.savedTexts.isEmpty());
        // The controller itself stores no state outside the four.
        QVERIFY(!s.bunkers->setBunkerState(QStringLiteral("Бункер 1"), -1, 0));
        QVERIFY(!s.bunkers->setBunkerState(QStringLiteral("Бункер 1"), 4, 0));
        QCOMPARE(s.db.stored(QStringLiteral("Бункер 1")), 2);
    }

    void theDialogNeedsALoggedInUserAndAnOpenDatabase()
    {
        OPEN_STATION(s);
        QVERIFY(s.db.add(QStringLiteral("Бункер 1"), 1));
        VisBunker *b = s.bunker(QStringLiteral("Бункер 1"));
        s.runAs(0);
        refreshOf(b);
        refreshOf(b);
        // No answer is prepared in this test: each of the three cases has to end before a window
        // is opened.
        ModalScript modals;
        b->update_bunker();
        QVERIFY(modals.seen().isEmpty());

        s.user()->setClassic(QStringLiteral("Иванов"), 5, {});
        // A user is logged in by now, so it is the closed database alone that keeps the dialog
        // away.
        s.db.provider->close();
        b->update_bunker();
        QVERIFY(modals.seen().isEmpty());
        // Without a controller nothing either.
        VisBunker lone;
        lone.update_bunker();
        QVERIFY(modals.seen().isEmpty());
    }

    void aClosedDatabaseShowsPictureZeroAndLooksTheBunkerUpAgain()
    {
        OPEN_STATION(s);
        QVERIFY(s.db.add(QStringLiteral("Бункер 3"), 2));
        VisBunker *b = s.bunker(QStringLiteral("Бункер 3"));
        s.runAs(5);
        refreshOf(b);
        refreshOf(b);
        QCOMPARE(shownColour(b), bunkerColours.at(2));
        s.db.provider->close();
        // With the database closed the controller drops its list and the visual shows state 0, not
        // the -1 it has while a look-up is on its way.
        refreshOf(b);
        QVERIFY(!b->bunkerKnown());
        QCOMPARE(b->shownState(), 0);
        QCOMPARE(shownColour(b), bunkerColours.at(0));
        QVERIFY(!s.bunkers->isFilled());
        QVERIFY(s.bunkers->bunkers().isEmpty());
        // False here means that the request was not even sent.
        QVERIFY(!s.bunkers->setBunkerState(QStringLiteral("Бункер 3"), 1, 0));
        // The start cannot be confirmed while the states cannot be read.
        ModalScript modals;
        modals.answer(1);
        QVERIFY(!s.bunkers->confirmAction({}));
        QCOMPARE(modals.seen().size(), 1);
        // With the list empty there is no bunker to name, so dashes stand in the title.
        QCOMPARE(modals.seen().at(0).title, QStringLiteral("Источник ---------"));

        // Open again: looked up, then shown once the look-up has answered.
        QVERIFY(s.db.open());
        // The list starts out empty again, so it takes the same two refreshes as at the first
        // start: one to ask and one to show.
        refreshOf(b);
        QVERIFY(!b->bunkerKnown());
        refreshOf(b);
        QVERIFY(b->bunkerKnown());
        QCOMPARE(b->shownState(), 2);
    }

    void aStateTheDatabaseDidNotStoreLeavesTheCache()
    {
        OPEN_STATION(s);
        QVERIFY(s.db.add(QStringLiteral("Бункер 1"), 1));
        VisBunker *b = s.bunker(QStringLiteral("Бункер 1"));
        s.runAs(5);
        refreshOf(b);
        refreshOf(b);
        // The row vanishes behind the controller's back, while its cache still holds the bunker
        // with state 1.
        QVERIFY(bunkerSql(s.db.db, QStringLiteral("DELETE FROM BUNKS")));
        ModalScript modals;
        modals.answer(1);
        // Asked of the database; its answer tells the operator.
        QVERIFY(s.bunkers->setBunkerState(QStringLiteral("Бункер 1"), 2, 0));
        settle(s.bunkers);
        QCOMPARE(s.bunkers->bunkers().at(0).state, 1);
        QVERIFY(s.messages.savedTexts.isEmpty());
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().at(0).text, BunkerStateController::noRowText(QStringLiteral("Бункер 1")));
    }

    // --- the start check ---

    void theStartCheck_data()
    {
        // A row with an empty title expects no window at all, whether the start passes or not.
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("button"); // 0 none, 1 not checked, 2 checked
        QTest::addColumn<int>("user");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QString>("title");
        // Without a button for it the bunker counts as used, and of the states tried just 1 lets
        // the start pass.
        QTest::newRow("no button, Норм") << 1 << 0 << 5 << true << "";
        QTest::newRow("no button, Зачистка") << 2 << 0 << 5 << false << "Источник Бункер 3";
        QTest::newRow("no button, Нет") << 0 << 0 << 5 << false << "Источник Бункер 3";
        // The button that names the bunker is not checked, so the bunker is not used by this start
        // and even "Ремонт" does not stop it. Checked, in the next row, it does.
        QTest::newRow("button not checked, Ремонт") << 3 << 1 << 5 << true << "";
        QTest::newRow("button checked, Ремонт") << 3 << 2 << 5 << false << "Источник Бункер 3";
        QTest::newRow("button checked, Норм") << 1 << 2 << 5 << true << "";
        // Nobody logged in: the start is refused without a window, although the bunker is in
        // order.
        QTest::newRow("Норм but nobody logged in") << 1 << 0 << 0 << false << "";
    }
    void theStartCheck()
    {
        QFETCH(int, state);
        QFETCH(int, button);
        QFETCH(int, user);
        QFETCH(bool, passes);
        QFETCH(QString, title);
        OPEN_STATION(s);
        QVERIFY(s.db.add(QStringLiteral("Бункер 3"), 1));
        s.bunker(QStringLiteral("Бункер 3"));
        // The name of the button holds the bunker in capitals while the bunker is written "Бункер
        // 3", so the match has to ignore case.
        VisButton *start = button ? s.usageButton(QStringLiteral("StartБУНКЕР 3")) : nullptr;
        s.runAs(user);
        // First the bunker is looked up with state 1, so that the new state below reaches a
        // controller that already has an entry.
        QVERIFY(listed(s.bunkers, QStringLiteral("Бункер 3")));
        if (start)
            start->button()->setChecked(button == 2);
        // The check takes the states of the last round of look-ups, which reads the database.
        QVERIFY(bunkerSql(s.db.db, QStringLiteral("UPDATE BUNKS SET ID_STATE = %1").arg(state)));
        // Looks the bunker up once more and waits for the answer; without it the check would still
        // take the 1 read before the update.
        QVERIFY(listed(s.bunkers, QStringLiteral("Бункер 3")));
        ModalScript modals;
        if (!title.isEmpty())
            modals.answer(1).answer(1);
        QCOMPARE(s.bunkers->confirmAction({}), passes);
        QCOMPARE(s.bunkers->doAction(nullptr, {}), passes);
        if (title.isEmpty()) {
            QVERIFY(modals.seen().isEmpty());
        } else {
            QCOMPARE(modals.seen().size(), 2);
            QCOMPARE(modals.seen().at(0).title, title);
            QCOMPARE(modals.seen().at(0).text, QStringLiteral("Невозможно выполнить запуск \n"));
        }
    }

    void withNoBunkersTheStartNeedsOnlyAUser()
    {
        OPEN_STATION(s);
        s.runAs(0);
        // With no bunker to check, what remains is the login: refused without a user, passed as
        // soon as one is there.
        QVERIFY(!s.bunkers->confirmAction({}));
        s.user()->setClassic(QStringLiteral("Иванов"), 5, {});
        QVERIFY(s.bunkers->confirmAction({}));
        QVERIFY(s.bunkers->actionDone({}));
    }

    void aPressOfTheGuardedButtonIsRefused()
    {
        OPEN_STATION(s);
        QVERIFY(s.db.add(QStringLiteral("Бункер 3"), 2));
        s.bunker(QStringLiteral("Бункер 3"));
        // The button stands both in the bunker's name check and behind the controller, so pressing
        // it runs the check it takes part in itself.
        VisButton *start = s.usageButton(QStringLiteral("StartБункер 3"));
        start->setTextUnselected(QStringLiteral("Пуск"));
        s.runAs(5);
        ModalScript modals;
        modals.answer(1);
        // The test waits for no look-up before the press. Whether the state is still unknown or
        // already read as 2, the start has to be refused with one window that names the bunker.
        QTest::mouseClick(start->button(), Qt::LeftButton);
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().at(0).title, QStringLiteral("Источник Бункер 3"));
    }

    void theStopOfWorkTraces()
    {
        OPEN_STATION(s);
        s.bunker(QStringLiteral("Бункер 1"));
        s.runAs(0);
        // The database has no row of this name yet; the look-up creates it with state 0, and that
        // counts as known.
        QVERIFY(listed(s.bunkers, QStringLiteral("Бункер 1")));
        // Captures after the look-up, so the trace found below comes from the stop; "filled=1" in
        // it says that the list had been filled by then.
        StdoutCapture out;
        s.root->workStop();
        QVERIFY(out.text().contains(QStringLiteral("BunkerStateController::workStop filled=1")));
        // The list stays after the stop.
        QCOMPARE(s.bunkers->bunkers().size(), 1);
    }
};

WEM_TEST_MAIN(TestVisBunker)
#include "tst_visbunker.moc"
