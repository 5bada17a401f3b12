/*
 * Checks the operator panel of one sensor: title, lamp, scaled value and block button, and the way
 * a blocking command takes from the press to the tag. SensorPanel supplies a running plant, a
 * message store and a project user who may block one exactly named sensor. Readings go from the
 * provider to the sensor at a tick and on to the panel at refreshState(). A command goes the other
 * way: the press checks link and right, writes the journal and queues the value, and the sensor
 * sends it at its next tick. Tests of refused commands therefore tick once more before they look
 * for writes.
 */
#include "tests/support/wemtest.h"

#include "app/visualproject.h"
#include "core/classregistry.h"
#include "core/wemclock.h"
#include "core/vismessagedialog.h"
#include "equipment/eqmdta.h"
#include "equipment/qactivelabel.h"
#include "tests/support/captioncheck.h"
#include "tests/support/equipmentplant.h"
#include "tests/support/fakecardreader.h"
#include "tests/support/fakemessagestore.h"
#include "tests/support/modalscript.h"
#include "visual/vismdtaeditor.h"
#include "visual/visuniteditor.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

// The widgets of the sub-panels go with deleteLater().
void deletePosted()
{
    // Deferred deletes stay queued until an event loop handles them, so they are delivered by hand
    // here. The null receiver means all objects, and the type filter leaves other posted events
    // alone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

const QString sostTag = QStringLiteral("Line.MDTA_K1_Sost");
const QString valueTag = QStringLiteral("Line.MDTA_K1_Value");
const QString blokTag = QStringLiteral("Line.MDTA_K1_Blok");
// The second part is the panel title, unit name included. A sensor with another title or alias
// makes a different operation, which a rule with this text does not cover.
const QString blockOperation = QStringLiteral("Mchb~Silo 4 Датчик 1~Режим работы~Блокирование");
const QString refused = QStringLiteral("Недостаточно прав на выполнение операции!");

QColor lampColour(VisMdtaEditor &editor)
{
    // The lamp is 30x25 pixels, so this is its middle, away from any frame.
    return QColor(editor.stateLamp()->grab().toImage().pixel(15, 12));
}

// The sensor panel of a running plant: the sensor "Датчик 1" of the unit "Silo 4", a
// message store behind the controller, and a project whose user "Петров" (id 12) may
// block exactly this sensor.
struct SensorPanel : EquipmentPlant
{
    FakeMessageStore store;
    VisualProject project;
    EqMDTA *sensor = add(new EqMDTA);
    // Declared last and so destroyed first: init() hands it the project and the controller, and
    // both must outlive it.
    VisMdtaEditor editor;

    // Bits that can be combined; 0 gives the complete plant.
    enum Option { NoStore = 1, NoProvider = 2 };

    explicit SensorPanel(int sost = 0, int value = 0, int blok = 0, int options = 0)
    {
        // The group loses its provider before run(), so the sensor never gets a connection. The
        // tags below are still added, but cannot be reached through the group.
        if (options & NoProvider)
            group.setDataProvider(WemLink());
        sensor->setTitle(QStringLiteral("Датчик 1"));
        provider.addTag(sostTag, IWemCurrentTag::TagInt, sost);
        provider.addTag(valueTag, IWemCurrentTag::TagInt, value);
        provider.addTag(blokTag, IWemCurrentTag::TagInt, blok);
        const QString dir = wemtest::workDir();
        controller.setUp(dir + QStringLiteral("/p.project.ini"), dir + QStringLiteral("/admin.ini"),
                         options & NoStore ? nullptr : &store);
        WemAccessRule rule;
        rule.places = QStringLiteral("*");
        rule.expr = blockOperation;
        rule.allowed = true;
        // The two empty lists are the user's cards and the operations to be confirmed by card, so
        // this user blocks without a card dialog.
        project.user()->setExtended(QStringLiteral("Петров"), 12, QStringLiteral("Весовая"), {{rule}}, {}, {});
        run();
        // The sensor has read its registers before the panel is attached. A press is refused while
        // they are unread, so a test can press the button straight after construction.
        tick();
        editor.init(&controller, &project);
        editor.setEquipment(sensor);
    }
    // The sensor reads the tag at the next tick; the panel shows it at its next refresh.
    void set(const QString &tag, int value)
    {
        provider.setValue(tag, value);
        tick();
        editor.refreshState();
    }
    // A press without a release: the command hangs on the press. The button's down look shows the
    // blocking and not the mouse.
    void pressBlock() { QTest::mousePress(editor.blockButton(), Qt::LeftButton); }
    QList<QVariant> blokWrites() const
    {
        QList<QVariant> values;
        // Keeps the order and any repeats, so comparing with a one-element list also proves that
        // the value was sent just once.
        for (const FakeTagProvider::Write &w : provider.writes()) {
            if (w.name == blokTag)
                values << w.value;
        }
        return values;
    }
};

} // namespace

