// The operator action controllers of the screens: route start and stop, route
// parameters, the free journal entry, the administration guard and message signing.

#include "tests/support/wemtest.h"

#include "core/classlogger.h"
#include "core/classregistry.h"
#include "core/passwordhash.h"
#include "core/vismessagedialog.h"
#include "core/wemfunctions.h"
#include "tests/app/stationstore.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenfit.h"
#include "visual/passworddialog.h"
#include "visual/visadminctrl.h"
#include "visual/visbutton.h"
#include "visual/vischangeroutectrl.h"
#include "visual/vischeckbox.h"
#include "visual/visgroupctrl.h"
#include "visual/vispqmctrl.h"
#include "visual/visradiobutton.h"
#include "visual/visstartroutectrl.h"
#include "visual/visstoproutectrl.h"
#include "visual/visuniversalctrl.h"

#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <memory>

namespace {

// The refusal shared by the checks below. It appears alone in the general refusal, and as the
// second line after the operation's name in a controller's own refusal.
const QString actionRefused = QStringLiteral("Недостаточно прав на выполнение операции!");

// A rule list with a single allowing rule. As nothing else is allowed, an operation that passes
// with it shows exactly which operation string the controller asked about.
WemAccessRuleList onlyOperation(const QString &operation)
{
    WemAccessRule rule;
    rule.places = QStringLiteral("*");
    rule.expr = operation;
    rule.allowed = true;
    return {rule};
}

// A station with the controller group "Ctrl" holding one controller of each kind.
struct ControllerStation : Station
{
    // Plain pointers, because the parents take these objects over: the group goes to the screens
    // and the controllers go to the group. They are deleted with the station, so a test must not
    // delete them or keep them longer.
    VisGroupCtrl *group = new VisGroupCtrl;
    VisStartRouteCtrl *startCtrl = new VisStartRouteCtrl;
    VisStopRouteCtrl *stopCtrl = new VisStopRouteCtrl;
    VisChangeRouteCtrl *changeCtrl = new VisChangeRouteCtrl;
    VisUniversalCtrl *universal = new VisUniversalCtrl;
    VisAdminCtrl *admin = new VisAdminCtrl;
    VisPQMCtrl *pqm = new VisPQMCtrl;

    ControllerStation()
    {
        // Set before any start, so whatever the controllers record lands in messages, where the
        // tests read it.
        root->setMessageStore(&messages);
        group->setObjectName("Ctrl");
        // A station without its controllers would make the tests below meaningless, so a refused
        // placement ends the whole program instead of failing one test.
        if (!screens->addChild(group))
            qFatal("the controller group does not fit");
        const QList<UserActionController *> all{startCtrl, stopCtrl, changeCtrl, universal, admin, pqm};
        for (UserActionController *c : all) {
            // className comes from the real class of the object, so each of the six gets a
            // different name although the loop sees them all through the base type.
            c->setObjectName(c->metaObject()->className());
            if (!group->addChild(c))
                qFatal("a controller does not fit in its group");
        }
    }
    // Running, with the given classic user (or nobody for id 0).
    void runAs(int id, const QList<int> &rights)
    {
        // The user is set after the start, and the journal is emptied last, so records made by the
        // start or the login do not count. A test that then acts once can expect exactly one
        // record.
        start();
        if (id)
            user()->setClassic("Иванов", id, rights);
        messages.savedTexts.clear();
    }
    // The list must not be empty here, so tests check that the action succeeded, or the number of
    // records, before they call it. The reference points into the list and ends with the next
    // change to it.
    const FakeMessageStore::SavedText &record() const { return messages.savedTexts.first(); }
};

// Makes an answer for ModalScript that types the password and closes the dialog with the given
// result. A dialog of another class gets -1 and no text. The address of the dialog is stored
// through seen before that check, so the variable behind seen must still exist when the dialog
// opens.
std::function<int(QDialog *)> typeAdminPassword(const QString &password, int result = QDialog::Accepted,
                                                QDialog **seen = nullptr)
{
    return [=](QDialog *d) {
        if (seen)
            *seen = d;
        auto *dialog = qobject_cast<PasswordDialog *>(d);
        if (!dialog)
            return -1;
        dialog->passwordEdit()->setText(password);
        return result;
    };
}

void writeStationAdminHash(const QString &hash)
{
    // An empty hash removes the key instead of storing an empty value, so the station is back on
    // its default password. The sync writes the file at once, so that settings objects opened
    // later read the new state.
    QSettings ini(VisAdminCtrl::settingsFile(), QSettings::IniFormat);
    if (hash.isEmpty())
        ini.remove("Administration/PasswordHash");
    else
        ini.setValue("Administration/PasswordHash", hash);
    ini.sync();
}

} // namespace

