/*
 * Checks an alarm strip whose time label and text label show the most urgent message of a linked
 * message module, and whose click acknowledges that message and writes 1 to a linked variable set.
 * The AlarmStrip fixture joins the chain, and a test steps it by hand: setTag() changes a tag and
 * lets the module judge its rule, advancing WemClock by the update interval makes the panel
 * redraw, and EquipmentPlant::tick() carries the horn's writes to the fake provider. Leaving out a
 * step means checking an old state.
 */
#include "tests/support/equipmentplant.h"
#include "tests/support/fakemessagestore.h"
#include "tests/support/wemtest.h"

#include "app/vispanel.h"
#include "app/weminfopanel.h"
#include "app/weminfopanellabel.h"
#include "app/wemtoolspanel.h"
#include "core/wemfunctions.h"
#include "equipment/eqvarset.h"
#include "messages/alarmsoundplayer.h"
#include "messages/messageprocessmodul.h"
#include "messages/wemalarmmessage.h"
#include "providers/db/messageschemewem.h"
#include "providers/db/wemmessagerule.h"
#include "providers/db/wemmessagetag.h"

#include <QLayout>
#include <QSignalSpy>
#include <memory>

namespace {

// Colour codes of the rule (red in the low byte).
const int cameText = 0x0000ff;   // red
// The pairs differ from state to state, so the colours of a label tell which state it was drawn
// for.
const int cameBack = 0xffffff;   // white
const int wentText = 0x008000;   // green
const int wentBack = 0x202020;
const int ackText = 0xff0000;    // blue
const int ackBack = 0x00ffff;    // yellow

// A message database whose rule list has one rule "Авария" that holds while its tag is 1,
// for each of the tags the test names.
class RuleStore : public FakeMessageStore
{
public:
    // Read when the rules are asked for, so it has to be filled before that; the AlarmStrip
    // constructor does it first.
    QList<QPair<QString, QString>> watched; // tag name, description
    int flags = 0;

    // Each call builds a new rule and new tags and the store keeps no pointer to them. All the
    // tags share the one rule, and their ids count from 1 in the order of the watched list.
    bool fillMessagesRules(QList<MessageTag *> &tags, QList<MessageRule *> &rules) override
    {
        calls << QStringLiteral("fillMessagesRules");
        auto *rule = new WemMessageRule;
        rule->setId(1);
        rule->setName(QStringLiteral("Авария"));
        rule->setTestKind(WemMessageRule::Equal);
        rule->setReference(1);
        rule->setFlags(flags);
        // The first argument is the message state: 1 came, 2 went, 3 acknowledged. The tests
        // compare WemAlarmMessage::state() with the same numbers.
        rule->setStateColors(1, cameText, cameBack);
        rule->setStateColors(2, wentText, wentBack);
        rule->setStateColors(3, ackText, ackBack);
        rules = {rule};
        tags.clear();
        int id = 1;
        for (const auto &entry : qAsConst(watched)) {
            auto *tag = new WemMessageTag;
            tag->setId(id++);
            tag->setTagName(entry.first);
            tag->setDescription(entry.second);
            tag->setRule(rule);
            tags << tag;
        }
        return true;
    }
};

// Takes the colour from the palette instead of painted pixels, so the label need not be on screen.
QColor labelBackground(QWidget *label)
{
    return label->palette().color(QPalette::Window);
}

// The code has red in its low byte while an HTML colour starts with red, so it goes through
// intToColor(): 0x0000ff has to come out red, not blue. The text goes in as it is; a caller
// expecting markup characters passes them already escaped.
QString coloured(int code, const QString &text)
{
    return QStringLiteral("<b><font color=#%1>%2</font></b>").arg(colorToHex(intToColor(code)), text);
}

// A running plant with the message processing watching its tags "Line.A" and "Line.B",
// a variable set "Horn" of two variables, and the panel on the screen root.
struct AlarmStrip
{
    // Members are destroyed in reverse order: the panel goes first, then the module, then the
    // store and the plant. What the panel and the module are linked to thus outlives them; keep
    // this order when adding members.
    EquipmentPlant plant;
    RuleStore store;
    MessageProcessModul module;
    // Created in the constructor and handed to the plant; the strip itself does not delete it.
    EqVarSet *horn = nullptr;
    WemInfoPanel panel;