class TestVisMdtaEditor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerComponentClasses(); }
    void cleanup() { deletePosted(); }

    // --- What the panel shows ---

    void titles_data()
    {
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("inUnit");
        QTest::addColumn<QString>("panelTitle");
        QTest::newRow("title in a unit") << "" << "Датчик 1" << true << "Silo 4 Датчик 1";
        QTest::newRow("alias wins") << "Уровень" << "Датчик 1" << true << "Silo 4 Уровень";
        // With neither alias nor title the unit name stands without a trailing space.
        QTest::newRow("no name: the unit alone") << "" << "" << true << "Silo 4";
        QTest::newRow("outside a unit") << "" << "Датчик 1" << false << "- Датчик 1";
        QTest::newRow("alias outside a unit") << "Уровень" << "Датчик 1" << false << "- Уровень";
    }

    void titles()
    {
        QFETCH(QString, alias);
        QFETCH(QString, title);
        QFETCH(bool, inUnit);
        QFETCH(QString, panelTitle);
        EquipmentPlant plant;
        // Belongs to no unit, which gives the "- " in front of the name. It is declared before the
        // editor and so outlives the panel that points to it.
        EqMDTA loose;
        EqMDTA *sensor = inUnit ? plant.add(new EqMDTA) : &loose;
        sensor->setTitle(title);
        sensor->setStrAlias(alias);
        VisMdtaEditor editor;
        QCOMPARE(editor.titleLabel()->text(), QStringLiteral("???"));
        editor.setEquipment(sensor);
        QCOMPARE(editor.panelTitle(), panelTitle);
        QCOMPARE(editor.titleLabel()->text(), panelTitle);
        editor.setEquipment(nullptr);
        QCOMPARE(editor.titleLabel()->text(), QStringLiteral("-----"));
        QVERIFY(editor.panelTitle().isEmpty());
    }

    void lampByRunState_data()
    {
        QTest::addColumn<int>("sost");
        QTest::addColumn<int>("sensorType");
        QTest::addColumn<QColor>("first");
        QTest::addColumn<QColor>("second");
        const QColor grey(Qt::lightGray), yellow(Qt::yellow), red(Qt::red), black(Qt::black);
        QTest::newRow("0 at rest") << 0 << int(EqSensor::alarm) << grey << grey;
        QTest::newRow("1 active") << 1 << int(EqSensor::alarm) << yellow << yellow;
        QTest::newRow("2 alarm") << 2 << int(EqSensor::alarm) << red << red;
        QTest::newRow("3 blinks red and yellow") << 3 << int(EqSensor::alarm) << red << yellow;
        QTest::newRow("4 fault") << 4 << int(EqSensor::alarm) << yellow << yellow;
        // The tag value is 7 here. The lamp turns black for it and does not fall back to the grey
        // of rest.
        QTest::newRow("5 other is black") << 7 << int(EqSensor::alarm) << black << black;
        // The same tag value 2 is red for an alarm sensor, so the colour depends on the sensor
        // type as well as on the tag.
        QTest::newRow("info sensor: signal is no alarm") << 2 << int(EqSensor::info) << grey << grey;
    }

    void lampByRunState()
    {
        QFETCH(int, sost);
        QFETCH(int, sensorType);
        QFETCH(QColor, first);
        QFETCH(QColor, second);
        SensorPanel panel;
        panel.sensor->setSensorType(EqSensor::SensorType(sensorType));
        panel.set(sostTag, sost);
        QCOMPARE(lampColour(panel.editor), first);
        // The lamp blinks by refreshes and not by the clock. set() has made the first one, so
        // state 3 shows red, then yellow here, then red again; an extra refresh in between would
        // swap the colours.
        panel.editor.refreshState();
        QCOMPARE(lampColour(panel.editor), second);
        panel.editor.refreshState();
        QCOMPARE(lampColour(panel.editor), first);
    }

    void scaledValue_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no places") << 1234 << 0 << "1234";
        QTest::newRow("two places") << 1234 << 2 << "12.34";
        QTest::newRow("leading zero") << 5 << 2 << "0.05";
        QTest::newRow("negative") << -1234 << 1 << "-123.4";
        QTest::newRow("negative below one") << -5 << 2 << "-0.05";
        // A negative count must not multiply the value: 1234 stays 1234 and does not become
        // 123400.
        QTest::newRow("negative places read as 0") << 1234 << -2 << "1234";
        // All ten digits have to survive, which single precision could not manage.
        QTest::newRow("nine places") << 2147483647 << 9 << "2.147483647";
        QTest::newRow("ten places") << 1234 << 10 << "0.0000001234";
        // The lowest int is written as a difference because 2147483648 does not fit an int. Its
        // first digit stands for 10 to the 9th, so a million places give the exponent 9 - 1000000
        // = -999991; written out, the text would be a million characters long.
        QTest::newRow("absurd places in exponent form") << -2147483647 - 1 << 1000000 << "-2.147483648e-999991";
    }

    void scaledValue()
    {
        QFETCH(int, value);
        QFETCH(int, places);
        QFETCH(QString, shown);
        QCOMPARE(VisMdtaEditor::scaledValue(value, places), shown);

        // The panel shows the same from the sensor's stored decimal places.
        SensorPanel panel(0, value);
        // Set after the fixture's tick: the places are a property of the sensor and not a tag, so
        // a refresh is enough to show them.
        panel.sensor->setValuePointPos(places);
        panel.editor.refreshState();
        QCOMPARE(panel.editor.valueLabel()->text(), shown);
    }

    void blockButtonShowsTheBlocking()
    {
        SensorPanel panel;
        panel.editor.refreshState();
        QVERIFY(!panel.editor.blockButton()->isDown());
        QVERIFY(panel.editor.blockButton()->font().weight() < 75);
        panel.set(blokTag, 1);
        QVERIFY(panel.editor.blockButton()->isDown());
        // 75 is the bold weight of QFont, so a blocked sensor is marked twice, by the pressed look
        // and by the bold text.
        QCOMPARE(panel.editor.blockButton()->font().weight(), 75);
        panel.set(blokTag, 0);
        QVERIFY(!panel.editor.blockButton()->isDown());
    }

    void withoutSensorTheValueIsAQuestionMark()
    {
        VisMdtaEditor editor;
        // Before any refresh the label shows "0", as the layout test finds. A refresh without a
        // sensor replaces it with "?" but leaves the title alone.
        editor.refreshState();
        QCOMPARE(editor.valueLabel()->text(), QStringLiteral("?"));
        QCOMPARE(editor.titleLabel()->text(), QStringLiteral("???"));
    }

    void layout()
    {
        VisMdtaEditor editor;
        QVERIFY(editor.panelWidget());
        QVERIFY(!editor.panelWidget()->parent());
        QCOMPARE(editor.stateLamp()->size(), QSize(30, 25));
        // In the unit panel's column a one-line title is a bar of 25 pixels.
        QWidget *panel = editor.panelWidget();
        // The height is asked for at the real column width, because it depends on how the title
        // wraps there.
        panel->resize(VisUnitEditor::PanelWidth, panel->heightForWidth(VisUnitEditor::PanelWidth));
        // Child sizes are valid only after the layout has run, so this has to come before the
        // height check.
        wemtest::settleLayout(panel);
        QCOMPARE(editor.titleLabel()->height(), 25);
        // The panel is never activated in the test, so the inactive group is the one that counts.
        QCOMPARE(editor.titleLabel()->palette().color(QPalette::Inactive, QPalette::Window), QColor(Qt::cyan));
        QCOMPARE(editor.blockButton()->text(), QStringLiteral("Блок"));
        QCOMPARE(editor.valueLabel()->text(), QStringLiteral("0"));
    }

    // --- The blocking command ---

    void blockTogglesWithRightAndJournal_data()
    {
        QTest::addColumn<int>("blok");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("queued");
        // The command is the opposite of the value last read: 0 queues 1 and is journalled as
        // "Вкл.", while 1 queues 0 and is journalled as "Выкл.".
        QTest::newRow("unblocked: block") << 0 << "Блокирование контроля - Вкл." << 1;
        QTest::newRow("blocked: release") << 1 << "Блокирование контроля - Выкл." << 0;
    }

    void blockTogglesWithRightAndJournal()
    {
        QFETCH(int, blok);
        QFETCH(QString, text);
        QFETCH(int, queued);
        SensorPanel panel(0, 0, blok);
        panel.sensor->setStrAlias(QStringLiteral("Уровень"));
        // The operation names the panel title, so the user's rule must follow the alias.
        WemAccessRule rule;
        rule.places = QStringLiteral("*");
        rule.expr = QStringLiteral("Mchb~Silo 4 Уровень~Режим работы~Блокирование");
        rule.allowed = true;
        panel.project.user()->setExtended(QStringLiteral("Петров"), 12, QStringLiteral("Весовая"), {{rule}}, {}, {});

        panel.pressBlock();
        // The journal entry exists right after the press, one tick before the tag is written.
        QCOMPARE(panel.store.savedTexts.size(), 1);
        const FakeMessageStore::SavedText &saved = panel.store.savedTexts.first();
        QCOMPARE(saved.messageText, QStringLiteral("Изменение режима работы"));
        QCOMPARE(saved.textColor, 8454016);
        QCOMPARE(saved.backColor, 0);
        // The journal takes the bare alias, while the right is checked against the whole panel
        // title with "Silo 4" in front.
        QCOMPARE(saved.objectName, QStringLiteral("Уровень"));
        QCOMPARE(saved.data, text);
        QCOMPARE(saved.userId, 12);
        QCOMPARE(saved.placeId, -1);

        // Queued, and sent after the sensor's next read.
        QVERIFY(panel.blokWrites().isEmpty());
        panel.tick();
        QCOMPARE(panel.blokWrites(), QList<QVariant>{queued});
    }

    // The title changes after the rule was given, so the operation asked for is no longer the one
    // allowed. An operation that no rule allows is refused with a message.
    void aRefusedRightQueuesAndJournalsNothing()
    {
        SensorPanel panel;
        panel.sensor->setTitle(QStringLiteral("Датчик 2")); // the rule names "Датчик 1"
        ModalScript modals;
        // The answer is scripted before the press, because the press opens a modal dialog and
        // returns only after it is closed.
        modals.answer(QDialog::Accepted);
        panel.pressBlock();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().text, refused);
        panel.tick();
        QVERIFY(panel.store.savedTexts.isEmpty());
        QVERIFY(panel.blokWrites().isEmpty());
    }

    void withoutLinkTheOperatorIsToldAndNothingHappens_data()
    {
        // 0 makes the provider not ready, 1 removes the block tag, and 2 builds the plant without
        // a provider, which has to happen in the constructor.
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        const QString noLink = QStringLiteral("Нет связи с контроллером. Команда не отправлена.");
        QTest::newRow("provider not ready") << 0 << noLink;
        QTest::newRow("tag missing") << 1 << QStringLiteral("Тег \"%1\" не найден. Команда не отправлена.").arg(blokTag);
        QTest::newRow("no provider") << 2 << noLink;
    }

    void withoutLinkTheOperatorIsToldAndNothingHappens()
    {
        QFETCH(int, fault);
        QFETCH(QString, message);
        SensorPanel panel(0, 0, 0, fault == 2 ? SensorPanel::NoProvider : 0);
        if (fault == 0) {
            panel.provider.setReady(false);
        } else if (fault == 1) {
            panel.provider.clearTags();
            // The state tag is put back, so the provider still knows the sensor and the message
            // has to name the block tag as the missing one.
            panel.provider.addTag(sostTag, IWemCurrentTag::TagInt, 0);
        }
        ModalScript modals;
        modals.answer(QDialog::Accepted);
        panel.pressBlock();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().text, message);
        QVERIFY(panel.store.savedTexts.isEmpty());
        // With the link back, two ticks would send a command that had stayed in the queue. A
        // refused command must be dropped, not delayed.
        panel.provider.setReady(true);
        panel.tick(2);
        QVERIFY(panel.blokWrites().isEmpty());
    }

    void blockWaitsForTheRegisterReadAfterTheLinkCameBack()
    {
        SensorPanel panel(1, 1234, 1);
        panel.editor.refreshState();
        QVERIFY(panel.editor.blockButton()->isDown());

        // The link drops: the sensor's next refresh forgets its registers. It is back
        // before the sensor has read them again.
        panel.provider.setReady(false);
        panel.tick();
        panel.provider.setReady(true);
        // No tick since the link returned: the provider is ready but the registers are still
        // reset, so the panel shows a released button, "?" and a black lamp although the tags hold
        // 1, 1234 and 1.
        panel.editor.refreshState();
        QVERIFY(!panel.editor.blockButton()->isDown());
        QCOMPARE(panel.editor.valueLabel()->text(), QStringLiteral("?"));
        QCOMPARE(lampColour(panel.editor), QColor(Qt::black));

        ModalScript modals;
        modals.answer(VisMessageDialog::ResultOk);
        panel.pressBlock();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().text, QStringLiteral("Состояние устройства ещё не прочитано после восстановления связи. Команда не отправлена."));
        QVERIFY(panel.store.savedTexts.isEmpty());
        // A toggle from the reset 0 would have blocked the blocked sensor once more.
        panel.tick();
        QVERIFY(panel.blokWrites().isEmpty());

        // The tick above made the sensor read its tags again, so this refresh shows the real
        // blocking.
        panel.editor.refreshState();
        QVERIFY(panel.editor.blockButton()->isDown());
        QCOMPARE(panel.editor.valueLabel()->text(), QStringLiteral("1234"));
        panel.pressBlock();
        panel.tick();
        // The toggle now starts from the 1 that was read and sends 0. The single journal entry
        // belongs to this press; the refused one left none.
        QCOMPARE(panel.blokWrites(), QList<QVariant>{0});
        QCOMPARE(panel.store.savedTexts.size(), 1);
    }

    void aPanelDeletedDuringTheCardWaitCommandsNothing()
    {
        // The user confirms the blocking by card; the project is stopped, and the panel
        // deleted, while the card is awaited. The card then comes.
        SensorPanel panel;
        FakeCardReader reader;
        panel.project.setCardReader(&reader);
        WemAccessRule rule;
        rule.places = QStringLiteral("*");
        rule.expr = blockOperation;
        rule.allowed = true;
        panel.project.user()->setExtended(QStringLiteral("Петров"), 12, QStringLiteral("Весовая"), {{rule}},
                                          {QStringLiteral("AB12")}, {WemCardConfirm{"*", "Mchb*"}});
        // A second panel on the heap, because the fixture's own editor is a member and cannot be
        // deleted halfway. QPointer turns null when it goes.
        QPointer<VisMdtaEditor> editor = new VisMdtaEditor;
        editor->init(&panel.controller, &panel.project);
        editor->setEquipment(panel.sensor);
        ModalScript modals;
        // Runs while the press handler is still waiting for the dialog. When the wait ends with a
        // valid card, the handler returns into an editor that no longer exists, so it has to check
        // for that before touching members, journal or queue.
        modals.answer([&](QDialog *d) {
            d->show();
            delete editor.data();
            WemClock::advance(500);
            reader.presentCard(QStringLiteral("AB12"));
            WemClock::advance(500);
            // A dialog still open counts as rejected; one closed by the card passes on its own
            // result.
            return d->isVisible() ? int(QDialog::Rejected) : d->result();
        });
        // Fetched beforehand, as the editor is gone when the press returns. Its widgets go with
        // deleteLater(), so the button lasts until the press event has unwound.
        QPushButton *block = editor->blockButton();
        QTest::mousePress(block, Qt::LeftButton);
        QVERIFY(editor.isNull());
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY(panel.store.savedTexts.isEmpty());
        panel.tick();
        QVERIFY(panel.blokWrites().isEmpty());
    }

    void withoutStoreTheBlockingStillGoesOut()
    {
        SensorPanel panel(0, 0, 0, SensorPanel::NoStore);
        panel.pressBlock();
        panel.tick();
        QVERIFY(panel.store.savedTexts.isEmpty());
        // The journal is optional: with no store the command is still sent, and the fixture's
        // unconnected store stays empty.
        QCOMPARE(panel.blokWrites(), QList<QVariant>{1});
    }

    void withoutProjectNothingIsCommanded()
    {
        SensorPanel panel;
        // A second init() replaces the project given by the fixture. Without a project there is no
        // user whose right could be checked, so the command ends before journal and queue.
        panel.editor.init(&panel.controller, nullptr);
        panel.pressBlock();
        panel.tick();
        QVERIFY(panel.store.savedTexts.isEmpty());
        QVERIFY(panel.blokWrites().isEmpty());
    }

    // The title opens the trend, never the blocking.
    void aClickOnTheTitleCommandsNothing()
    {
        SensorPanel panel;
        // A click is a press and a release, so neither of them may start a command here.
        QTest::mouseClick(panel.editor.titleLabel(), Qt::LeftButton);
        panel.tick();
        QVERIFY(panel.store.savedTexts.isEmpty());
        QVERIFY(panel.blokWrites().isEmpty());
    }
};

WEM_TEST_MAIN(TestVisMdtaEditor)
#include "tst_vismdtaeditor.moc"
