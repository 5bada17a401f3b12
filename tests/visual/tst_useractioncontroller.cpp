/*
 * Checks how a user action turns into a journal record, using a small controller that asks a
 * question and then writes. A semicolon-separated text becomes a map from position to text,
 * doAction passes that map to confirmAction, and only a yes lets actionDone write. The record
 * lands in a fake message store, where the tests read back texts, colours, user and place. What
 * gets recorded depends on the order of calls: the store is set before the start, and the login
 * comes after it. Other tests cover where controllers and their group may stand in the component
 * tree.
 */
#include "tests/support/wemtest.h"

#include "app/visualproject.h"
#include "core/classregistry.h"
#include "core/processcontroller.h"
#include "core/vismessagedialog.h"
#include "tests/app/stationstore.h"
#include "tests/support/fakemessagestore.h"
#include "tests/support/modalscript.h"
#include "visual/useractioncontroller.h"
#include "visual/visgroupctrl.h"
#include "visual/vistabpage.h"

#include <QPointer>

namespace {

// A controller as the concrete ones work: a question at position 3 of the map, then
// the journal record made of positions 0 to 2 in its own colours.
class AskingController : public UserActionController
{
    Q_OBJECT
public:
    explicit AskingController(QObject *parent = nullptr)
        : UserActionController(parent)
    {
    }

    // Set before the question is asked, so it also holds the visual of a refused action. The
    // pointer is only kept for comparison and may be null.
    QObject *lastVisual = nullptr;

    bool canBeChildOf(Component *parent, int) override { return qobject_cast<VisGroupCtrl *>(parent) != nullptr; }
    bool doAction(QObject *visual, UserActionParams params) override
    {
        lastVisual = visual;
        // The short circuit matters: a refused question must leave no record, so actionDone may
        // not run first.
        return confirmAction(params) && actionDone(params);
    }
    bool confirmAction(UserActionParams params) override
    {
        // It is the presence of the key that decides, not its text. An action without a question
        // counts as confirmed.
        if (!params.contains(3))
            return true;
        // Button 2 is the yes; any other result refuses, such as the 3 scripted in the refusal
        // test.
        return VisMessageDialog::query(params.value(3), QString(), nullptr) == 2;
    }
    bool actionDone(UserActionParams params) override
    {
        // Positions missing from the map give empty strings, so a map with only key 0 still makes
        // a record. The result is true whether or not anything was stored, so tests must look at
        // the store itself.
        writeJournal(params.value(0), QColor(255, 255, 255), QColor(0, 64, 64), params.value(1), params.value(2));
        return true;
    }
};

// A station with a controller group "Ctrl" under its screens and one controller "Ask";
// the project's message store is the station's database.
struct ControlledStation : Station
{
    VisGroupCtrl *group = new VisGroupCtrl;
    AskingController *controller = new AskingController;

    ControlledStation()
    {
        root->setMessageStore(&messages);
        group->setObjectName("Ctrl");
        controller->setObjectName("Ask");
        if (!screens->addChild(group) || !group->addChild(controller))
            qFatal("the controller group does not fit");
        // The 5 is the user id expected back in the journal record.
        messages.users.addScriptedUser("Иванов", 5, "секрет", {3});
    }
    // Running, with Иванов logged in at the work place 7.
    void runLoggedIn()
    {
        start();
        ModalScript modals;
        // The answer is queued before loginNow because the login dialog is modal and would
        // otherwise wait for input.
        modals.answer(typeLogin("Иванов", "секрет"));
        loginNow();
        // Drops whatever the start and the login saved, so a test can count its own records from
        // zero.
        messages.savedTexts.clear();
    }
};

} // namespace