    // Both watched tags start at 0, where the rule does not hold, so a strip begins without a
    // message. The description can be chosen because it becomes part of the message text.
    explicit AlarmStrip(const QString &descriptionA = QStringLiteral("Нория 1"))
    {
        store.watched = {{"Line.A", descriptionA}, {"Line.B", "Нория 2"}};
        plant.provider.addTag(QStringLiteral("Line.A"), IWemCurrentTag::TagInt, 0);
        plant.provider.addTag(QStringLiteral("Line.B"), IWemCurrentTag::TagInt, 0);
        horn = plant.addToFolder(new EqVarSet, QStringLiteral("Horn"));
        horn->setVarNames({"Horn1", "Horn2"});
        // The variable names must be set before this: the set builds its tag names from them, and
        // the provider needs a tag under each of those names to take the writes.
        for (const QString &name : horn->tagNames())
            plant.provider.addTag(name, IWemCurrentTag::TagInt, 0);
        module.setSoundPlayer(nullptr);
        module.setRulesSource(WemLink(&store));
        module.setTagsSource(WemLink(&plant.provider));
        panel.setMessageModule(WemLink(&module));
        panel.setEqVarSet(WemLink(horn));
    }

    // Kept apart from the constructor so that a test can change the links before anything starts,
    // as wrongLinks() does. The plant with its tags comes first, then the module that reads them,
    // then the panel that shows the module's messages.
    void run()
    {
        plant.run();
        module.start(nullptr);
        panel.start(nullptr);
    }

    // One pass of the message processing after the tag took the value.
    void setTag(const QString &name, int value)
    {
        plant.provider.setValue(name, value);
        // The module is stepped directly instead of waiting for a timer. The panel does not follow
        // yet; it redraws when the clock is advanced or a label is clicked.
        module.cycleWorks();
    }

    void click(QWidget *label) { QTest::mouseClick(label, Qt::LeftButton); }

    // Lists the writes since the strip was made, as "name=value" in their order. Nothing clears
    // the list, so counts add up over several clicks.
    QStringList hornWrites() const
    {
        QStringList writes;
        for (const FakeTagProvider::Write &write : plant.provider.writes())
            writes << QStringLiteral("%1=%2").arg(write.name, write.value.toString());
        return writes;
    }
};

} // namespace

class TestWemInfoPanel : public QObject
{
    Q_OBJECT
private slots:
    // The panel has no links and was not started, so these are the values it is built with. The
    // strip and the time label are fixed in size by equal minimum and maximum.
    void layoutOfTheStrip()
    {
        WemInfoPanel panel;
        QWidget *strip = panel.widget();
        QVERIFY(strip);
        QCOMPARE(strip->minimumHeight(), 30);
        QCOMPARE(strip->maximumHeight(), 30);
        QCOMPARE(labelBackground(strip), QColor(Qt::gray));
        QVERIFY(strip->autoFillBackground());
        QCOMPARE(panel.timeLabel()->parentWidget(), strip);
        QCOMPARE(panel.textLabel()->parentWidget(), strip);
        QCOMPARE(strip->layout()->indexOf(panel.timeLabel()), 0);
        QCOMPARE(strip->layout()->indexOf(panel.textLabel()), 1);
        QCOMPARE(panel.timeLabel()->minimumWidth(), 150);
        QCOMPARE(panel.timeLabel()->maximumWidth(), 150);
        QCOMPARE(panel.textLabel()->maximumHeight(), 30);
        QCOMPARE(panel.timeLabel()->frameStyle(), int(QFrame::Panel | QFrame::Sunken));
        // Until the first update the time label holds this empty red frame of markup, while the
        // text label holds nothing.
        QCOMPARE(panel.timeLabel()->text(), QStringLiteral("<DIV style=\"color: #FF0000; height:100%\"><B></B></DIV>"));
        QVERIFY(panel.textLabel()->text().isEmpty());
        QVERIFY(!panel.isRunning());
    }

