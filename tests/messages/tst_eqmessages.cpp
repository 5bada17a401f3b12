// Equipment messages: the full tag names of the entries, the refresh that reads them,
// the texts whose conditions hold, the problems check, search, copying and the project
// file.

#include "tests/support/faketagprovider.h"
#include "tests/support/wemtest.h"

#include "core/classregistry.h"
#include "core/componentfilexml.h"
#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "equipment/equipmentgroup.h"
#include "equipment/equipmentproject.h"
#include "equipment/equipmentunit.h"
#include "messages/eqmessages.h"

#include <memory>

namespace {

// Takes the fields in the order text, tag name, condition number, value. The condition is a plain
// int, so a test can also pass numbers outside 0 to 5, such as 6, -1 or 9.
WemMessageDescription entry(const QString &text, const QString &tagName, int rule, int value)
{
    WemMessageDescription description;
    description.text = text;
    description.tagName = tagName;
    description.rule = rule;
    description.value = value;
    return description;
}

// A message list in a group under the path "Line1" with the root "R1", reading P.
struct Plant
{
    // Members are destroyed in reverse order, so the group, which holds a link to this provider,
    // goes before the provider does. Keep the provider declared first.
    FakeTagProvider provider;
    EquipmentGroup group;
    // Plant never deletes this pointer itself. The constructor hands the list to the group through
    // addChild and ends the program if the group refuses it.
    EqMessages *messages = new EqMessages;

    // Path, root and provider are set on the group and not on the list, so every test that gets a
    // name such as "Line1.R1.Alarm" also shows that the list takes them from its parent.
    Plant()
    {
        provider.setObjectName("P");
        group.setObjectName("G");
        group.setTagPath("Line1");
        group.setTagRoot("R1");
        group.setDataProvider(WemLink(&provider));
        messages->setObjectName("Msgs");
        // A QVERIFY here would only leave the constructor, and the test would run on with a list
        // outside the group. qFatal ends the program instead.
        if (!group.addChild(messages))
            qFatal("the message list does not fit in the group");
    }

    QStringList texts() const
    {
        // The list starts with a text that no entry has. A comparison passes only if
        // activeMessageTexts replaces the content; appending would leave "stale" in front, even
        // where no text is expected.
        QStringList list{QStringLiteral("stale")};
        messages->activeMessageTexts(list);
        return list;
    }
};

} // namespace

class TstEqMessages : public QObject
{
    Q_OBJECT

private slots:
    // projectFileKeepsTheEntries finds and creates the component by its class name, so the classes
    // have to be registered before the tests run.
    void initTestCase() { registerComponentClasses(); }

    // The expected names are built from the path "Line1" and the root "R1" of Plant. A plain name
    // gets the path and a dot in front, and the root mark is replaced by the root: "^.Alarm"
    // becomes "R1.Alarm" and then "Line1.R1.Alarm".
    void fullTagNames_data()
    {
        QTest::addColumn<QString>("rootId");
        QTest::addColumn<QString>("tagName");
        QTest::addColumn<QString>("fullName");
        QTest::newRow("root mark") << "^" << "^.Alarm" << "Line1.R1.Alarm";
        QTest::newRow("plain name") << "^" << "Alarm" << "Line1.Alarm";
        // A ';' makes the name absolute: it drops out of the text and no path goes in front, so
        // "SYS;Alarm" gives "SYSAlarm" and not "Line1.SYSAlarm".
        QTest::newRow("absolute") << "^" << "SYS;Alarm" << "SYSAlarm";
        // An absolute name loses the path but still has its root mark replaced: ";^_Alarm" becomes
        // "R1_Alarm".
        QTest::newRow("absolute with the root") << "^" << ";^_Alarm" << "R1_Alarm";
        QTest::newRow("every root mark") << "^" << "^.^.A" << "Line1.R1.R1.A";
        // With '#' as the mark, '^' is an ordinary character and stays at the end of the name.
        QTest::newRow("own root mark") << "#" << "#.Alarm^" << "Line1.R1.Alarm^";
    }
    void fullTagNames()
    {
        QFETCH(QString, rootId);
        QFETCH(QString, tagName);
        QFETCH(QString, fullName);
        Plant plant;
        // The mark is a single character, so rootId must not be empty in any row.
        plant.messages->setTagRootId(rootId.at(0));
        plant.messages->setMessages({entry("x", tagName, 0, 0), entry("y", "Other", 0, 0)});
        QCOMPARE(plant.messages->fullTagName(tagName), fullName);
        // The second entry shows that tagNames gives the full names in entry order, and that a
        // name without the mark does not pick up the root.
        QCOMPARE(plant.messages->tagNames(), (QStringList{fullName, QStringLiteral("Line1.Other")}));
    }

