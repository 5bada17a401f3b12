/*
 * Drives two scripted user stores and a scripted card reader directly, with no dialog or database
 * in between. Each test creates its own fakes, scripts users, rights or a card into them and
 * compares the answers, so nothing carries over between tests. The plain store answers according
 * to its active flag, while the extended one needs a successful connectUserDb() first. The reader
 * moves on by refresh(), and a presented card waits until takeCardCode() collects it.
 */
#include "tests/support/wemtest.h"

#include "tests/support/fakecardreader.h"
#include "tests/support/fakeuserexstore.h"
#include "tests/support/fakeuserstore.h"

// The fakes of the user stores and the card reader stand in for real peers in the login
// and rights-check tests; these checks keep them honest about the contracts they mimic.
class TestUserFakes : public QObject
{
    Q_OBJECT
private slots:
    void interfacesAreFoundByIdAndByClassName()
    {
        FakeUserStore users;
        FakeUserExStore usersEx;
        FakeCardReader reader;
        // Held as plain QObject pointers so that the interfaces are found through the meta-object
        // at run time, not through the static type.
        QObject *objects[] = {&users, &usersEx, &reader};
        QVERIFY(qobject_cast<IWemUser *>(objects[0]));
        QCOMPARE(objects[0]->qt_metacast("wem.dataprovider.IWemUser/1.0"), objects[0]->qt_metacast("IWemUser"));
        QVERIFY(objects[1]->qt_metacast("wem.dataprovider.IWemUserEx/1.0"));
        QCOMPARE(objects[1]->qt_metacast("wem.dataprovider.IWemUserEx/1.0"), objects[1]->qt_metacast("IWemUserEx"));
        QVERIFY(objects[2]->qt_metacast("wem.equipment.IWemCardReader/1.0"));
        QCOMPARE(objects[2]->qt_metacast("wem.equipment.IWemCardReader/1.0"),
                 objects[2]->qt_metacast("IWemCardReader"));
        // The plain store must not pass for the extended one, or a caller choosing between them by
        // cast would take the wrong path.
        QVERIFY(!qobject_cast<IWemUserEx *>(objects[0]));
    }

    void userStoreAnswersScriptedUsersAndFailsWhenInactive()
    {
        FakeUserStore store;
        store.addScriptedUser("Иванов", 5, "секрет", {4, 20});
        QCOMPARE(store.getUsers().value("Иванов"), 5);
        QVERIFY(store.isUserPasswordCorrect(5, "секрет"));
        QVERIFY(!store.isUserPasswordCorrect(5, "Секрет"));
        // The scripted 4 comes back as SET_PARAMETERS, and 20 is passed through as a bare number.
        QCOMPARE(store.getUserPrivileges(5), (QList<WemUser::Privilege>{WemUser::SET_PARAMETERS, WemUser::Privilege(20)}));
        QVERIFY(!store.addUser("", "x", ""));
        QCOMPARE(store.getUserId("Никто"), -1);
        // The password went through the calls above, yet the call record must not contain it.
        QVERIFY(!store.calls.join('|').contains("секрет"));

        // The user stays scripted, but an inactive store gives the same -1 for him as for an
        // unknown name.
        store.active = false;
        QVERIFY(store.getUsers().isEmpty());
        QVERIFY(!store.isUserPasswordCorrect(5, "секрет"));
        QVERIFY(store.getUserPrivileges(5).isEmpty());
        QCOMPARE(store.getUserId("Иванов"), -1);
    }