class TestUserActionController : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerComponentClasses(); }
    void cleanup() { deletePostedObjects(); }

    void ctrlInfoBecomesTheParameterMap_data()
    {
        QTest::addColumn<QString>("ctrlInfo");
        QTest::addColumn<QStringList>("expected"); // "key=text" in key order
        // Text without a separator goes to key 1, not 0, and this holds for the empty text too.
        QTest::newRow("empty") << "" << QStringList{"1="};
        QTest::newRow("one word") << "Нория" << QStringList{"1=Нория"};
        QTest::newRow("two fields") << "Пуск;Нория" << QStringList{"0=Пуск", "1=Нория"};
        // An empty field gets no key, and the fields after it keep their positions: "Вкл" stays at
        // 2.
        QTest::newRow("empty middle") << "Пуск;;Вкл" << QStringList{"0=Пуск", "2=Вкл"};
        QTest::newRow("four fields") << "a;b;c;Выполнить?" << QStringList{"0=a", "1=b", "2=c", "3=Выполнить?"};
        // Positions end at 3, so the fifth field is dropped.
        QTest::newRow("five fields") << "a;b;c;d;e" << QStringList{"0=a", "1=b", "2=c", "3=d"};
        // Four empty fields give an empty map, unlike the empty text above, which gives key 1.
        QTest::newRow("only separators") << ";;;" << QStringList{};
        QTest::newRow("blanks kept") << " a ; b" << QStringList{"0= a ", "1= b"};
    }
    void ctrlInfoBecomesTheParameterMap()
    {
        QFETCH(QString, ctrlInfo);
        QFETCH(QStringList, expected);
        const UserActionParams params = UserActionController::paramsFromCtrlInfo(ctrlInfo);
        QStringList got;
        for (auto it = params.constBegin(); it != params.constEnd(); ++it)
            got << QString::number(it.key()) + "=" + it.value();
        QCOMPARE(got, expected);
    }

    void theGroupHoldsOnlyControllersAndLivesOnlyUnderTheProject()
    {
        VisualProject project;
        VisTabPage page;
        std::unique_ptr<Component> group(createComponent("VisGroupCtrl"));
        QVERIFY(group);
        QVERIFY(!group->canBeChildOf(&page, 1));
        QVERIFY(group->canBeChildOf(&project, 1));

        auto *controller = new AskingController;
        auto *other = new VisTabPage;
        QVERIFY(group->canAddChild(controller));
        QVERIFY(!group->canAddChild(other));
        QVERIFY(!group->canAddChild(&page));
        // A controller does not go onto a page or straight under the project.
        QVERIFY(!page.addChild(controller));
        // Both refusals must leave the controller unowned, since the group takes it next.
        QVERIFY(!project.addChild(controller));
        QCOMPARE(group->addChild(controller), controller);
        QVERIFY(!group->addChild(other));
        // The group refused this page, so it still belongs to the test.
        delete other;

        // The group takes its controllers with it.
        QPointer<AskingController> watched(controller);
        group.reset();
        QVERIFY(watched.isNull());
    }

    void theBaseItselfIsPlacedNowhere()
    {
        // Overrides the action methods only, so the placement answers checked below are the
        // inherited ones.
        struct Bare : UserActionController
        {
            bool doAction(QObject *, UserActionParams) override { return true; }
            bool confirmAction(UserActionParams) override { return true; }
            bool actionDone(UserActionParams) override { return true; }
        } bare;
        VisGroupCtrl group;
        VisualProject project;
        QVERIFY(!bare.canBeChildOf(&group, 0));
        QVERIFY(!bare.canBeChildOf(&project, 0));
        AskingController other;
        QVERIFY(!bare.canAddChild(&other));
    }

    void aConfirmedActionIsJournalledWithTheUserAndThePlace()
    {
        ControlledStation station;
        station.runLoggedIn();
        QObject button;
        ModalScript modals;
        modals.answer(2);
        QVERIFY(station.controller->doAction(&button, UserActionController::paramsFromCtrlInfo(
                                                           "Включение маршрута;Маршрут 3;Старт;Запустить маршрут?")));
        QCOMPARE(station.controller->lastVisual, &button);
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY(modals.seen().first().text.contains("Запустить маршрут?"));
        QCOMPARE(station.messages.savedTexts.size(), 1);
        const FakeMessageStore::SavedText &record = station.messages.savedTexts.first();
        QCOMPARE(record.messageText, QString("Включение маршрута"));
        QCOMPARE(record.textColor, 0xFFFFFF);
        // Colours are stored with blue in the high byte and red in the low one: QColor(0, 64, 64)
        // gives 0x404000, where RGB order would give 0x004040. White cannot show the difference.
        QCOMPARE(record.backColor, 0x404000);
        QCOMPARE(record.objectName, QString("Маршрут 3"));
        QCOMPARE(record.data, QString("Старт"));
        QCOMPARE(record.userId, 5);
        QCOMPARE(record.placeId, 7);
    }

    void aRefusedQuestionRecordsNothing()
    {
        ControlledStation station;
        station.runLoggedIn();
        ModalScript modals;
        modals.answer(3);
        QVERIFY(!station.controller->doAction(nullptr, {{3, "Запустить?"}}));
        QVERIFY(station.messages.savedTexts.isEmpty());
    }

    void nobodyLoggedInGivesUserZero()
    {
        ControlledStation station;
        station.start();
        QVERIFY(station.controller->actionDone({{0, "Режим"}}));
        QCOMPARE(station.messages.savedTexts.size(), 1);
        // Zero means a project with nobody logged in; without a project above, the user is -1.
        QCOMPARE(station.messages.savedTexts.first().userId, 0);
        // The place is looked up at the login.
        QCOMPARE(station.messages.savedTexts.first().placeId, -1);
    }

    void withoutAStoreOrBeforeTheStartNothingIsRecorded()
    {
        // Not started: there is no controller to take the store from.
        ControlledStation notStarted;
        QVERIFY(notStarted.controller->actionDone({{0, "Режим"}}));
        QVERIFY(notStarted.messages.savedTexts.isEmpty());

        // A project that names no message database answers as usual.
        ControlledStation noStore;
        // Replaces the store set by the constructor, and does so before the start.
        noStore.root->setMessageStore(WemLink());
        noStore.start();
        QVERIFY(noStore.controller->actionDone({{0, "Режим"}}));
        QVERIFY(noStore.messages.savedTexts.isEmpty());

        // Stopped again: the controller is forgotten.
        ControlledStation stopped;
        stopped.start();
        stopped.root->workStop();
        QVERIFY(stopped.controller->actionDone({{0, "Режим"}}));
        QVERIFY(stopped.messages.savedTexts.isEmpty());
    }

    void withoutAProjectAboveUserAndPlaceAreMinusOne()
    {
        // The controller and the store are declared before the group, so they outlive it.
        ProcessController controller;
        FakeMessageStore store;
        controller.setUp(QString(), QString(), &store);
        VisGroupCtrl group;
        auto *ask = new AskingController;
        QVERIFY(group.addChild(ask));
        group.start(&controller);
        QVERIFY(ask->actionDone({{0, "Режим"}, {1, "Нория 1"}}));
        QCOMPARE(store.savedTexts.size(), 1);
        QCOMPARE(store.savedTexts.first().objectName, QString("Нория 1"));
        QCOMPARE(store.savedTexts.first().userId, -1);
        QCOMPARE(store.savedTexts.first().placeId, -1);
        group.workStop();
    }
};

// The moc include is needed because classes with Q_OBJECT are defined in this source file rather
// than in a header.
WEM_TEST_MAIN(TestUserActionController)
#include "tst_useractioncontroller.moc"