class TestActionControllers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerComponentClasses();
        // The settings file outlives the program, so a hash left by an interrupted run would make
        // the tests of the default password fail. The tests start from a file without one.
        writeStationAdminHash(QString());
    }
    void cleanup() { deletePostedObjects(); }

    void placementUnderTheControllerGroupOnly()
    {
        VisualProject project;
        VisGroupCtrl group;
        for (const char *name : {"VisStartRouteCtrl", "VisStopRouteCtrl", "VisChangeRouteCtrl", "VisUniversalCtrl",
                                 "VisAdminCtrl", "VisPQMCtrl"}) {
            // Creating the controllers by name also checks that they are registered, so
            // initTestCase must have run first. The pointer frees each one at the end of its
            // round, before the group and the project go.
            std::unique_ptr<Component> c(createComponent(name));
            QVERIFY2(c, name);
            QVERIFY(c->canBeChildOf(&group, 0));
            QVERIFY(!c->canBeChildOf(&project, 0));
        }
    }

    void theRouteStartIsCheckedAndJournalled_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("textColour");
        QTest::newRow("start") << false << "Включение маршрута" << 0xFFFFFF;
        QTest::newRow("stop") << true << "Выключение маршрута" << 0x0000FF;
    }
    void theRouteStartIsCheckedAndJournalled()
    {
        QFETCH(bool, stop);
        QFETCH(QString, message);
        QFETCH(int, textColour);
        ControllerStation station;
        // Right 3 covers both starting and stopping, so one login serves both rows. The 5 is the
        // user's id, which comes back in the record below.
        station.runAs(5, {3});
        // The two controllers have different classes, so one branch is cast to the common base to
        // give the conditional a single type.
        UserActionController *ctrl = stop ? static_cast<UserActionController *>(station.stopCtrl) : station.startCtrl;
        VisButton button;
        button.setCtrlInfo("Маршрут 3");
        button.setTextUnselected("Пуск");
        QVERIFY(ctrl->doAction(&button, {}));
        QCOMPARE(station.messages.savedTexts.size(), 1);
        QCOMPARE(station.record().messageText, message);
        QCOMPARE(station.record().textColor, textColour);
        QCOMPARE(station.record().backColor, 0x404000);
        QCOMPARE(station.record().objectName, QString("Маршрут 3"));
        QCOMPARE(station.record().data, QString("Пуск"));
        QCOMPARE(station.record().userId, 5);
        // Route controllers do their work in doAction alone. The other two calls return false and
        // leave the journal at one record, so a caller cannot use them to get a second one.
        QVERIFY(!ctrl->confirmAction({{3, "x"}}));
        QVERIFY(!ctrl->actionDone({{0, "x"}}));
        QCOMPARE(station.messages.savedTexts.size(), 1);
    }

    void aRefusedRouteStartShowsBothRefusals_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QString>("ownText");
        QTest::newRow("start") << false << "«Запуск маршрута»\n" + actionRefused;
        QTest::newRow("stop") << true << "«Отсановка маршрута»\n" + actionRefused;
    }
    void aRefusedRouteStartShowsBothRefusals()
    {
        QFETCH(bool, stop);
        QFETCH(QString, ownText);
        ControllerStation station;
        // Right 4 instead of the 3 that the accepted case uses, so the refusal comes from the
        // rights and not from a missing user.
        station.runAs(5, {4});
        UserActionController *ctrl = stop ? static_cast<UserActionController *>(station.stopCtrl) : station.startCtrl;
        ModalScript modals;
        // Two dialogs are expected for one click: the general refusal first, then the one that
        // names the operation. Both answers must be queued beforehand, because doAction does not
        // return until the dialogs are closed.
        modals.answer(1).answer(1);
        VisButton button;
        QVERIFY(!ctrl->doAction(&button, {}));
        QCOMPARE(modals.seen().size(), 2);
        QCOMPARE(modals.seen().at(0).text, actionRefused);
        QCOMPARE(modals.seen().at(1).text, ownText);
        QVERIFY(station.messages.savedTexts.isEmpty());
    }

    void theRouteOperationIsObjectTildeText_data()
    {
        QTest::addColumn<QString>("visual");
        QTest::addColumn<QString>("ctrlInfo");
        QTest::addColumn<QString>("operation");
        // The operation is the object, a tilde and the text, here "Маршрут 3", "~" and "Off", the
        // text of a button that was given none. An empty ctrlInfo leaves the left side empty,
        // while a sender that is not a button gives "?" and "Старт".
        QTest::newRow("button") << "button" << "Маршрут 3" << "Маршрут 3~Off";
        QTest::newRow("button, empty ctrlInfo") << "button" << "" << "~Off";
        QTest::newRow("no button") << "check" << "" << "?~Старт";
    }
    void theRouteOperationIsObjectTildeText()
    {
        QFETCH(QString, visual);
        QFETCH(QString, ctrlInfo);
        QFETCH(QString, operation);
        ControllerStation station;
        // Does by hand what runAs does, because runAs can log in only a classic user and the
        // operation string is compared with the rules of an extended one.
        station.start();
        // An extended user allowed exactly this one operation.
        station.user()->setExtended("Сидоров", 12, "Весовая", {onlyOperation(operation)}, {}, {});
        station.messages.savedTexts.clear();
        VisButton button;
        button.setCtrlInfo(ctrlInfo);
        VisCheckBox check;
        QObject *sender = visual == "button" ? static_cast<QObject *>(&button) : &check;
        QVERIFY(station.startCtrl->doAction(sender, {}));
        // The record is built from the same two parts as the operation that was checked, so
        // joining them with a tilde must give the rule's own expression.
        QCOMPARE(station.record().objectName + "~" + station.record().data, operation);
        // Another text is another operation.
        button.setTextUnselected("Другое");
        // The check box row has no button text to change. For the buttons the operation becomes,
        // for example, "Маршрут 3~Другое", which the single rule does not allow, so the two
        // refusals appear again.
        if (visual == "button") {
            ModalScript modals;
            modals.answer(1).answer(1);
            QVERIFY(!station.startCtrl->doAction(&button, {}));
        }
    }

    void routeControllersNeedAProjectAndAUser()
    {
        ControllerStation station;
        VisButton button;
        // Not started: no project kept, no message.
        QVERIFY(!station.startCtrl->doAction(&button, {}));
        QVERIFY(!station.changeCtrl->doAction(&button, {}));
        station.start();
        // Stopping takes the project away from the controllers again, so a click after workStop is
        // refused just as one before the first start.
        station.root->workStop();
        QVERIFY(!station.stopCtrl->doAction(&button, {}));
        QVERIFY(station.messages.savedTexts.isEmpty());
    }

    void routeParametersNeedTheRightAndNameTheVisual_data()
    {
        QTest::addColumn<QString>("visual");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("text");
        // Each kind of visual names itself in its own way. A button gives its ctrlInfo and its
        // text, a radio button its ctrlInfo and its caption, and a check box its caption and its
        // state, here "On". Anything else gives "?" twice and is still recorded.
        QTest::newRow("button") << "button" << "Маршрут 3" << "Off";
        QTest::newRow("radio") << "radio" << "Маршрут 3" << "Сушка";
        QTest::newRow("checked box") << "check" << "Подсушка" << "On";
        QTest::newRow("other") << "other" << "?" << "?";
    }
    void routeParametersNeedTheRightAndNameTheVisual()
    {
        QFETCH(QString, visual);
        QFETCH(QString, object);
        QFETCH(QString, text);
        ControllerStation station;
        // Route parameters have their own right, 15. The next test shows that 3, which is enough
        // to start a route, does not open them.
        station.runAs(5, {15});
        VisButton button;
        button.setCtrlInfo("Маршрут 3");
        VisRadioButton radio;
        radio.setCtrlInfo("Маршрут 3");
        radio.setText("Сушка");
        VisCheckBox check;
        check.setText("Подсушка");
        check.checkWdg()->setChecked(true);
        QObject other;
        QObject *sender = visual == "button" ? static_cast<QObject *>(&button)
                          : visual == "radio" ? static_cast<QObject *>(&radio)
                          : visual == "check" ? static_cast<QObject *>(&check)
                                              : &other;
        QVERIFY(station.changeCtrl->doAction(sender, {}));
        QCOMPARE(station.record().messageText, QString("Изменение параметров маршрута"));
        QCOMPARE(station.record().objectName, object);
        QCOMPARE(station.record().data, text);
        QCOMPARE(station.record().textColor, 0xFFFFFF);
        QCOMPARE(station.record().backColor, 0x404000);
    }

    void routeParametersRefusedWithoutTheRight()
    {
        ControllerStation station;
        station.runAs(5, {3});
        ModalScript modals;
        // One answer is enough here: unlike a refused route start, a refused parameter change
        // shows just the dialog that names the operation.
        modals.answer(1);
        VisButton button;
        QVERIFY(!station.changeCtrl->doAction(&button, {}));
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().text, "«Изменение параметров маршрута»\n" + actionRefused);
        QVERIFY(station.messages.savedTexts.isEmpty());
    }

    void routeParametersAskTheUsersCardFirst()
    {
        // The user's rules want a card for "Параметры": a wait without the card refuses.
        ControllerStation station;
        station.start();
        // The rule "*" allows the operation, so the card confirmation is the one thing left that
        // can refuse it. Without that rule the test would pass for the wrong reason.
        station.user()->setExtended("Сидоров", 12, "Весовая", {onlyOperation("*")}, {"AB12CD34"},
                                    {WemCardConfirm{"*", "Параметры"}});
        ModalScript modals;
        // The first answer gives up the wait for the card, the second closes the refusal that
        // follows.
        modals.answer(QDialog::Rejected).answer(1);
        VisButton button;
        QVERIFY(!station.changeCtrl->doAction(&button, {}));
        QCOMPARE(modals.seen().size(), 2);
        QCOMPARE(modals.seen().at(1).text, "«Изменение параметров маршрута»\n" + actionRefused);
        QVERIFY(station.messages.savedTexts.isEmpty());
    }

    void theUniversalControllerJournalsWithoutACheck_data()
    {
        QTest::addColumn<QString>("visual");
        QTest::addColumn<QString>("ctrlInfo");
        QTest::addColumn<QStringList>("record"); // message, object, text
        // The ctrlInfo is read as message;object;text. Without a separator it is the object alone,
        // and the text is the button's own, "Off". With separators an empty or missing message or
        // object takes the controller's default, while a missing text stays empty: ";Нория 2"
        // gives "Запись", "Нория 2" and "".
        QTest::newRow("no separator") << "button" << "Нория 1" << QStringList{"Запись", "Нория 1", "Off"};
        QTest::newRow("empty middle") << "button" << "Сброс;;Выполнен"
                                      << QStringList{"Сброс", "Объект", "Выполнен"};
        QTest::newRow("two fields") << "button" << ";Нория 2" << QStringList{"Запись", "Нория 2", ""};
        QTest::newRow("not a button") << "other" << "" << QStringList{"Запись", "Объект", ""};
    }
    void theUniversalControllerJournalsWithoutACheck()
    {
        QFETCH(QString, visual);
        QFETCH(QString, ctrlInfo);
        QFETCH(QStringList, record);
        ControllerStation station;
        station.universal->setDefTextMessage("Запись");
        station.universal->setDefObjName("Объект");
        station.universal->setTextColor(QColor(255, 0, 0));
        station.universal->setBackgroundColor(QColor(0, 0, 255));
        // Nobody is logged in, yet the record below is made: this controller asks for no right and
        // no user.
        station.runAs(0, {});
        VisButton button;
        button.setCtrlInfo(ctrlInfo);
        QObject other;
        QVERIFY(station.universal->doAction(visual == "button" ? static_cast<QObject *>(&button) : &other, {}));
        QCOMPARE(station.messages.savedTexts.size(), 1);
        QCOMPARE((QStringList{station.record().messageText, station.record().objectName, station.record().data}),
                 record);
        // The expected value goes through colorToInt as well, so the test does not depend on how a
        // colour is packed into a number.
        QCOMPARE(station.record().textColor, colorToInt(QColor(255, 0, 0)));
        QCOMPARE(station.record().backColor, colorToInt(QColor(0, 0, 255)));
        QVERIFY(!station.universal->confirmAction({}));
        QVERIFY(!station.universal->actionDone({}));
    }

    void theAdministrationPasswordDialogFits()
    {
        PasswordDialog dialog;
        QCOMPARE(dialog.width(), 300);
        // The height is measured against the smallest screen the program must fit, and no caption
        // may be cut off. Longer texts in the dialog can break either check.
        QVERIFY(dialog.height() < screenfit::smallestScreen().height());
        QCOMPARE(dialog.passwordEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(dialog.windowTitle(), QString("Вход в режим администрирования"));
        QVERIFY2(screenfit::cutCaptions(&dialog).isEmpty(), qPrintable(screenfit::cutCaptions(&dialog).join(", ")));
    }

    void theDefaultHashIsThatOfTheHistoricalPassword()
    {
        // Goes through check instead of comparing two hash strings, so the test holds however the
        // hash is written. The second check makes sure that the password cannot be read in the
        // stored text.
        QCOMPARE(PasswordHash::check("plumtreegated", VisAdminCtrl::defaultPasswordHash()),
                 PasswordHash::Result::Match);
        QVERIFY(!VisAdminCtrl::defaultPasswordHash().contains("plumtree"));
    }

    void nobodyLoggedInTypesThePassword_data()
    {
        QTest::addColumn<QString>("stored"); // adminPassword; "" for the station's default
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("accepted");
        const QString cyrillic = PasswordHash::hash(QStringLiteral("зерно"));
        QTest::newRow("default") << "" << "plumtreegated" << true;
        // Letter case does not count for any of the three kinds of stored password:
        // "PlumTreeGated" passes against the default, "ЗЕРНО" against the hash of "зерно" and
        // "SILO" against the plain "Silo". An empty entry is refused.
        QTest::newRow("default, mixed case") << "" << "PlumTreeGated" << true;
        QTest::newRow("default, wrong") << "" << "plumtree" << false;
        QTest::newRow("default, empty") << "" << "" << false;
        QTest::newRow("own hash, cyrillic") << cyrillic << "ЗЕРНО" << true;
        QTest::newRow("own hash, other") << cyrillic << "plumtreegated" << false;
        QTest::newRow("plain, still works") << "Silo" << "SILO" << true;
        QTest::newRow("plain, wrong") << "Silo" << "silo2" << false;
        QTest::newRow("plain empty entry") << "Silo" << "" << false;
    }
    void nobodyLoggedInTypesThePassword()
    {
        QFETCH(QString, stored);
        QFETCH(QString, entry);
        QFETCH(bool, accepted);
        ControllerStation station;
        station.admin->setAdminPassword(stored);
        station.runAs(0, {});
        initClassLogger(QString());
        // Both levels are switched on before the spy is made and the action runs, since the test
        // looks for the lines of accepted entries as well as those of refusals.
        classLogger()->addSender("VisAdminCtrl", InfoMessage);
        classLogger()->addSender("VisAdminCtrl", WarningMessage);
        QSignalSpy logged(classLogger(), &ClassLogger::saveToLog);
        ModalScript modals;
        modals.answer(typeAdminPassword(entry));
        // A refused entry opens a second dialog with the error text, so its answer is queued just
        // for those rows. An accepted one must show the password dialog and nothing more.
        if (!accepted)
            modals.answer(1);
        QCOMPARE(station.admin->doAction(nullptr, {}), accepted);
        QCOMPARE(modals.seen().size(), accepted ? 1 : 2);
        if (!accepted)
            QCOMPARE(modals.seen().at(1).text, QString("Неправильный пароль!"));
        QStringList lines;
        for (const QList<QVariant> &e : logged)
            lines << e.at(0).toString();
        const QString all = lines.join("\n");
        // Entries and refusals are logged, the text never.
        QVERIFY2(all.contains(accepted ? "по паролю" : "неправильный пароль"), qPrintable(all));
        // Every string contains the empty one, so the row with an empty entry has to be left out.
        // The search ignores case because the entry might be logged in another case than it was
        // typed.
        if (!entry.isEmpty())
            QVERIFY(!all.contains(entry, Qt::CaseInsensitive));
        // A password stored as plain text must leave a notice in the log, even when the entry is
        // wrong. "Silo" expects it, while an empty setting and a hashed one expect none.
        QCOMPARE(all.contains("открытым текстом"), !stored.isEmpty() && !PasswordHash::isHashed(stored));
        QVERIFY(!station.admin->confirmAction({}));
        QVERIFY(!station.admin->actionDone({}));
        QVERIFY(station.messages.savedTexts.isEmpty());
    }

    void theStationFileHoldsTheHash()
    {
        ControllerStation station;
        writeStationAdminHash(PasswordHash::hash("элеватор"));
        station.runAs(0, {});
        ModalScript modals;
        modals.answer(typeAdminPassword("Элеватор"));
        // The results are kept and checked only after the file has been restored. A failing
        // QVERIFY returns at once and would leave this hash in place for the tests that follow.
        const bool withStation = station.admin->doAction(nullptr, {});
        // A hash in the station's file replaces the default instead of adding to it, so the
        // default password now ends in a refusal, which needs the second answer.
        modals.answer(typeAdminPassword("plumtreegated")).answer(1);
        const bool withDefault = station.admin->doAction(nullptr, {});
        writeStationAdminHash(QString());
        QVERIFY(withStation);
        QVERIFY(!withDefault);
    }

    // The station's default password hash has the program's full strength, a good second
    // of hashing: the check runs off the GUI thread, the password dialog takes no input
    // meanwhile, and a second click while it runs is refused at once.
    void theAdministrationPasswordIsCheckedWithoutHoldingTheScreen()
    {
        ControllerStation station;
        station.runAs(0, {});
        QDialog *asked = nullptr;
        ModalScript modals;
        modals.answer(typeAdminPassword("plumtreegated", QDialog::Accepted, &asked));
        QPointer<QDialog> dialog;
        int samples = 0;
        int enabledSamples = 0;
        int secondClicks = 0;
        bool secondClickPassed = false;
        QTimer sampler;
        // Runs inside the event loop that the first doAction keeps turning. It notes whether the
        // password dialog takes input and makes the second click from within the first.
        connect(&sampler, &QTimer::timeout, this, [&] {
            if (!dialog && asked)
                dialog = asked;
            if (!dialog)
                return;
            ++samples;
            if (dialog->isEnabled())
                ++enabledSamples;
            // Equality, not a minimum, so the second click happens once. By the third sample the
            // check is known to be under way.
            if (samples == 3) {
                ++secondClicks;
                secondClickPassed = station.admin->doAction(nullptr, {});
            }
        });
        sampler.start(2);
        // A running total that earlier tests may have raised, so only the difference says whether
        // this check hashed on the event loop.
        const int hashesBefore = PasswordHash::eventLoopHashes();
        const bool accepted = station.admin->doAction(nullptr, {});
        const int hashes = PasswordHash::eventLoopHashes() - hashesBefore;
        sampler.stop();
        QCOMPARE(hashes, 0);
        QVERIFY(accepted);
        // With a tick every 2 ms, a check that held the event loop would leave too few samples.
        // Without this lower bound the next check could pass with no sample taken at all.
        QVERIFY2(samples >= 3, qPrintable(QString::number(samples)));
        QCOMPARE(enabledSamples, 0);
        QCOMPARE(secondClicks, 1);
        QVERIFY(!secondClickPassed);
        // The refused second click showed no dialog of its own, neither a password question nor an
        // error.
        QCOMPARE(modals.seen().size(), 1);
        // Once the check has answered, the next click asks again.
        modals.answer(typeAdminPassword("plumtree")).answer(1);
        QVERIFY(!station.admin->doAction(nullptr, {}));
        // One dialog from the first part, then the question and the refusal of the last click.
        // This also shows that the mark of a running check was taken back, or the click would have
        // been refused without asking.
        QCOMPARE(modals.seen().size(), 3);
        QCOMPARE(modals.seen().at(2).text, QString("Неправильный пароль!"));
    }

    // The project stopped and deleted while the password is checked: the controller went
    // with it, and nothing of it is touched afterwards.
    void theStationMayGoWhileThePasswordIsChecked()
    {
        // Held by a pointer so that the timer can destroy the whole station while one of its
        // controllers is still inside doAction.
        auto station = std::make_unique<ControllerStation>();
        station->runAs(0, {});
        const QPointer<VisAdminCtrl> admin(station->admin);
        ModalScript modals;
        modals.answer(typeAdminPassword("plumtreegated"));
        // Fires from the event loop that doAction runs while it waits, so the controller is
        // deleted with its own call still on the stack. After the wait doAction may use nothing of
        // the object and has to return false.
        QTimer::singleShot(5, this, [&] { station.reset(); });
        QVERIFY(!admin->doAction(nullptr, {}));
        QVERIFY(!station);
        QVERIFY(!admin);
        // The password was right, yet no further dialog may follow: with the station gone there is
        // nobody to tell.
        QCOMPARE(modals.seen().size(), 1);
    }

    void aCancelledPasswordDialogRefusesQuietly()
    {
        ControllerStation station;
        station.runAs(0, {});
        ModalScript modals;
        // The password typed is the right one, so the refusal can come only from how the dialog
        // was closed. No second answer is queued, because cancelling is not reported as a wrong
        // password.
        modals.answer(typeAdminPassword("plumtreegated", QDialog::Rejected));
        QVERIFY(!station.admin->doAction(nullptr, {}));
        QCOMPARE(modals.seen().size(), 1);
    }

    void aLoggedInUserNeedsTheRightAndIsNeverAskedThePassword()
    {
        ControllerStation station;
        // Right 6 opens the administration mode. No modal script exists yet, as a user with the
        // right should see no dialog.
        station.runAs(5, {6});
        QVERIFY(station.admin->doAction(nullptr, {}));

        ControllerStation other;
        other.runAs(5, {3});
        ModalScript modals;
        modals.answer(1);
        QVERIFY(!other.admin->doAction(nullptr, {}));
        // The single dialog is the refusal. A user without the right is not offered the password
        // as another way in.
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().text, "«Режим аминистрирования проекта»\n" + actionRefused);
    }

    void signingRecordsTheMapOrItsOwnTexts_data()
    {
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<QStringList>("record");
        // Key 0 is the message, 1 the object and 2 the text. A missing key takes the controller's
        // own message or object, and an empty text for 2. A key that is present counts even when
        // empty, so {"0", ""} records an empty message beside the default "Силос".
        QTest::newRow("empty map") << QVariantMap() << QStringList{"Подпись", "Силос", ""};
        QTest::newRow("full map") << QVariantMap{{"0", "Смена"}, {"1", "Нория"}, {"2", "Вкл"}}
                                  << QStringList{"Смена", "Нория", "Вкл"};
        QTest::newRow("empty but present") << QVariantMap{{"0", ""}} << QStringList{"", "Силос", ""};
    }
    void signingRecordsTheMapOrItsOwnTexts()
    {
        QFETCH(QVariantMap, map);
        QFETCH(QStringList, record);
        ControllerStation station;
        station.pqm->setMessageType("Подпись");
        station.pqm->setMessageObject("Силос");
        station.pqm->setTextColor(QColor(0, 128, 0));
        // The user has no rights at all and the privilege is left as the controller was created,
        // so this also shows that signing asks for none until one is set.
        station.runAs(5, {});
        UserActionParams params;
        // The test table holds a map with string keys, while the controller takes positions as
        // numbers, so "1" becomes 1.
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            params.insert(it.key().toInt(), it.value().toString());
        QVERIFY(station.pqm->doAction(nullptr, params));
        QCOMPARE(station.messages.savedTexts.size(), 1);
        QCOMPARE((QStringList{station.record().messageText, station.record().objectName, station.record().data}),
                 record);
        QCOMPARE(station.record().textColor, colorToInt(QColor(0, 128, 0)));
        QCOMPARE(station.record().userId, 5);
    }

    void signingAsksTheQuestionOfPositionThree()
    {
        ControllerStation station;
        station.runAs(5, {4});
        // The user holds this very right, so the question is the only dialog and the answers below
        // meet the right one.
        station.pqm->setPrivilege(WemUser::Privilege(4));
        ModalScript modals;
        // The same parameters are sent twice. The first answer, No, must leave the journal empty,
        // and the second, Yes, brings the one record.
        modals.answer(VisMessageDialog::ResultNo).answer(VisMessageDialog::ResultYes);
        const UserActionParams params{{0, "Смена"}, {3, "Подписать смену?"}};
        QVERIFY(!station.pqm->doAction(nullptr, params));
        QVERIFY(station.messages.savedTexts.isEmpty());
        QVERIFY(station.pqm->doAction(nullptr, params));
        QCOMPARE(modals.seen().size(), 2);
        QCOMPARE(modals.seen().at(1).text, QString("Подписать смену?"));
        QCOMPARE(station.messages.savedTexts.size(), 1);
    }

    void signingChecksItsPrivilege()
    {
        ControllerStation station;
        station.runAs(5, {4});
        station.pqm->setPrivilege(WemUser::Privilege(6));
        ModalScript modals;
        modals.answer(1);
        // The parameters carry a question, yet the one dialog seen is the refusal: the privilege
        // is checked first, and a user without it is not asked.
        QVERIFY(!station.pqm->confirmAction({{3, "Подписать?"}}));
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().text, actionRefused);

        // Outside a project the rights cannot be known.
        VisPQMCtrl loose;
        loose.setPrivilege(WemUser::Privilege(6));
        modals.answer(1);
        // Without a parent the controller finds no project and so no user. It refuses with its own
        // error text instead of letting the action through.
        QVERIFY(!loose.confirmAction({}));
        // The script keeps the dialogs of both parts, so the newest one is read from the end.
        QCOMPARE(modals.seen().last().text, QString("Ошибка определения прав пользователя!"));
    }
};

WEM_TEST_MAIN(TestActionControllers)
#include "tst_actioncontrollers.moc"
