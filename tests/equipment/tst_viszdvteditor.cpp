// The diverter-valve sub-panel of the unit panel: the list of directions, the position,
// the blinking moving indicator, the blocking, and the road of the commands: link check,
// the machine panel's rights check, confirmation of the commands that set the valve
// moving, journal record, and the write at the next refresh. Only a deliberate choice in
// the list commands: neither the wheel nor a key of the closed list.

#include "tests/support/wemtest.h"

#include "core/componentfilexml.h"
#include "core/vismessagedialog.h"
#include "equipment/eqzdvt.h"
#include "equipment/qactivelabel.h"
#include "equipment/viszdvteditor.h"
#include "tests/support/captionsfit.h"
#include "tests/support/listkeys.h"
#include "tests/support/panelplant.h"
#include "tests/support/modalscript.h"
#include "tests/support/platformclick.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

const QString sost = QStringLiteral("Line.ZDVT_K1_Sost");
const QString control = QStringLiteral("Line.ZDVT_K1_Control");
const QString blok = QStringLiteral("Line.ZDVT_K1_Blok");
const QString rights = QStringLiteral("Mchb~Silo 4 Перекидной~Режим работы~");

// Diverter valve "Перекидной" (K1, directions "Нория", "Силос 2", "Сброс") of the unit
// "Silo 4" with the plant's warning bell, its sub-panel and a message store for the
// journal.
struct Panel : PanelPlant
{
    EqZDVT *valve = add(new EqZDVT);
    VisZdvtEditor editor;
    // Around the sub-panel, in a column taller than it, with room to scroll both ways.
    QScrollArea area;

    Panel()
    {
        valve->setTitle(QStringLiteral("Перекидной"));
        valve->setDirectionNames({"Нория", "Силос 2", "Сброс"});
        group.setBeepTagName(QStringLiteral("BEEP"));
        provider.addTag(QStringLiteral("Line.BEEP"), IWemCurrentTag::TagInt, 0);
        provider.addTag(sost, IWemCurrentTag::TagInt, 0);
        provider.addTag(control, IWemCurrentTag::TagInt, 0);
        provider.addTag(blok, IWemCurrentTag::TagInt, 0);
        run();
        tick();
        editor.init(&controller, &project);
        editor.setEquipment(valve);
    }
    void show(int sostValue, int controlValue, int blokValue = 0)
    {
        provider.setValue(sost, sostValue);
        provider.setValue(control, controlValue);
        provider.setValue(blok, blokValue);
        tick();
        editor.refreshState();
    }
    QColor indicator() const { return editor.movingIndicator()->palette().color(QPalette::Window); }
    // Shows the sub-panel in the scroll area, the list in the middle of the view.
    QScrollBar *showScrolled()
    {
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        layout->addSpacing(400);
        layout->addWidget(editor.widget());
        layout->addSpacing(400);
        area.setWidget(column);
        area.resize(320, 200);
        area.show();
        area.ensureWidgetVisible(editor.directionList());
        return area.verticalScrollBar();
    }
    // "click N": a click on item N of the open list; "enter N": Enter on it; "block":
    // a press on "Блок". False when the list did not open.
    bool give(const QString &command)
    {
        if (command == QLatin1String("block")) {
            QTest::mousePress(editor.blockButton(), Qt::LeftButton);
            QTest::mouseRelease(editor.blockButton(), Qt::LeftButton);
            return true;
        }
        const int item = command.section(QLatin1Char(' '), 1).toInt();
        if (command.startsWith(QLatin1String("click")))
            return listkeys::clickItem(editor.directionList(), item);
        return listkeys::enterItem(editor.directionList(), item);
    }
};