    // In each row value belongs to the entry and x is what the tag holds. The bit rows use the
    // mask 6, binary 110: x = 1 shares no bit with it, x = 2 and x = 4 share one each.
    void conditions_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("x");
        QTest::addColumn<bool>("holds");
        QTest::newRow("= equal") << 0 << 5 << 5 << true;
        QTest::newRow("= other") << 0 << 5 << 4 << false;
        QTest::newRow("<> other") << 1 << 5 << 4 << true;
        QTest::newRow("<> equal") << 1 << 5 << 5 << false;
        QTest::newRow(">= equal") << 2 << 5 << 5 << true;
        QTest::newRow(">= below") << 2 << 5 << -7 << false;
        QTest::newRow("<= below") << 3 << 5 << -7 << true;
        QTest::newRow("<= above") << 3 << 5 << 6 << false;
        QTest::newRow("&=0 no bit") << 4 << 6 << 1 << true;
        QTest::newRow("&=0 a bit") << 4 << 6 << 2 << false;
        // x & 0 is 0 for every x, so condition 4 holds even for -1, which has all bits set. For
        // the same reason condition 5 with the mask 0 can never hold.
        QTest::newRow("&=0 mask 0 always") << 4 << 0 << -1 << true;
        QTest::newRow("&>0 a bit") << 5 << 6 << 4 << true;
        QTest::newRow("&>0 mask 0 never") << 5 << 0 << -1 << false;
        // As an int this value is negative, and so is x & value. A signed comparison with 0 would
        // say false; the row expects true, so bit 31 must count like the other bits.
        QTest::newRow("&>0 bit 31 counts") << 5 << int(0x80000000u) << int(0x80000000u) << true;
        // With x and value both 0, the conditions 0, 2, 3 and 4 would all hold. An unknown number
        // that fell back to one of them would therefore show the text and fail the row.
        QTest::newRow("kind 6 never") << 6 << 0 << 0 << false;
        QTest::newRow("kind -1 never") << -1 << 0 << 0 << false;
    }
    void conditions()
    {
        QFETCH(int, rule);
        QFETCH(int, value);
        QFETCH(int, x);
        QFETCH(bool, holds);
        Plant plant;
        plant.provider.addTag("Line1.R1.Alarm", IWemCurrentTag::TagInt, x);
        plant.messages->setMessages({entry("Авария", "^.Alarm", rule, value)});
        // Started without a controller, so the test calls refreshState itself. The order is
        // entries, start, refresh, texts: start takes up the entries, and the refresh reads the
        // values that the texts are judged by.
        plant.messages->start(nullptr);
        plant.messages->refreshState();
        QCOMPARE(plant.texts(), holds ? QStringList{QStringLiteral("Авария")} : QStringList());
    }

    // An unknown number gives an empty name and not the name of a neighbour. The last line checks
    // that 5, the highest known number, still has its own.
    void unknownConditionsHaveNoName()
    {
        QCOMPARE(WemMessageDescription::ruleName(6), QString());
        QCOMPARE(WemMessageDescription::ruleName(-1), QString());
        QCOMPARE(WemMessageDescription::ruleName(5), QStringLiteral("(x&val)>0"));
    }

    // With Mode 1 and Fault 0 the first entry holds (1 = 1), the second does not (1 = 2), the
    // third does not (0 & 4 is 0) and the fourth does for that same reason. The texts keep the
    // order of the entries.
    void textsFollowTheValuesInEntryOrder()
    {
        Plant plant;
        plant.provider.addTag("Line1.Mode", IWemCurrentTag::TagInt, 1);
        plant.provider.addTag("Line1.Fault", IWemCurrentTag::TagInt, 0);
        plant.messages->setMessages({entry("Режим 1", "Mode", 0, 1), entry("Режим 2", "Mode", 0, 2),
                                     entry("Авария", "Fault", 5, 4), entry("Нет аварии", "Fault", 4, 4)});
        plant.messages->start(nullptr);
        plant.messages->refreshState();
        QCOMPARE(plant.texts(), (QStringList{QStringLiteral("Режим 1"), QStringLiteral("Нет аварии")}));

        // Two entries of one tag: at most one of them at a time.
        plant.provider.setValue("Line1.Mode", 2);
        // 12 is binary 1100, so 12 & 4 is 4: the "Авария" entry now holds and "Нет аварии" no
        // longer does.
        plant.provider.setValue("Line1.Fault", 12);
        // The texts come from the last refresh, not from the provider's newest values.
        QCOMPARE(plant.texts(), (QStringList{QStringLiteral("Режим 1"), QStringLiteral("Нет аварии")}));
        plant.messages->refreshState();
        QCOMPARE(plant.texts(), (QStringList{QStringLiteral("Режим 2"), QStringLiteral("Авария")}));
        // 3 matches neither Mode entry, so both of their texts go, while Fault is still 12 and
        // keeps its own.
        plant.provider.setValue("Line1.Mode", 3);
        plant.messages->refreshState();
        QCOMPARE(plant.texts(), QStringList{QStringLiteral("Авария")});
    }

    void looksEachTagUpOnce()
    {
        Plant plant;
        plant.provider.addTag("Line1.A", IWemCurrentTag::TagInt, 1);
        plant.messages->setMessages({entry("a", "A", 0, 1), entry("missing", "Nope", 1, 0)});
        plant.messages->start(nullptr);
        plant.messages->refreshState();
        // The first refresh may look the tags up, so the counting starts after it. The next two
        // refreshes must make no lookup and two reads, one each for "Line1.A"; the missing tag is
        // neither searched for again nor read.
        plant.provider.resetCounters();
        plant.messages->refreshState();
        plant.messages->refreshState();
        QCOMPARE(plant.provider.lookupCount(), 0);
        QCOMPARE(plant.provider.readCount(), 2);
        // An entry whose tag the provider lacks never shows, whatever its condition.
        QCOMPARE(plant.texts(), QStringList{QStringLiteral("a")});
    }

    void notReadyProviderShowsNothing()
    {
        Plant plant;
        plant.provider.addTag("Line1.A", IWemCurrentTag::TagInt, 1);
        plant.messages->setMessages({entry("a", "A", 0, 1)});
        plant.messages->start(nullptr);
        plant.messages->refreshState();
        QCOMPARE(plant.texts(), QStringList{QStringLiteral("a")});

        // The tag keeps its value 1, which still meets the condition. Only the ready state
        // changes, so the empty result comes from that alone.
        plant.provider.setReady(false);
        plant.messages->refreshState();
        QCOMPARE(plant.texts(), QStringList());

        // Ready again: looked up afresh at the next refresh.
        plant.provider.setReady(true);
        plant.provider.resetCounters();
        plant.messages->refreshState();
        QCOMPARE(plant.provider.lookupCount(), 1);
        QCOMPARE(plant.texts(), QStringList{QStringLiteral("a")});
    }

    void withoutProviderShowsNothing()
    {
        EquipmentGroup group;
        auto *messages = new EqMessages;
        QVERIFY(group.addChild(messages));
        // Condition 4 with the mask 0 holds for any value. If an entry without a tag were judged
        // by some default value, its text would show here; the empty result proves that it is
        // skipped.
        messages->setMessages({entry("a", "A", 4, 0)});
        messages->start(nullptr);
        messages->refreshState();
        QStringList texts{QStringLiteral("stale")};
        messages->activeMessageTexts(texts);
        QCOMPARE(texts, QStringList());
    }

    void entriesChangedWhileRunningWaitForTheNextStart()
    {
        Plant plant;
        plant.provider.addTag("Line1.A", IWemCurrentTag::TagInt, 1);
        plant.provider.addTag("Line1.B", IWemCurrentTag::TagInt, 1);
        plant.messages->setMessages({entry("a", "A", 0, 1)});
        plant.messages->start(nullptr);
        plant.messages->refreshState();
        // The new entry "b" meets its condition at once, yet the list still has the one binding
        // made at the start, so only "a" can show.
        plant.messages->setMessages({entry("a", "A", 0, 1), entry("b", "B", 0, 1)});
        plant.messages->refreshState();
        QCOMPARE(plant.messages->bindingCount(), 1);
        QCOMPARE(plant.texts(), QStringList{QStringLiteral("a")});
        // Removing entries does not wait for a start: after the next refresh the text of the
        // removed entry is gone, although it was bound when the list started.
        plant.messages->setMessages({});
        plant.messages->refreshState();
        QCOMPARE(plant.texts(), QStringList());

        plant.messages->setMessages({entry("a", "A", 0, 1), entry("b", "B", 0, 1)});
        // A second start without a stop in between binds the entries anew, so "b" shows from the
        // next refresh on.
        plant.messages->start(nullptr);
        plant.messages->refreshState();
        QCOMPARE(plant.texts(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    }

    // Nothing here calls refreshState. The list is started through its group with a real
    // controller, and the texts can follow the tag only if the controller's cycle reaches the
    // list. 7 >= 5 shows the text, 4 >= 5 takes it away.
    void refreshesWithTheEquipment()
    {
        Plant plant;
        ProcessController controller;
        plant.provider.addTag("Line1.A", IWemCurrentTag::TagInt, 7);
        plant.messages->setMessages({entry("a", "A", 2, 5)});
        QCOMPARE(plant.messages->refreshGroup(), 0);
        plant.group.start(&controller);
        controller.start();
        WemClock::advance(1000);
        QCOMPARE(plant.texts(), QStringList{QStringLiteral("a")});
        plant.provider.setValue("Line1.A", 4);
        WemClock::advance(1000);
        QCOMPARE(plant.texts(), QStringList());
        controller.stop();
    }

    // Each row is written as component path, tag and message, joined by '|'. Kind 0 asks for all
    // checks, 2 for the provider check and 3 for the tag check; kind 1 finds nothing in this
    // component.
    void problems_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("withProvider");
        QTest::addColumn<QStringList>("rows");
        const QString lost = QStringLiteral("G/Msgs|Line1.Nope|Тэг потерян");
        const QString noProvider = QStringLiteral("G/Msgs||не указан DataProvider");
        QTest::newRow("all checks") << 0 << true << QStringList{lost};
        QTest::newRow("tag check") << 3 << true << QStringList{lost};
        QTest::newRow("provider check with one") << 2 << true << QStringList();
        QTest::newRow("other kind") << 1 << true << QStringList();
        // Without a provider no tag can be looked up, so the missing provider is the single
        // problem told. Neither "Line1.A" nor "Line1.Nope" is listed as lost.
        QTest::newRow("all checks without provider") << 0 << false << QStringList{noProvider};
        QTest::newRow("provider check without provider") << 2 << false << QStringList{noProvider};
    }
    void problems()
    {
        QFETCH(int, kind);
        QFETCH(bool, withProvider);
        QFETCH(QStringList, rows);
        Plant plant;
        if (!withProvider)
            plant.group.setDataProvider(WemLink());
        plant.provider.addTag("Line1.A", IWemCurrentTag::TagInt, 1);
        plant.messages->setMessages({entry("a", "A", 0, 1), entry("lost", "Nope", 0, 1)});
        plant.messages->start(nullptr);
        plant.messages->refreshState();
        QStringList found;
        for (const ComponentProblem &problem : plant.messages->problems(kind)) {
            // The joined text leaves the details out, so they are checked here on their own.
            QVERIFY(problem.details.isEmpty());
            // The three texts go into one arg call, which replaces all the marks in one pass. With
            // chained calls, a '%1' inside a message would be replaced as well.
            found << QStringLiteral("%1|%2|%3").arg(problem.component, problem.tag, problem.message);
        }
        QCOMPARE(found, rows);
    }

    // Flag 7 asks for object names and flag 4 for tag names. The result is 1 for a whole match, 2
    // for a part and 0 for none, and case does not matter: "msgs" finds "Msgs". Tags are compared
    // by full name, so "line1.r1.alarm" finds the entry written as "^.Alarm".
    void matchSearch_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("flag");
        QTest::addColumn<int>("result");
        QTest::newRow("object name whole") << "msgs" << 7 << 1;
        QTest::newRow("object name part") << "sg" << 7 << 2;
        QTest::newRow("object name not asked") << "msgs" << 4 << 0;
        QTest::newRow("tag name whole") << "line1.r1.alarm" << 4 << 1;
        QTest::newRow("tag name part") << "R1.Al" << 4 << 2;
        QTest::newRow("tag name not asked") << "line1.r1.alarm" << 7 << 0;
        QTest::newRow("other flag") << "msgs" << 2 << 0;
    }
    void matchSearch()
    {
        QFETCH(QString, pattern);
        QFETCH(int, flag);
        QFETCH(int, result);
        Plant plant;
        plant.messages->setMessages({entry("a", "^.Alarm", 0, 1)});
        ComponentSearchFlags flags;
        flags.setFlag(flag);
        // matchSearch reports through this variable. It starts at 0 because a search without a
        // match is expected to leave 0 in it.
        int found = 0;
        plant.messages->matchSearch(pattern, flags, found);
        QCOMPARE(found, result);
    }

    void placementAndCopy()
    {
        EquipmentGroup group;
        EquipmentUnit unit;
        EqMessages messages;
        QVERIFY(messages.canBeChildOf(&group, 0));
        QVERIFY(!messages.canBeChildOf(&unit, 0));
        QVERIFY(!messages.canBeChildOf(nullptr, 0));

        messages.setTagRootId(QLatin1Char('#'));
        messages.setTitle("Сообщения нории");
        // The mark '#', the negative value and the condition 3 differ from what a fresh list or a
        // blank entry holds, so a field left out of the copy would show in the comparisons below.
        messages.setMessages({entry("a", "#.A", 3, -2)});
        messages.setTagPath("P");
        EqMessages copy;
        messages.copyContentTo(&copy);
        QCOMPARE(copy.tagRootId(), QLatin1Char('#'));
        QCOMPARE(copy.title(), QStringLiteral("Сообщения нории"));
        QCOMPARE(copy.messages(), messages.messages());
        QCOMPARE(copy.tagPath(), QStringLiteral("P"));
    }

    void projectFileKeepsTheEntries()
    {
        QVERIFY(findComponentClass("EqMessages"));
        // The caller owns the created component, hence the unique_ptr. The cast below gives null
        // if the name were registered for another class.
        std::unique_ptr<Component> made(createComponent("EqMessages"));
        auto *messages = qobject_cast<EqMessages *>(made.get());
        QVERIFY(messages);
        // The default mark is '^', so the '#' saved further down cannot come back by default; it
        // has to be read from the file.
        QCOMPARE(messages->tagRootId(), QLatin1Char('^'));
        QVERIFY(messages->title().isEmpty());
        QVERIFY(messages->messages().isEmpty());

        // Saved and read back with the texts, tag names, conditions and values as written.
        const WemMessageDescriptionList list{entry("Перегрев <80> & \"вода\"", "^.T", 2, 80),
                                             entry("Сбой", "SYS;E", 5, -1), entry("", "", 9, 0)};
        // The entries are chosen to be hard to store: '<', '>', '&' and quotes have a meaning in
        // XML, the value -1 is negative, and the last entry has empty texts and the unknown
        // condition 9. All of them must come back unchanged.
        EquipmentGroup saved;
        saved.setObjectName("G");
        auto *original = new EqMessages;
        original->setObjectName("Msgs");
        original->setTagRootId(QLatin1Char('#'));
        original->setTitle("Нория");
        original->setMessages(list);
        QVERIFY(saved.addChild(original));
        {
            // The block destroys the writer before the reader opens the same file.
            ComponentFileXml writer;
            QVERIFY(writer.save(QStringLiteral("messages.xml"), &saved, -1));
        }
        EquipmentGroup read;
        {
            ComponentFileXml reader;
            QVERIFY(reader.load(QStringLiteral("messages.xml"), &read));
            // Links are resolved as a separate step after loading, before the tree is looked at.
            reader.resolveLinks();
        }
        QCOMPARE(read.childCount(), 1);
        auto *back = qobject_cast<EqMessages *>(read.child(0));
        QVERIFY(back);
        QCOMPARE(back->tagRootId(), QLatin1Char('#'));
        QCOMPARE(back->title(), QStringLiteral("Нория"));
        QCOMPARE(back->messages(), list);
    }
};

WEM_TEST_MAIN(TstEqMessages)
#include "tst_eqmessages.moc"