    void extendedStoreAnswersOnlyWhenConnected()
    {
        FakeUserExStore store;
        store.addScriptedUser(7, "Петров", "pw", "Весовая", {"00A1B2"});
        // Filled beforehand to show when the lookup writes to it: unconnected it stays untouched,
        // a hit sets the name, and a miss on a connected store empties it.
        QString name = "прежнее";
        QVERIFY(store.getUsers("Весовая", false).isEmpty());
        QCOMPARE(store.getUserIdByCardCode("00a1b2", name), -1);
        QCOMPARE(name, QStringLiteral("прежнее"));

        QVERIFY(store.connectUserDb());
        QCOMPARE(store.getUsers("Весовая", false).value("Петров"), 7);
        QVERIFY(store.getUsers("Склад", false).isEmpty());
        // With true as the second argument the place no longer filters, so a user of "Весовая" is
        // listed for "Склад" too.
        QCOMPARE(store.getUsers("Склад", true).value("Петров"), 7);
        QCOMPARE(store.getUserIdByCardCode("00a1b2", name), 7);
        QCOMPARE(name, QStringLiteral("Петров"));
        QCOMPARE(store.getUserIdByCardCode("", name), -1);
        QCOMPARE(store.getUserIdByCardCode("FFFF", name), -1);
        QCOMPARE(name, QString());

        // A failed reconnect also ends the earlier connection: the right password is refused
        // afterwards.
        store.connectSucceeds = false;
        QVERIFY(!store.connectUserDb());
        QVERIFY(!store.isUserPasswordCorrect("Петров", "pw"));
    }

    void extendedStoreScriptsPrivilegesPerPlaceAndLogsCards()
    {
        FakeUserExStore store;
        const QList<WemAccessRuleList> everywhere{{WemAccessRule{"", "*", true}}};
        // The second list is empty but still counts, hence the size 2 expected for this place.
        const QList<WemAccessRuleList> atScales{{WemAccessRule{"", "Пуск*", false}}, {}};
        store.setPrivileges(7, everywhere);
        store.setPrivilegesAt(7, "Весовая", atScales);
        QVERIFY(store.connectUserDb());
        // Starts with three lists so that the sizes 1, 2 and 0 below prove that each call replaces
        // the content and does not append. "Склад" has no rights of its own and falls back to
        // those set for everywhere.
        QList<WemAccessRuleList> lists{{}, {}, {}};
        store.getUserPrivileges(7, "Склад", lists);
        QCOMPARE(lists.size(), 1);
        store.getUserPrivileges(7, "Весовая", lists);
        QCOMPARE(lists.size(), 2);
        store.getUserPrivileges(8, "Весовая", lists);
        QVERIFY(lists.isEmpty());

        const QDateTime when(QDate(2026, 3, 5), QTime(7, 8, 9, 500));
        QVERIFY(store.logCardNumber("00A1B2", when, "Весовая"));
        QCOMPARE(store.cardLog.size(), 1);
        QCOMPARE(store.cardLog.at(0).code, QStringLiteral("00A1B2"));
        // The log keeps whole seconds: 07:08:09.500 is stored as 07:08:09.
        QCOMPARE(store.cardLog.at(0).readTime, QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9)));
        QVERIFY(!store.cardLog.at(0).bindTime.isValid());
        QVERIFY(store.calls.contains("logCardNumber Весовая"));

        store.deleteUserInfo(7);
        QVERIFY(!store.isUserPasswordCorrect("Петров", "pw"));
    }

    void cardReaderHandsEachCardOnce()
    {
        FakeCardReader reader;
        QVERIFY(!reader.hasNewCard());
        // The hook runs inside refresh() after the count has gone up, so the card appears during
        // the second call and the first one still finds none.
        reader.onRefresh = [](FakeCardReader *self) {
            if (self->refreshCount == 2)
                self->presentCard("00a1b2");
        };
        reader.refresh();
        QVERIFY(!reader.hasNewCard());
        reader.refresh();
        QVERIFY(reader.hasNewCard());
        QCOMPARE(reader.takeCardCode(), QStringLiteral("00a1b2"));
        QVERIFY(!reader.hasNewCard());
        QCOMPARE(reader.calls.count("refresh"), 2);
    }
};

WEM_TEST_MAIN(TestUserFakes)
#include "tst_userfakes.moc"