// The commands of the panel with the right each asks, its confirmation and its record.
void addCommandRows()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("blokValue");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("question"); // empty: no confirmation
    QTest::addColumn<QString>("journal");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("written");
    // Automatic control under the machine's АВТ, a direction under "Направление".
    QTest::newRow("Авто clicked") << "click 0" << 0 << rights + "АВТ" << "Выполнить перевод в режим АВТ?" << "Авто"
                                  << control << 0;
    QTest::newRow("Авто with Enter") << "enter 0" << 0 << rights + "АВТ" << "Выполнить перевод в режим АВТ?"
                                     << "Авто" << control << 0;
    QTest::newRow("Силос 2 clicked") << "click 2" << 0 << rights + "Направление~Силос 2"
                                     << "Выполнить перевод в положение \"Силос 2\"?" << "Силос 2" << control << 2;
    QTest::newRow("Сброс with Enter") << "enter 3" << 0 << rights + "Направление~Сброс"
                                      << "Выполнить перевод в положение \"Сброс\"?" << "Сброс" << control << 3;
    QTest::newRow("Блок, unblocked") << "block" << 0 << rights + "Блокирование" << ""
                                     << "Блокирование контроля - Вкл." << blok << 1;
    QTest::newRow("Блок, blocked") << "block" << 1 << rights + "Блокирование" << ""
                                   << "Блокирование контроля - Выкл." << blok << 0;
}