    void placementAndCopy()
    {
        WemInfoPanel panel;
        VisPanel freePanel;
        WemToolsPanel strip;
        QVERIFY(!panel.canBeChildOf(&freePanel, 1));
        QVERIFY(panel.canBeChildOf(&strip, 1));
        QVERIFY(!panel.canBeChildOf(nullptr, 1));
        WemToolsPanel child;
        // The panel takes no children, not even one of the class it may itself be placed on.
        QVERIFY(!panel.canAddChild(&child));

        EqVarSet horn;
        MessageProcessModul module;
        module.setSoundPlayer(nullptr);
        panel.setMessageModule(WemLink(&module));
        panel.setEqVarSet(WemLink(&horn));
        panel.setFont(QFont(QStringLiteral("Arial"), 17));
        WemInfoPanel copy;
        panel.copyContentTo(&copy);
        // The addresses are compared: the copy is linked to the same module and set and gets no
        // duplicates of them. The font has to reach the copy's labels as well, not only its
        // property.
        QCOMPARE(copy.messageModule().object(), &module);
        QCOMPARE(copy.eqVarSet().object(), &horn);
        QCOMPARE(copy.font().pointSize(), 17);
        QCOMPARE(copy.timeLabel()->font().pointSize(), 17);
    }

    void noMessageGivesAnEmptyGreyStrip()
    {
        AlarmStrip strip;
        strip.run();
        strip.module.cycleWorks();
        WemClock::advance(WemInfoPanel::updateIntervalMs);
        QVERIFY(!strip.panel.shownMessage());
        // This grey is not the Qt::gray the strip is built with, so finding it proves that an
        // update ran and met no message.
        QCOMPARE(labelBackground(strip.panel.timeLabel()), QColor(192, 192, 192));
        QCOMPARE(labelBackground(strip.panel.textLabel()), QColor(192, 192, 192));
        QVERIFY(strip.panel.timeLabel()->text().isEmpty());
        QVERIFY(strip.panel.textLabel()->text().isEmpty());
    }

    // A new message blinks its time stamp (inverted, then normal, every update); the text
    // keeps its colours.
    void newMessageBlinks()
    {
        AlarmStrip strip;
        strip.run();
        strip.setTag(QStringLiteral("Line.A"), 1);
        WemClock::advance(WemInfoPanel::updateIntervalMs);
        WemAlarmMessage *message = strip.panel.shownMessage();
        QVERIFY(message);
        QCOMPARE(message->state(), 1);
        // The stamp is the time of the message, not of the redraw, so it stays the same while the
        // clock moves on through the loop.
        const QString stamp = message->dateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        // The text is the rule name, a colon and the description of the tag.
        const QString text = coloured(cameText, QStringLiteral("Авария: Нория 1"));
        for (int update = 0; update < 4; ++update) {
            // Update 0, the first after the message came, shows a white stamp on red; update 1
            // shows red on white, and so on in turn.
            const bool inverted = update % 2 == 0;
            QCOMPARE(strip.panel.timeLabel()->text(), coloured(inverted ? cameBack : cameText, stamp));
            QCOMPARE(labelBackground(strip.panel.timeLabel()), intToColor(inverted ? cameText : cameBack));
            QCOMPARE(strip.panel.textLabel()->text(), text);
            QCOMPARE(labelBackground(strip.panel.textLabel()), intToColor(cameBack));
            WemClock::advance(WemInfoPanel::updateIntervalMs);
        }
    }

    // A message that went, or one acknowledged, is shown steadily in its own colours.
    void steadyStates_data()
    {
        QTest::addColumn<bool>("acknowledge");
        QTest::addColumn<int>("textCode");
        QTest::addColumn<int>("backCode");
        QTest::newRow("went") << false << wentText << wentBack;
        QTest::newRow("acknowledged") << true << ackText << ackBack;
    }