// The valve as a project file holds it, its directions as the file has them (the demo
// indents the second under the first).
bool loadDirections(EqZDVT *valve, const QByteArray &directions)
{
    const QString path = QDir(wemtest::workDir()).filePath(QStringLiteral("directions.Equipment.vpg"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "            <object class=\"EqZDVT\" name=\"K1\">\n"
               "                <property propname=\"title\">Перекидной</property>\n"
               "                <property propname=\"tagName\">K1</property>\n"
               "                <property propname=\"directionNames\">"
               + directions + "</property>\n"
               "            </object>\n");
    file.close();
    ComponentFileXml xml;
    return xml.load(path, valve) && xml.resolveLinks();
}

QStringList items(QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace

class TestVisZdvtEditor : public QObject
{
    Q_OBJECT
private slots:
    void init() { WemClock::useTestClock(); }

    // The wheel that scrolls the unit panel passes over the list of directions: no notch
    // commands the valve or writes a journal row, and the panel scrolls under it.
    void theWheelOverTheListCommandsNothingAndScrollsThePanel_data()
    {
        QTest::addColumn<int>("notches");
        QTest::newRow("one notch down") << -1;
        QTest::newRow("one notch up") << 1;
        QTest::newRow("three notches down") << -3;
    }
    void theWheelOverTheListCommandsNothingAndScrollsThePanel()
    {
        QFETCH(int, notches);
        Panel p;
        p.show(1, 1);
        QComboBox *list = p.editor.directionList();
        QCOMPARE(list->currentIndex(), 1);
        QScrollBar *bar = p.showScrolled();
        const int before = bar->value();
        QVERIFY(before > 0 && before < bar->maximum());

        ModalScript modals;
        wemtest::platformWheel(list, notches);
        QCOMPARE(list->currentIndex(), 1);
        QCOMPARE(modals.seen().size(), 0);
        QVERIFY(p.store.savedTexts.isEmpty());
        p.tick(2);
        QVERIFY(p.provider.writes().isEmpty());
        const int after = bar->value();
        QVERIFY2(notches < 0 ? after > before : after < before,
                 qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
        QVERIFY(list->focusPolicy() != Qt::WheelFocus);
    }

    // Every key with which the closed list would choose another item: none commands the
    // valve or writes a journal row; the list keeps its item, and the key goes on to the
    // unit panel, which pages or steps under PageUp, PageDown and the arrows.
    void aKeyOnTheClosedListCommandsNothingAndGoesToThePanel_data() { listkeys::addBrowsingKeyRows(); }
    void aKeyOnTheClosedListCommandsNothingAndGoesToThePanel()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(bool, inputMethod);
        QFETCH(int, scroll);
        Panel p;
        p.show(1, 1);
        QComboBox *list = p.editor.directionList();
        QScrollBar *bar = p.showScrolled();
        ModalScript modals;
        QVERIFY(listkeys::focusClosed(list));
        const int before = bar->value();
        QVERIFY(before > 0 && before < bar->maximum());
        auto *panelKeys = new listkeys::KeysArriving(p.editor.widget());

        listkeys::press(list, key, text, inputMethod);
        QCOMPARE(list->currentIndex(), 1);
        // A composed text is no key: it goes nowhere else.
        QCOMPARE(panelKeys->keys, inputMethod ? QList<int>() : QList<int>{key});
        QCOMPARE(modals.seen().size(), 0);
        QVERIFY(p.store.savedTexts.isEmpty());
        p.tick(2);
        QVERIFY(p.provider.writes().isEmpty());
        const int after = bar->value();
        if (scroll > 0)
            QVERIFY2(after > before, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
        else if (scroll < 0)
            QVERIFY2(after < before, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
        else
            QCOMPARE(after, before);
    }

    void fitsTheUnitPanelWithItsCaptionsWhole()
    {
        Panel p;
        useUnitPanelFont(p.editor.widget());
        QVERIFY2(p.editor.widget()->minimumSizeHint().width() <= 280,
                 qPrintable(QString::number(p.editor.widget()->minimumSizeHint().width())));
        QVERIFY(p.editor.widget()->sizeHint().height() < 1024 / 4);
        p.show(2, 0);
        QCOMPARE(cutCaptions(p.editor.widget(), 280).join("; "), QString());
        QCOMPARE(p.editor.movingIndicator()->size(), QSize(30, 25));
    }

    void listOfDirectionsAndTitle()
    {
        Panel p;
        QCOMPARE(items(p.editor.directionList()), (QStringList{"Авто", "Нория", "Силос 2", "Сброс"}));
        QCOMPARE(p.editor.titleLabel()->text(), QString("Silo 4 Перекидной"));
        // Another valve: the list is built anew; no valve: the list stays.
        EqZDVT other;
        other.setTitle(QStringLiteral("Второй"));
        p.editor.setEquipment(&other);
        QCOMPARE(items(p.editor.directionList()), QStringList{"Авто"});
        QCOMPARE(p.editor.titleLabel()->text(), QString("- Второй"));
        p.editor.setEquipment(nullptr);
        QCOMPARE(p.editor.titleLabel()->text(), QString("-----"));
        QCOMPARE(items(p.editor.directionList()), QStringList{"Авто"});
    }

    void showsPositionAndCommand_data()
    {
        QTest::addColumn<int>("sostValue");
        QTest::addColumn<int>("controlValue");
        QTest::addColumn<QString>("position");
        QTest::addColumn<int>("listIndex");
        QTest::newRow("middle, automatic") << 0 << 0 << "Среднее" << 0;
        QTest::newRow("in 2, commanded 2") << 2 << 2 << "Силос 2" << 2;
        QTest::newRow("moving to 3") << 131 << 3 << "Сброс" << 3;
        QTest::newRow("high bits of the command ignored") << 1 << 0x81 << "Нория" << 1;
        QTest::newRow("command beyond the names: automatic shown") << 1 << 9 << "Нория" << 0;
        QTest::newRow("position beyond the names: empty") << 5 << 0 << "" << 0;
    }
    void showsPositionAndCommand()
    {
        QFETCH(int, sostValue);
        QFETCH(int, controlValue);
        QFETCH(QString, position);
        QFETCH(int, listIndex);
        Panel p;
        p.show(sostValue, controlValue);
        QCOMPARE(p.editor.stateLabel()->text(), position);
        QCOMPARE(p.editor.directionList()->currentIndex(), listIndex);
    }

    void indicatorBlinksWhileMoving()
    {
        Panel p;
        p.show(0, 0);
        QCOMPARE(p.indicator(), QColor(Qt::lightGray));
        p.show(130, 2);
        QList<QColor> colours{p.indicator()};
        for (int i = 0; i < 3; ++i) {
            p.editor.refreshState();
            colours << p.indicator();
        }
        QCOMPARE(colours, (QList<QColor>{Qt::red, Qt::yellow, Qt::red, Qt::yellow}));
        p.show(2, 2);
        QCOMPARE(p.indicator(), QColor(Qt::lightGray));
    }

    void commandTakesTheRightsCheckConfirmationJournalAndWrite_data() { addCommandRows(); }
    void commandTakesTheRightsCheckConfirmationJournalAndWrite()
    {
        QFETCH(QString, command);
        QFETCH(int, blokValue);
        QFETCH(QString, right);
        QFETCH(QString, question);
        QFETCH(QString, journal);
        QFETCH(QString, tag);
        QFETCH(int, written);
        Panel p;
        p.show(1, 1, blokValue);
        p.showScrolled();
        // Only the exact operation text passes: a wrong one would bring the refusal.
        p.allowOnly(right);
        ModalScript modals;
        QString asked;
        bool bellOffered = false;
        if (!question.isEmpty())
            modals.answer(answerConfirmation(true, &asked, &bellOffered));
        // What the valve had queued as the journal row was written.
        QList<bool> queuedAtJournal;
        p.store.onSavedText = [&] {
            queuedAtJournal << (p.valve->controlTag().writePending || p.valve->blokTag().writePending);
        };

        QVERIFY(p.give(command));
        QCOMPARE(modals.pending(), 0);
        QCOMPARE(modals.seen().size(), question.isEmpty() ? 0 : 1);
        QCOMPARE(asked, question);
        QCOMPARE(bellOffered, !question.isEmpty());

        QCOMPARE(p.journal(), QStringList{"Silo 4 Перекидной|" + journal});
        QCOMPARE(p.store.savedTexts.first().messageText, QString("Изменение режима работы"));
        QCOMPARE(p.store.savedTexts.first().userId, 12);
        // Journalled before it is queued; written at the valve's next refresh.
        QCOMPARE(queuedAtJournal, QList<bool>{false});
        QVERIFY(p.provider.writes().isEmpty());
        p.tick();
        QCOMPARE(p.provider.writesTo(tag), QList<int>{written});
        QCOMPARE(p.provider.writes().size(), 1);
    }

    // A direction whose name the file indents, or leaves a blank after, is the name as
    // written in the right's word, the confirmation, the journal and the list: a rule that
    // denies it by that name after one that allows everything refuses it, and nothing is
    // journalled or written; one that allows exactly it lets it go. Whatever comes up is
    // answered as the operator would: a confirmation executed, a refusal taken note of.
    void anIndentedDirectionIsTheNameAsWritten_data()
    {
        QTest::addColumn<QByteArray>("directions");
        QTest::addColumn<bool>("denied");
        const QList<QPair<const char *, QByteArray>> layouts{
            {"indented on a line of its own", "На конвейер 2\n    На силосы"},
            {"a blank after it", "На конвейер 2\nНа силосы "},
            {"a tab before and after it", "На конвейер 2\n\tНа силосы\t"}};
        for (const auto &layout : layouts) {
            QTest::addRow("%s, denied by its name for every machine", layout.first) << layout.second << true;
            QTest::addRow("%s, allowed by its name alone", layout.first) << layout.second << false;
        }
    }
    void anIndentedDirectionIsTheNameAsWritten()
    {
        QFETCH(QByteArray, directions);
        QFETCH(bool, denied);
        Panel p;
        QVERIFY(loadDirections(p.valve, directions));
        p.editor.setEquipment(p.valve);
        p.show(1, 1);
        p.showScrolled();
        if (denied)
            p.rules({"+*", "-Mchb~*~Режим работы~Направление~На силосы"});
        else
            p.allowOnly(rights + "Направление~На силосы");
        ModalScript modals;
        QString shown;
        modals.answer([&shown](QDialog *dialog) {
            if (qobject_cast<VisMchbControlConfirm *>(dialog))
                return answerConfirmation(true, &shown)(dialog);
            shown = ModalScript::dialogText(dialog);
            return int(VisMessageDialog::ResultOk);
        });

        QVERIFY(p.give(QStringLiteral("click 2")));
        QCOMPARE(modals.pending(), 0);
        QCOMPARE(modals.seen().size(), 1);
        p.tick();
        QStringList written;
        for (int value : p.provider.writesTo(control))
            written << QString::number(value);
        const QString outcome = QStringLiteral("%1\njournal: %2\nwritten: %3")
                                    .arg(shown, p.journal().join(QLatin1String("; ")), written.join(QLatin1String("; ")));
        const QString expected = denied ? QStringLiteral("Недостаточно прав на выполнение операции!\njournal: \nwritten: ")
                                        : QStringLiteral("Выполнить перевод в положение \"На силосы\"?\n"
                                                         "journal: Silo 4 Перекидной|На силосы\nwritten: 2");
        QVERIFY2(outcome == expected, qPrintable(QStringLiteral("\n%1\n--- where expected ---\n%2").arg(outcome, expected)));
        QCOMPARE(p.provider.writes().size(), denied ? 0 : 1);
        QCOMPARE(items(p.editor.directionList()), (QStringList{"Авто", "На конвейер 2", "На силосы"}));
    }

    // Refused by a deny rule for every machine, or nobody logged in: nothing goes out,
    // no value is asked, only the check's refusal shows.
    void refusedRightSendsNothing_data() { addCommandRows(); }
    void refusedRightSendsNothing()
    {
        QFETCH(QString, command);
        QFETCH(int, blokValue);
        for (const bool nobody : {false, true}) {
            Panel p;
            p.show(1, 1, blokValue);
            p.showScrolled();
            if (nobody)
                p.project.user()->clear();
            else
                p.denyOnly(QStringLiteral("Mchb~*"));
            ModalScript modals;
            modals.answer(VisMessageDialog::ResultOk);
            QVERIFY(p.give(command));
            QCOMPARE(modals.pending(), 0);
            QCOMPARE(modals.seen().size(), 1);
            QCOMPARE(modals.seen().first().text, QString("Недостаточно прав на выполнение операции!"));
            QVERIFY(p.store.savedTexts.isEmpty());
            p.tick(2);
            QVERIFY(p.provider.writes().isEmpty());
        }
    }

    void declinedConfirmationSendsNothing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Авто") << "click 0";
        QTest::newRow("a direction") << "enter 2";
    }
    void declinedConfirmationSendsNothing()
    {
        QFETCH(QString, command);
        Panel p;
        p.show(1, 1);
        p.showScrolled();
        ModalScript modals;
        modals.answer(answerConfirmation(false));
        QVERIFY(p.give(command));
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().className, QString("VisMchbControlConfirm"));
        QVERIFY(p.store.savedTexts.isEmpty());
        p.tick(2);
        QVERIFY(p.provider.writes().isEmpty());
    }

    void blockingTogglesFromTheValueReadLast_data()
    {
        QTest::addColumn<int>("blokValue");
        QTest::addColumn<QString>("journal");
        QTest::addColumn<int>("written");
        QTest::newRow("block") << 0 << "Блокирование контроля - Вкл." << 1;
        QTest::newRow("release") << 1 << "Блокирование контроля - Выкл." << 0;
    }
    void blockingTogglesFromTheValueReadLast()
    {
        QFETCH(int, blokValue);
        QFETCH(QString, journal);
        QFETCH(int, written);
        Panel p;
        p.show(1, 0, blokValue);
        QCOMPARE(p.editor.blockButton()->isDown(), blokValue != 0);
        // Twice before a refresh: both start from the value read.
        QTest::mousePress(p.editor.blockButton(), Qt::LeftButton);
        QTest::mouseRelease(p.editor.blockButton(), Qt::LeftButton);
        QTest::mousePress(p.editor.blockButton(), Qt::LeftButton);
        QCOMPARE(p.journal(), (QStringList{"Silo 4 Перекидной|" + journal, "Silo 4 Перекидной|" + journal}));
        p.tick();
        QCOMPARE(p.provider.writesTo(blok), QList<int>{written});
    }

    void linkDownNothingIsJournalledOrQueued()
    {
        Panel p;
        p.provider.setReady(false);
        ModalScript modals;
        modals.answer(1);
        modals.answer(1);
        emit p.editor.directionList()->activated(2);
        QTest::mousePress(p.editor.blockButton(), Qt::LeftButton);
        QCOMPARE(modals.seen().size(), 2);
        QVERIFY(p.store.savedTexts.isEmpty());
        p.provider.setReady(true);
        p.tick(2);
        QVERIFY(p.provider.writes().isEmpty());
    }

    void withoutValveNothingHappens()
    {
        Panel p;
        p.editor.setEquipment(nullptr);
        p.editor.refreshState();
        ModalScript modals;
        emit p.editor.directionList()->activated(1);
        QTest::mousePress(p.editor.blockButton(), Qt::LeftButton);
        QTest::mouseClick(p.editor.titleLabel(), Qt::LeftButton);
        QVERIFY(p.store.savedTexts.isEmpty());
    }
};

WEM_TEST_MAIN(TestVisZdvtEditor)
#include "tst_viszdvteditor.moc"