    void steadyStates()
    {
        QFETCH(bool, acknowledge);
        QFETCH(int, textCode);
        QFETCH(int, backCode);
        AlarmStrip strip;
        strip.run();
        strip.setTag(QStringLiteral("Line.A"), 1);
        if (acknowledge) {
            // The panel has to pick the message up first, since a click acknowledges only the
            // message being shown.
            WemClock::advance(WemInfoPanel::updateIntervalMs);
            strip.click(strip.panel.textLabel());
        } else {
            strip.setTag(QStringLiteral("Line.A"), 0);
        }
        // Three updates in a row: a blinking stamp would swap its colours in at least one of them.
        for (int update = 0; update < 3; ++update) {
            WemClock::advance(WemInfoPanel::updateIntervalMs);
            WemAlarmMessage *message = strip.panel.shownMessage();
            QVERIFY(message);
            QCOMPARE(strip.panel.timeLabel()->text(),
                     coloured(textCode, message->dateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
            QCOMPARE(strip.panel.textLabel()->text(), coloured(textCode, QStringLiteral("Авария: Нория 1")));
            QCOMPARE(labelBackground(strip.panel.timeLabel()), intToColor(backCode));
            QCOMPARE(labelBackground(strip.panel.textLabel()), intToColor(backCode));
        }
    }

    // The most urgent message is the one shown: one that came before one that went.
    void showsTheMostUrgentMessage()
    {
        AlarmStrip strip;
        strip.run();
        // Raised and dropped again, the message of Line.B stays in state 2, went, while the one of
        // Line.A raised below is in state 1, came, and is shown first. After the click Line.A is
        // in state 3 and Line.B takes its place. The times of the messages did not change in
        // between, so it is the state that decides.
        strip.setTag(QStringLiteral("Line.B"), 1);
        strip.setTag(QStringLiteral("Line.B"), 0);
        WemClock::advance(1000);
        strip.setTag(QStringLiteral("Line.A"), 1);
        WemClock::advance(WemInfoPanel::updateIntervalMs);
        QVERIFY(strip.panel.textLabel()->text().contains(QStringLiteral("Нория 1")));
        strip.click(strip.panel.timeLabel());
        // Acknowledged (3) now comes after went (2).
        QVERIFY(strip.panel.textLabel()->text().contains(QStringLiteral("Нория 2")));
    }

    // The message text comes from the rules database: it is shown as text, not markup.
    void messageTextIsEscaped()
    {
        // The label works with rich text because the panel adds its own bold and colour tags.
        // Without escaping, the tags in this description would be taken as markup and the lone "&"
        // as the start of an entity.
        AlarmStrip strip(QStringLiteral("<img src=x> & <b>Нория</b>"));
        strip.run();
        strip.setTag(QStringLiteral("Line.A"), 1);
        WemClock::advance(WemInfoPanel::updateIntervalMs);
        QCOMPARE(strip.panel.textLabel()->text(),
                 coloured(cameText, QStringLiteral("Авария: &lt;img src=x&gt; &amp; &lt;b&gt;Нория&lt;/b&gt;")));
        QCOMPARE(strip.panel.textLabel()->textFormat(), Qt::RichText);
    }

    // A click acknowledges the shown message, redraws, and writes 1 into every variable of
    // the set (sent after the next read).
    void clickAcknowledgesAndWritesVariableSet()
    {
        AlarmStrip strip;
        strip.run();
        EquipmentPlant::tick();
        strip.setTag(QStringLiteral("Line.A"), 1);
        WemClock::advance(WemInfoPanel::updateIntervalMs);
        WemAlarmMessage *message = strip.panel.shownMessage();
        QVERIFY(message);
        // Counted just before the click, because only the one message stored by the
        // acknowledgement matters here.
        const int savedBefore = strip.store.savedMessages.size();
        strip.click(strip.panel.timeLabel());
        QCOMPARE(message->state(), 3);
        QCOMPARE(strip.store.savedMessages.size(), savedBefore + 1);
        QCOMPARE(labelBackground(strip.panel.textLabel()), intToColor(ackBack));
        EquipmentPlant::tick();
        const QStringList names = strip.horn->tagNames();
        // The whole list is compared: one write for each variable, in the order of the set, and
        // nothing else written by the plant.
        QCOMPARE(strip.hornWrites(), (QStringList{names.at(0) + "=1", names.at(1) + "=1"}));

        // A second click finds the message acknowledged already: nothing more is stored,
        // and the horn is written again.
        strip.click(strip.panel.textLabel());
        QCOMPARE(strip.store.savedMessages.size(), savedBefore + 1);
        EquipmentPlant::tick();
        // Two variables times two clicks; the list still holds the first pair.
        QCOMPARE(strip.hornWrites().size(), 4);
    }

    // Stopped: the timer no longer updates and a click acknowledges nothing, while the
    // variable set is still written.
    void stoppedPanel()
    {
        AlarmStrip strip;
        strip.run();
        EquipmentPlant::tick();
        strip.setTag(QStringLiteral("Line.A"), 1);
        WemClock::advance(WemInfoPanel::updateIntervalMs);
        // The message is in its blinking state, so one more update would swap the colours and
        // change this text. Finding it unchanged after the interval shows that the timer is off.
        const QString shown = strip.panel.timeLabel()->text();
        strip.panel.workStop();
        QVERIFY(!strip.panel.isRunning());
        WemClock::advance(WemInfoPanel::updateIntervalMs);
        QCOMPARE(strip.panel.timeLabel()->text(), shown);
        strip.click(strip.panel.textLabel());
        // The two effects of a click are separate: the message keeps state 1 because the panel is
        // stopped, yet both variables are written.
        QCOMPARE(strip.panel.shownMessage()->state(), 1);
        EquipmentPlant::tick();
        QCOMPARE(strip.hornWrites().size(), 2);
    }

    // Started twice, the panel still acknowledges and writes once per click.
    void restartConnectsOnce()
    {
        // If the second start() connected the labels again, one click would write four values
        // instead of two. No tag is raised here, so the test also shows that the horn is written
        // when there is no message to acknowledge.
        AlarmStrip strip;
        strip.run();
        strip.panel.workStop();
        strip.panel.start(nullptr);
        EquipmentPlant::tick();
        strip.click(strip.panel.textLabel());
        EquipmentPlant::tick();
        QCOMPARE(strip.hornWrites().size(), 2);
    }

    void wrongLinks_data()
    {
        QTest::addColumn<bool>("moduleLinked");
        QTest::addColumn<bool>("setLinked");
        QTest::newRow("module link to another class") << false << true;
        QTest::newRow("set link to another class") << true << false;
    }

    // A link can hold an object of any class, and the panel treats one of the wrong class as no
    // link. Only the part that depends on it falls away: with a wrong module the horn is still
    // written, with a wrong set the message is still acknowledged.
    void wrongLinks()
    {
        QFETCH(bool, moduleLinked);
        QFETCH(bool, setLinked);
        AlarmStrip strip;
        if (!moduleLinked)
            strip.panel.setMessageModule(WemLink(&strip.store));
        if (!setLinked)
            strip.panel.setEqVarSet(WemLink(&strip.module));
        strip.run();
        EquipmentPlant::tick();
        strip.setTag(QStringLiteral("Line.A"), 1);
        WemClock::advance(WemInfoPanel::updateIntervalMs);
        QCOMPARE(bool(strip.panel.shownMessage()), moduleLinked);
        // Without a module the label keeps the Qt::gray it was built with, not the lighter grey of
        // a strip that has a module but no message.
        if (!moduleLinked)
            QCOMPARE(labelBackground(strip.panel.textLabel()), QColor(Qt::gray));
        strip.click(strip.panel.textLabel());
        EquipmentPlant::tick();
        QCOMPARE(strip.hornWrites().size(), setLinked ? 2 : 0);
        // Asked from the module itself, which runs and holds the message even when the panel is
        // not linked to it; the click then leaves it in state 1.
        QCOMPARE(strip.module.activeMessages().at(0)->state(), moduleLinked ? 3 : 1);
    }

};

WEM_TEST_MAIN(TestWemInfoPanel)
#include "tst_weminfopanel.moc"
