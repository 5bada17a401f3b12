// The moistener's sub-panel of the unit panel: its values, the set-point entries and the
// road of every command and set-point: link check, the machine panel's rights check, the
// confirmation of a start, the journal record with the value set, and the write at the
// moistener's next refresh.

#include "tests/support/wemtest.h"

#include "core/classregistry.h"
#include "core/vismessagedialog.h"
#include "equipment/eqda301.h"
#include "equipment/qactivelabel.h"
#include "tests/support/captioncheck.h"
#include "tests/support/modalscript.h"
#include "tests/support/panelplant.h"
#include "visual/visda301editor.h"
#include "visual/visuniteditor.h"

#include <QMessageBox>
#include <QInputDialog>
#include <QPointer>
#include <QPushButton>

namespace {

// The widgets of the sub-panels go with deleteLater().
void deletePosted()
{
    // Deferred deletes normally run when control returns to the event loop, which the test
    // functions don't wait for. Sending the events with a null receiver deletes the waiting
    // objects of all receivers at once, so none survive into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

using Row = VisDA301Editor::Row;

// The position of a name is its meaning: tagOf() casts the index to EqDA301::Tag, so a name
// inserted out of order silently shifts the bindings after it. The same list creates the
// provider's tags in MoistenerPanel and again, less one, in the missing-tag test.
const char *const tagNames[] = {
    "Alarm",         "InputDampness",    "Temperature",    "ProductFlow", "WaterFlow",
    "ProductAmount", "WaterAmount",      "RequiredDampness", "AbsoluteWeight", "Calibration",
    "Programme",     "CmdStart",         "CmdStop",        "CmdZero",
};

// The provider knows the tags by their full name, so "CmdStart" becomes "Line.CmdStart". The
// operator's message about a missing tag quotes this full form too.
QString tag(const char *name)
{
    return QStringLiteral("Line.") + QLatin1String(name);
}

// The binding of the tag: tagNames is in the order of EqDA301::Tag.
EqDA301::Tag tagOf(const char *name)
{
    // The loop runs to EqDA301::TagCount, not to the size of the array, so tagNames needs an entry
    // for each enumerator below it.
    for (int which = 0; which < EqDA301::TagCount; ++which) {
        if (qstrcmp(tagNames[which], name) == 0)
            return EqDA301::Tag(which);
    }
    // A misspelt name ends the test run here instead of passing as some other tag. The return
    // below only gives the function a value on every path.
    qFatal("no such tag");
    return EqDA301::TagCount;
}

// The common beginning of the operation texts. It holds the unit's title and the moistener's
// title, so it must change along with either, and it ends with the separator so that the rows
// append just their last words.
const QString rights = QStringLiteral("Mchb~Silo 4 Увлажнитель~Режим работы~");

// The moistener panel of a running plant: the moistener "Увлажнитель" of the unit
// "Silo 4", every tag present with the values the test sets, the plant's warning bell,
// and the panel of a station where "Иванов" is logged in.
struct MoistenerPanel : PanelPlant
{
    // The editor is declared after the device and above the PanelPlant base, so it is destroyed
    // first, while the controller and the project it was given in init() still exist.
    EqDA301 *device = add(new EqDA301, QStringLiteral("DA1"));
    VisDA301Editor editor;

    MoistenerPanel()
    {
        // This title follows "Silo 4 " in the rights texts, the journal rows and the panel's
        // heading; another title here would make the rights rows fail.
        device->setTitle(QStringLiteral("Увлажнитель"));
        // Every register starts at 0, so a test that sets nothing has all commands off and
        // programme 0.
        for (const char *name : tagNames)
            provider.addTag(tag(name), IWemCurrentTag::TagInt, 0);
        group.setBeepTagName(QStringLiteral("BEEP"));
        // The group is given the bell's short name, while the provider needs the full one with the
        // "Line." prefix.
        provider.addTag(QStringLiteral("Line.BEEP"), IWemCurrentTag::TagInt, 0);
        // The plant runs and ticks once before the panel is attached, so the moistener has had a
        // refresh by the first press. A toggle pressed while the registers are unread is answered
        // with a message instead of a command.
        run();
        tick();
        editor.init(&controller, &project);
        editor.setEquipment(device);
    }
    // The moistener reads it at the next tick; the panel shows it at its next refresh.
    void set(const char *name, int value)
    {
        // The order matters: provider, then moistener, then panel. When two registers have to
        // change in the same tick, the tests set the first directly on the provider and use set()
        // for the last, as with the programme and the calibration.
        provider.setValue(tag(name), value);
        tick();
        editor.refreshState();
    }
    QString shown(int row) const { return editor.valueLabel(row)->text(); }
    void clickValue(int row) { QTest::mouseClick(editor.valueLabel(row), Qt::LeftButton); }
    QPushButton *button(const QString &name) const
    {
        // Any name other than "start" and "stop" falls through to the zero button, so a misspelt
        // action would press that one.
        return name == QLatin1String("start")  ? editor.startButton()
               : name == QLatin1String("stop") ? editor.stopButton()
                                               : editor.zeroButton();
    }
    // "start", "stop", "zero": a press on the button; "row N": a click on the value of
    // row N.
    void give(const QString &action)
    {
        // "row 7" is split at the space and the 7 becomes the row number. Buttons get only a press
        // because their command goes out on the press, not on the release; a value label gets a
        // full click.
        if (action.startsWith(QLatin1String("row")))
            clickValue(action.section(QLatin1Char(' '), 1).toInt());
        else
            QTest::mousePress(button(action), Qt::LeftButton);
    }
    // Values written to the tag so far (one refresh after they were queued).
    QList<QVariant> writesTo(const char *name)
    {
        // The tick makes this call more than a query: it lets a queued value go out and the
        // moistener read its registers. A test that checks that nothing has been written yet must
        // look at provider.writes() before calling this.
        tick();
        QList<QVariant> values;
        for (const FakeTagProvider::Write &w : provider.writes()) {
            if (w.name == tag(name))
                values << w.value;
        }
        // The list is the whole history of the tag since the panel was built, in writing order. A
        // command given and taken back therefore reads {1, 0}, not just the last value.
        return values;
    }
};

// Answers a number dialog with the entry after checking its title, preset and range.
struct DialogSeen
{
    // What enter() found in the dialog before typing. The limits and the preset of an integer
    // dialog are widened to double so that one set of fields serves both kinds; decimals then
    // stays 0. The starting mode, TextInput, matches neither expected mode, so a dialog that never
    // opened fails the comparison.
    QString title;
    QString label;
    double preset = 0;
    double minimum = 0;
    double maximum = 0;
    int decimals = 0;
    QInputDialog::InputMode mode = QInputDialog::TextInput;
};

// Builds the answer for one number dialog. The lambda copies its arguments but keeps the bare
// pointer, so the DialogSeen must outlive the moment the dialog is answered. With accept false the
// entry is typed in all the same and the dialog is then cancelled.
std::function<int(QDialog *)> enter(double entry, DialogSeen *seen, bool accept = true)
{
    return [=](QDialog *d) {
        auto *dialog = qobject_cast<QInputDialog *>(d);
        // A dialog of another kind is rejected and leaves the DialogSeen untouched, so the checks
        // on title and mode in the test report it.
        if (!dialog)
            return int(QDialog::Rejected);
        seen->title = dialog->windowTitle();
        seen->label = dialog->labelText();
        seen->mode = dialog->inputMode();
        if (dialog->inputMode() == QInputDialog::IntInput) {
            // The preset has to be read before setIntValue() below replaces it.
            seen->preset = dialog->intValue();
            seen->minimum = dialog->intMinimum();
            seen->maximum = dialog->intMaximum();
            // QInputDialog holds the value within its own limits here: with a maximum of 10 an
            // entry of 11 arrives as 10.
            dialog->setIntValue(int(entry));
        } else {
            seen->preset = dialog->doubleValue();
            seen->minimum = dialog->doubleMinimum();
            seen->maximum = dialog->doubleMaximum();
            seen->decimals = dialog->doubleDecimals();
            // The double dialog clamps in the same way, so the refusals in setPointEntries can
            // only be reached when its limits are wider than the permitted range.
            dialog->setDoubleValue(entry);
        }
        return int(accept ? QDialog::Accepted : QDialog::Rejected);
    };
}

// The commands and set-points of the panel with the right each asks, its confirmation and
// its record: the machine's right words of the like commands, "Уставка~…" for a
// set-point; a start is confirmed, its taking back is not.
void addCommandRows()
{
    // Two tests share these rows: one follows the accepted road to the write, the other needs only
    // the action and expects a refusal. "current" is the raw register before the action and
    // "written" the raw register after it, while "entry" is what the operator types.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("tagName");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("programme");
    QTest::addColumn<double>("entry");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("question"); // empty: no confirmation
    QTest::addColumn<QString>("journal");
    QTest::addColumn<int>("written");
    // The last word names the button, not the value sent: taking a start back writes 0 but still
    // asks the right that ends in "Вкл".
    const QString start = rights + "Ручное управление~Вкл";
    const QString stop = rights + "Ручное управление~Выкл";
    QTest::newRow("Старт") << "start" << "CmdStart" << 0 << 3 << 0.0 << start << "Выполнить пуск увлажнителя?"
                           << "Старт - Вкл." << 1;
    // The register already holds 1, so the same press writes 0 and is recorded as "Выкл.". The
    // empty question expects that no confirmation appears.
    QTest::newRow("Старт taken back") << "start" << "CmdStart" << 1 << 3 << 0.0 << start << "" << "Старт - Выкл."
                                      << 0;
    QTest::newRow("Стоп") << "stop" << "CmdStop" << 0 << 3 << 0.0 << stop << "" << "Стоп - Вкл." << 1;
    QTest::newRow("Стоп taken back") << "stop" << "CmdStop" << 1 << 3 << 0.0 << stop << "" << "Стоп - Выкл." << 0;
    QTest::newRow("Обнуление") << "zero" << "CmdZero" << 0 << 3 << 0.0 << rights + "Обнуление" << ""
                               << "Обнуление - Вкл." << 1;
    // The register counts tenths: 160 is shown as 16.0, and the entry 14.5 is written as 145. The
    // journal keeps the operator's figure, not the raw one.
    QTest::newRow("required moisture")
        << QString("row %1").arg(Row::RequiredDampnessRow) << "RequiredDampness" << 160 << 3 << 14.5
        << rights + "Уставка~Требуемая влажность" << "" << "Требуемая выходная влажность, % = 14.5" << 145;
    // With programme 10 the calibration register is a plain moisture in tenths, so 12.3 is written
    // as 123 with no sign conversion.
    QTest::newRow("fixed input moisture")
        << QString("row %1").arg(Row::Calibration10Row) << "Calibration" << 255 << 10 << 12.3
        << rights + "Уставка~Калибровка" << ""
        << "Уст. фиксированная влажность продукта на входе (прог=10), % = 12.3" << 123;
    // With programmes 0 to 9 the same register is a signed byte in tenths: -0.5 is -5, and 256 - 5
    // gives 251. The current 255 stands for -0.1.
    QTest::newRow("calibration minus 0.5")
        << QString("row %1").arg(Row::Calibration09Row) << "Calibration" << 255 << 3 << -0.5
        << rights + "Уставка~Калибровка" << "" << "Уст. калибровочное значение влажности (прог=0-9), % = -0.5" << 251;
    QTest::newRow("programme") << QString("row %1").arg(Row::ProgrammeRow) << "Programme" << 3 << 3 << 7.0
                               << rights + "Уставка~Программа" << "" << "Номер программы = 7" << 7;
}

} // namespace

// Each test function builds its own editor as a local or heap object, so no register, journal row
// or open dialog is carried over. The tests work from outside: they set registers in the fake
// provider, use the mouse on the panel, and read back labels, dialogs, journal rows and writes.
class TestVisDA301Editor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerComponentClasses(); }
    // Qt Test calls this after every data row, not just after every function, so the widgets of
    // one row are gone before the next begins.
    void cleanup() { deletePosted(); }

    // --- What the panel shows ---

    void refreshShowsEveryValue()
    {
        MoistenerPanel panel;
        // The values differ from each other, so a label wired to the wrong register shows up. They
        // also cover the scales: tenths (153 is 15.3), hundredths (7 is 0.07) and whole numbers
        // (450), and a negative register. The trailing space belongs to the label's text.
        const struct
        {
            const char *tag;
            int value;
            int row;
            const char *shown;
        } rows[] = {
            {"InputDampness", 153, Row::InputDampnessRow, "15.3 "},
            {"Temperature", -25, Row::TemperatureRow, "-2.5 "},
            {"ProductFlow", 1005, Row::ProductFlowRow, "100.5 "},
            {"WaterFlow", 450, Row::WaterFlowRow, "450 "},
            {"ProductAmount", 12345, Row::ProductAmountRow, "123.45 "},
            {"WaterAmount", 7, Row::WaterAmountRow, "0.07 "},
            {"RequiredDampness", 160, Row::RequiredDampnessRow, "16.0 "},
            {"AbsoluteWeight", 99999, Row::AbsoluteWeightRow, "999.99 "},
            {"Programme", 3, Row::ProgrammeRow, "3 "},
        };
        // All the registers are set before one single tick, so the panel has to show them all from
        // the same refresh.
        for (const auto &r : rows)
            panel.provider.setValue(tag(r.tag), r.value);
        panel.tick();
        panel.editor.refreshState();
        for (const auto &r : rows)
            QCOMPARE(panel.shown(r.row), QString::fromUtf8(r.shown));
    }

    void calibrationRowsByProgramme_data()
    {
        // The programme decides which of the two rows is filled; the other stays empty. For 0 to 9
        // the raw values 0 to 50 are positive tenths and 206 to 255 are negative ones, so 206 -
        // 256 = -50 shows as -5.0. The rows at 51 and 205 pin the edges of the gap between, shown
        // as dashes.
        QTest::addColumn<int>("programme");
        QTest::addColumn<int>("raw");
        QTest::addColumn<QString>("fixedRow");
        QTest::addColumn<QString>("signedRow");
        QTest::newRow("255 is minus 0.1") << 3 << 255 << "" << "-0.1 ";
        QTest::newRow("206 is minus 5.0") << 0 << 206 << "" << "-5.0 ";
        QTest::newRow("50 is plus 5.0") << 9 << 50 << "" << "5.0 ";
        QTest::newRow("zero") << 3 << 0 << "" << "0.0 ";
        QTest::newRow("51 is no calibration") << 3 << 51 << "" << "--- ";
        QTest::newRow("100 is no calibration") << 3 << 100 << "" << "--- ";
        QTest::newRow("205 is no calibration") << 3 << 205 << "" << "--- ";
        // The same 255 that reads -0.1 under programme 3 is 25.5 here, because programme 10 takes
        // the register without a sign.
        QTest::newRow("programme 10: the raw value") << 10 << 255 << "25.5 " << "";
        QTest::newRow("programme 10: fixed moisture") << 10 << 123 << "12.3 " << "";
    }

    void calibrationRowsByProgramme()
    {
        QFETCH(int, programme);
        QFETCH(int, raw);
        QFETCH(QString, fixedRow);
        QFETCH(QString, signedRow);
        MoistenerPanel panel;
        // The programme goes to the provider first without a tick of its own; set() then brings
        // both registers to the moistener together.
        panel.provider.setValue(tag("Programme"), programme);
        panel.set("Calibration", raw);
        QCOMPARE(panel.shown(Row::Calibration10Row), fixedRow);
        QCOMPARE(panel.shown(Row::Calibration09Row), signedRow);
    }

    void titles_data()
    {
        QTest::addColumn<int>("where"); // 0 in the unit, 1 outside, 2 none
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        QTest::newRow("in a unit") << 0 << "Увлажнитель" << "Silo 4 Увлажнитель";
        QTest::newRow("untitled in a unit") << 0 << "" << "Silo 4";
        QTest::newRow("outside a unit") << 1 << "Увлажнитель" << "- Увлажнитель";
        QTest::newRow("no moistener") << 2 << "" << "-----";
    }

    void titles()
    {
        QFETCH(int, where);
        QFETCH(QString, title);
        QFETCH(QString, shown);
        EquipmentPlant plant;
        EqDA301 loose;
        // A moistener added to the plant belongs to the unit "Silo 4"; the loose one has no unit,
        // which gives the leading dash. It is declared before the editor, so it outlives the
        // editor that shows it.
        EqDA301 *device = where == 0 ? plant.add(new EqDA301) : where == 1 ? &loose : nullptr;
        if (device)
            device->setTitle(title);
        VisDA301Editor editor;
        QCOMPARE(editor.titleLabel()->text(), QStringLiteral("???"));
        editor.setEquipment(device);
        QCOMPARE(editor.titleLabel()->text(), shown);
    }

    void beforeAMoistenerEveryValueIsAQuestionMark()
    {
        VisDA301Editor editor;
        // The labels are built with "0", and only a refresh turns them into "?". Here the mark has
        // no trailing space; a moistener whose registers are unread gives "? " instead.
        for (int row = 0; row < Row::RowCount; ++row)
            QCOMPARE(editor.valueLabel(row)->text(), QStringLiteral("0"));
        editor.refreshState();
        for (int row = 0; row < Row::RowCount; ++row)
            QCOMPARE(editor.valueLabel(row)->text(), QStringLiteral("?"));
        QCOMPARE(editor.titleLabel()->text(), QStringLiteral("???"));
    }

    void layout()
    {
        VisDA301Editor editor;
        // The panel widget is made without a parent, so it can be placed in the column of the unit
        // panel.
        QVERIFY(!editor.panelWidget()->parent());
        QCOMPARE(editor.startButton()->text(), QStringLiteral("Старт"));
        QCOMPARE(editor.stopButton()->text(), QStringLiteral("Стоп"));
        QCOMPARE(editor.zeroButton()->text(), QStringLiteral("Обнуление"));
        // In the unit panel's column a one-line title is a bar of 25 pixels.
        QWidget *panel = editor.panelWidget();
        // The height is asked for the real column width, since a wrapped title would change it.
        // The layout must then be settled before the title's height means anything.
        panel->resize(VisUnitEditor::PanelWidth, panel->heightForWidth(VisUnitEditor::PanelWidth));
        wemtest::settleLayout(panel);
        QCOMPARE(editor.titleLabel()->height(), 25);
        const struct
        {
            int row;
            QColor background;
        } backgrounds[] = {
            {Row::InputDampnessRow, Qt::white}, {Row::TemperatureRow, Qt::yellow},
            {Row::WaterFlowRow, Qt::cyan},      {Row::WaterAmountRow, Qt::cyan},
            {Row::ProgrammeRow, Qt::lightGray},
        };
        for (const auto &b : backgrounds) {
            QActiveLabel *label = editor.valueLabel(b.row);
            QCOMPARE(label->palette().color(QPalette::Window), b.background);
            // A label paints its palette's Window colour only with autoFillBackground set, so
            // checking the palette alone would pass on a label that shows no colour.
            QVERIFY(label->autoFillBackground());
            QCOMPARE(label->alignment(), Qt::AlignRight | Qt::AlignVCenter);
        }
        QCOMPARE(VisDA301Editor::caption(Row::ProgrammeRow), QStringLiteral("Номер программы"));
    }

    // --- Set-points ---

    void setPointEntries_data()
    {
        // "current" is the raw register that the preset is derived from, and "preset" is the
        // figure the dialog must open with. The value -1 can mark a refusal because the raw values
        // written are never negative: a negative calibration goes out as a byte from 206 to 255.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("tagName");
        QTest::addColumn<int>("programme");
        QTest::addColumn<int>("current");
        QTest::addColumn<double>("preset");
        QTest::addColumn<double>("entry");
        QTest::addColumn<int>("written"); // -1: refused, nothing written
        QTest::addColumn<QString>("refusal");

        const QString none;
        QTest::newRow("required moisture") << int(Row::RequiredDampnessRow) << "RequiredDampness" << 3 << 160 << 16.0
                                           << 14.5 << 145 << none;
        // The upper limit in the message is the largest 32-bit signed integer in tenths:
        // 2147483647 / 10 = 214748364.7. The entry would need 3000000000.
        QTest::newRow("required moisture beyond the register")
            << int(Row::RequiredDampnessRow) << "RequiredDampness" << 3 << 160 << 16.0 << 300000000.0 << -1
            << "Значение 300000000.0 вне допустимого диапазона (от 0.0 до 214748364.7). Значение не записано.";
        QTest::newRow("fixed input moisture") << int(Row::Calibration10Row) << "Calibration" << 10 << 255 << 25.5
                                              << 12.3 << 123 << none;
        QTest::newRow("calibration minus 0.5") << int(Row::Calibration09Row) << "Calibration" << 3 << 255 << -0.1
                                               << -0.5 << 251 << none;
        // The two ends of the range are themselves accepted: -5.0 is -50, written as 256 - 50 =
        // 206, and 5.0 is written as 50.
        QTest::newRow("calibration minus 5.0") << int(Row::Calibration09Row) << "Calibration" << 3 << 0 << 0.0
                                               << -5.0 << 206 << none;
        QTest::newRow("calibration plus 5.0") << int(Row::Calibration09Row) << "Calibration" << 3 << 0 << 0.0 << 5.0
                                              << 50 << none;
        // Both fit a byte, but the moistener would read 21.0 as -4.6, and 30 used to
        // be written as 0.
        QTest::newRow("calibration 21.0 is refused")
            << int(Row::Calibration09Row) << "Calibration" << 3 << 10 << 1.0 << 21.0 << -1
            << "Значение 21.0 вне допустимого диапазона (от -5.0 до 5.0). Значение не записано.";
        QTest::newRow("calibration 30 is refused")
            << int(Row::Calibration09Row) << "Calibration" << 3 << 10 << 1.0 << 30.0 << -1
            << "Значение 30.0 вне допустимого диапазона (от -5.0 до 5.0). Значение не записано.";
        // One step beyond the lower end: -5.1 would become 256 - 51 = 205, a raw value the panel
        // shows as dashes rather than as a calibration.
        QTest::newRow("calibration minus 5.1 is refused")
            << int(Row::Calibration09Row) << "Calibration" << 3 << 10 << 1.0 << -5.1 << -1
            << "Значение -5.1 вне допустимого диапазона (от -5.0 до 5.0). Значение не записано.";
        QTest::newRow("programme") << int(Row::ProgrammeRow) << "Programme" << 3 << 3 << 3.0 << 7.0 << 7 << none;
        QTest::newRow("programme 10") << int(Row::ProgrammeRow) << "Programme" << 3 << 3 << 3.0 << 10.0 << 10 << none;
    }

    void setPointEntries()
    {
        QFETCH(int, row);
        QFETCH(QString, tagName);
        QFETCH(int, programme);
        QFETCH(int, current);
        QFETCH(double, preset);
        QFETCH(double, entry);
        QFETCH(int, written);
        QFETCH(QString, refusal);

        MoistenerPanel panel;
        const QByteArray name = tagName.toLatin1();
        panel.provider.setValue(tag("Programme"), programme);
        panel.set(name.constData(), current);

        DialogSeen seen;
        ModalScript modals;
        // The answers are used in the order they are queued: first the entry, then, for a refused
        // value, the message box with the permitted range.
        modals.answer(enter(entry, &seen));
        if (written < 0)
            modals.answer(QMessageBox::Ok);
        panel.clickValue(row);

        QCOMPARE(seen.title, VisDA301Editor::caption(row));
        QVERIFY(seen.label.isEmpty());
        QCOMPARE(seen.preset, preset);
        // The programme is limited by the dialog itself, so its range is checked here. The tenths
        // are checked after the dialog closes, which is why their limits appear in the refusal
        // text instead.
        if (row == Row::ProgrammeRow) {
            QCOMPARE(seen.mode, QInputDialog::IntInput);
            QCOMPARE(seen.minimum, 0.0);
            QCOMPARE(seen.maximum, 10.0);
        } else {
            QCOMPARE(seen.mode, QInputDialog::DoubleInput);
            QCOMPARE(seen.decimals, 1);
        }
        QCOMPARE(modals.pending(), 0);
        if (written < 0) {
            QCOMPARE(modals.seen().size(), 2);
            QCOMPARE(modals.seen().at(1).title, VisDA301Editor::caption(row));
            QCOMPARE(modals.seen().at(1).text, refusal);
            // writesTo() lets the moistener refresh first, so an empty list means that nothing was
            // queued, not that the write is still to come.
            QVERIFY(panel.writesTo(name.constData()).isEmpty());
        } else {
            QCOMPARE(modals.seen().size(), 1);
            QCOMPARE(panel.writesTo(name.constData()), QList<QVariant>{written});
        }
    }

    void theProgrammeDialogCannotGoBeyondTen()
    {
        MoistenerPanel panel;
        DialogSeen seen;
        ModalScript modals;
        // The entry of 11 is clamped by the dialog, so it is accepted as a permitted number and
        // exactly one write follows, without a refusal.
        modals.answer(enter(11, &seen));
        panel.clickValue(Row::ProgrammeRow);
        const QList<QVariant> writes = panel.writesTo("Programme");
        QCOMPARE(writes.size(), 1);
        QVERIFY(writes.first().toInt() <= 10);
    }

    void cancelWritesNothing_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("required moisture") << int(Row::RequiredDampnessRow);
        // The programme is 0 here, so this row's value is empty, yet a click on it still opens the
        // entry.
        QTest::newRow("fixed moisture") << int(Row::Calibration10Row);
        QTest::newRow("calibration") << int(Row::Calibration09Row);
        QTest::newRow("programme") << int(Row::ProgrammeRow);
    }

    void cancelWritesNothing()
    {
        QFETCH(int, row);
        MoistenerPanel panel;
        DialogSeen seen;
        ModalScript modals;
        modals.answer(enter(4, &seen, false));
        panel.clickValue(row);
        QCOMPARE(modals.seen().size(), 1);
        panel.tick();
        // The check covers the writes to all tags, not just the one behind the row.
        QVERIFY(panel.provider.writes().isEmpty());
    }

    // No ModalScript: a dialog would fail the test.
    void readOnlyRowsOpenNothing()
    {
        MoistenerPanel panel;
        for (int row : {Row::InputDampnessRow, Row::TemperatureRow, Row::ProductFlowRow, Row::WaterFlowRow,
                        Row::ProductAmountRow, Row::WaterAmountRow, Row::AbsoluteWeightRow})
            panel.clickValue(row);
        panel.tick();
        QVERIFY(panel.provider.writes().isEmpty());
    }

    // --- Commands ---

    void commandsToggle_data()
    {
        QTest::addColumn<QString>("tagName");
        // The index into the array of buttons in the order start, stop, zero; QFETCH cannot fetch
        // a widget that is yet to be built.
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("start") << "CmdStart" << 0 << true;
        QTest::newRow("stop") << "CmdStop" << 1 << false;
        QTest::newRow("zero") << "CmdZero" << 2 << false;
    }

    void commandsToggle()
    {
        QFETCH(QString, tagName);
        QFETCH(int, button);
        QFETCH(bool, confirmed);
        MoistenerPanel panel;
        ModalScript modals;
        if (confirmed)
            modals.answer(answerConfirmation(true));
        const QByteArray name = tagName.toLatin1();
        QPushButton *buttons[] = {panel.editor.startButton(), panel.editor.stopButton(), panel.editor.zeroButton()};
        QPushButton *pressed = buttons[button];

        panel.editor.refreshState();
        QVERIFY(!pressed->isDown());
        QTest::mousePress(pressed, Qt::LeftButton);
        // The release leaves no mouse press behind, so the isDown() checked further on can only
        // come from the reported register.
        QTest::mouseRelease(pressed, Qt::LeftButton);
        QCOMPARE(modals.pending(), 0);
        QCOMPARE(panel.writesTo(name.constData()), QList<QVariant>{1});

        // The moistener reports the command; the button is shown down and the next press
        // takes it back.
        panel.set(name.constData(), 1);
        // The button mirrors the register that set() has just reported. This state also decides
        // the next press: from 1 it sends 0.
        QVERIFY(pressed->isDown());
        for (QPushButton *other : buttons) {
            if (other != pressed)
                QVERIFY(!other->isDown());
        }
        // Taking a start back is not confirmed.
        QTest::mousePress(pressed, Qt::LeftButton);
        // The count includes the first press, so it stays at 1 for a start; a second confirmation
        // would have raised it.
        QCOMPARE(modals.seen().size(), confirmed ? 1 : 0);
        QCOMPARE(panel.writesTo(name.constData()), (QList<QVariant>{1, 0}));
    }

    void togglesWaitForTheRegisterReadAfterTheLinkCameBack_data()
    {
        QTest::addColumn<QString>("tagName");
        QTest::addColumn<int>("button");
        QTest::newRow("stop while stopping") << "CmdStop" << 1;
        QTest::newRow("start while starting") << "CmdStart" << 0;
        QTest::newRow("zero while zeroing") << "CmdZero" << 2;
    }

    void togglesWaitForTheRegisterReadAfterTheLinkCameBack()
    {
        QFETCH(QString, tagName);
        QFETCH(int, button);
        const QByteArray name = tagName.toLatin1();
        MoistenerPanel panel;
        panel.set(name.constData(), 1);
        // A value besides the command, to show that the whole panel forgets and later regains its
        // readings. 215 is 21.5 in tenths.
        panel.set("Temperature", 215);
        QPushButton *buttons[] = {panel.editor.startButton(), panel.editor.stopButton(), panel.editor.zeroButton()};
        QPushButton *pressed = buttons[button];
        QVERIFY(pressed->isDown());

        // The link drops: the moistener's next refresh forgets its registers. It is back
        // before the moistener has read them again.
        panel.provider.setReady(false);
        // The tick has to fall while the provider is not ready: this is the refresh in which the
        // registers are forgotten. Without it the panel would still hold the 1 from before.
        panel.tick();
        panel.provider.setReady(true);
        // Only the panel is refreshed, not the plant, so the link is up while the registers are
        // still unread. That is the state the press below is meant to hit.
        panel.editor.refreshState();
        QVERIFY(!pressed->isDown());
        QCOMPARE(panel.shown(Row::TemperatureRow), QStringLiteral("? "));

        ModalScript modals;
        modals.answer(QMessageBox::Ok);
        QTest::mousePress(pressed, Qt::LeftButton);
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().text, QStringLiteral("Состояние устройства ещё не прочитано после восстановления связи. Команда не отправлена."));
        // A toggle from the reset 0 would have sent 1: the command given a second time.
        QVERIFY(panel.writesTo(name.constData()).isEmpty());

        panel.editor.refreshState();
        QVERIFY(pressed->isDown());
        QCOMPARE(panel.shown(Row::TemperatureRow), QStringLiteral("21.5 "));
        QTest::mousePress(pressed, Qt::LeftButton);
        // The toggle now starts from the 1 that was read, so it sends 0, and this is the first
        // write in the history.
        QCOMPARE(panel.writesTo(name.constData()), QList<QVariant>{0});
    }

    void aPanelDeletedWhileAnEntryIsAskedQueuesNothing_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("required moisture") << int(Row::RequiredDampnessRow);
        QTest::newRow("calibration, programme 10") << int(Row::Calibration10Row);
        QTest::newRow("calibration, programmes 0 to 9") << int(Row::Calibration09Row);
        QTest::newRow("programme") << int(Row::ProgrammeRow);
    }
    void aPanelDeletedWhileAnEntryIsAskedQueuesNothing()
    {
        // The project is stopped while the operator types: the panel goes with it.
        QFETCH(int, row);
        MoistenerPanel panel;
        // The second editor, on the heap, is the one to be deleted; the panel's own editor lives
        // on as a member. QPointer becomes null with the deletion, which the test checks after the
        // click.
        QPointer<VisDA301Editor> editor = new VisDA301Editor;
        editor->init(&panel.controller, &panel.project);
        editor->setEquipment(panel.device);
        QActiveLabel *value = editor->valueLabel(row);
        ModalScript modals;
        DialogSeen seen;
        // The editor is deleted while its own click is still waiting for this dialog, and the
        // entry is accepted afterwards. 1 is within the range for each of the rows, so an empty
        // list of writes can't be put down to a refused value.
        modals.answer([&](QDialog *d) {
            delete editor.data();
            return enter(1, &seen)(d);
        });
        QTest::mouseClick(value, Qt::LeftButton);
        QVERIFY(editor.isNull());
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY(panel.writesTo("RequiredDampness").isEmpty());
        QVERIFY(panel.writesTo("Calibration").isEmpty());
        QVERIFY(panel.writesTo("Programme").isEmpty());
    }

    // --- The road of the commands and set-points ---

    void commandTakesTheRightsCheckConfirmationJournalAndWrite_data() { addCommandRows(); }
    void commandTakesTheRightsCheckConfirmationJournalAndWrite()
    {
        QFETCH(QString, action);
        QFETCH(QString, tagName);
        QFETCH(int, current);
        QFETCH(int, programme);
        QFETCH(double, entry);
        QFETCH(QString, right);
        QFETCH(QString, question);
        QFETCH(QString, journal);
        QFETCH(int, written);
        MoistenerPanel panel;
        const QByteArray name = tagName.toLatin1();
        panel.provider.setValue(tag("Programme"), programme);
        panel.set(name.constData(), current);
        // Only the exact operation text passes: a wrong one would bring the refusal.
        panel.allowOnly(right);
        ModalScript modals;
        QString asked;
        bool bellOffered = false;
        if (!question.isEmpty())
            modals.answer(answerConfirmation(true, &asked, &bellOffered));
        DialogSeen seen;
        if (action.startsWith("row"))
            modals.answer(enter(entry, &seen));
        // Whether the value was queued as the journal row was written.
        QList<bool> queuedAtJournal;
        // The hook runs as the journal row is saved and notes whether the tag already has a write
        // waiting. A single false proves both that there was one record and that it came before
        // the value was queued.
        panel.store.onSavedText = [&] {
            queuedAtJournal << panel.device->tag(tagOf(name.constData())).writePending;
        };

        panel.give(action);
        QCOMPARE(modals.pending(), 0);
        QCOMPARE(asked, question);
        // The bell is offered only in the confirmation, so the rows without a question must leave
        // this false.
        QCOMPARE(bellOffered, !question.isEmpty());
        QCOMPARE(panel.journal(), QStringList{"Silo 4 Увлажнитель|" + journal});
        QCOMPARE(panel.store.savedTexts.first().messageText, QString("Изменение режима работы"));
        QCOMPARE(panel.store.savedTexts.first().userId, 12);
        // Journalled before it is queued; written at the moistener's next refresh.
        QCOMPARE(queuedAtJournal, QList<bool>{false});
        // This has to stand before writesTo(), whose tick sends the queued value out.
        QVERIFY(panel.provider.writes().isEmpty());
        QCOMPARE(panel.writesTo(name.constData()), QList<QVariant>{written});
        // Counts the writes to all tags, so a second register touched by the same action would be
        // noticed.
        QCOMPARE(panel.provider.writes().size(), 1);
    }

    // Refused by a deny rule for every machine, or nobody logged in: nothing goes out,
    // no value is asked, only the check's refusal shows.
    void refusedRightSendsNothing_data() { addCommandRows(); }
    void refusedRightSendsNothing()
    {
        QFETCH(QString, action);
        // Both cases must end in the same refusal. The mask "Mchb~*" covers every right in the
        // table, since they all begin with that word.
        for (const bool nobody : {false, true}) {
            MoistenerPanel panel;
            if (nobody)
                panel.project.user()->clear();
            else
                panel.denyOnly(QStringLiteral("Mchb~*"));
            ModalScript modals;
            modals.answer(VisMessageDialog::ResultOk);
            panel.give(action);
            QCOMPARE(modals.pending(), 0);
            // A single dialog shows that the rights are checked first: a start would otherwise
            // have brought its confirmation and a set-point its entry.
            QCOMPARE(modals.seen().size(), 1);
            QCOMPARE(modals.seen().first().text, QString("Недостаточно прав на выполнение операции!"));
            QVERIFY(panel.store.savedTexts.isEmpty());
            panel.tick(2);
            QVERIFY(panel.provider.writes().isEmpty());
        }
    }

    void declinedStartSendsNothing()
    {
        MoistenerPanel panel;
        ModalScript modals;
        modals.answer(answerConfirmation(false));
        panel.give(QStringLiteral("start"));
        QCOMPARE(modals.seen().size(), 1);
        // The class name tells that the dialog declined was the confirmation and not a refusal or
        // an error message.
        QCOMPARE(modals.seen().first().className, QString("VisMchbControlConfirm"));
        QVERIFY(panel.store.savedTexts.isEmpty());
        panel.tick(2);
        QVERIFY(panel.provider.writes().isEmpty());
    }

    void secondPressWhileConfirmingSendsOnce()
    {
        MoistenerPanel panel;
        ModalScript modals;
        // While the confirmation is open the operator tries the start again, the stop and a
        // set-point. The release comes first because the button is still held from the press that
        // opened the dialog.
        modals.answer([&](QDialog *d) {
            QTest::mouseRelease(panel.editor.startButton(), Qt::LeftButton);
            QTest::mousePress(panel.editor.startButton(), Qt::LeftButton);
            QTest::mousePress(panel.editor.stopButton(), Qt::LeftButton);
            panel.clickValue(Row::ProgrammeRow);
            return answerConfirmation(true)(d);
        });
        panel.give(QStringLiteral("start"));
        // None of the inner actions may open a dialog of its own, and after the confirmation only
        // the first press counts: one journal row and one write.
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(panel.journal(), QStringList{"Silo 4 Увлажнитель|Старт - Вкл."});
        QCOMPARE(panel.writesTo("CmdStart"), QList<QVariant>{1});
        QCOMPARE(panel.provider.writes().size(), 1);
    }

    void withoutLinkTheOperatorIsToldAndNothingIsQueued_data()
    {
        QTest::addColumn<bool>("tagMissing");
        QTest::addColumn<bool>("setPoint");
        QTest::addColumn<QString>("message");
        const QString noLink = QStringLiteral("Нет связи с контроллером. Команда не отправлена.");
        QTest::newRow("command, provider not ready") << false << false << noLink;
        QTest::newRow("set-point, provider not ready") << false << true << noLink;
        QTest::newRow("command, tag missing")
            << true << false << QStringLiteral("Тег \"Line.CmdStart\" не найден. Команда не отправлена.");
        QTest::newRow("set-point, tag missing")
            << true << true << QStringLiteral("Тег \"Line.RequiredDampness\" не найден. Команда не отправлена.");
    }

    void withoutLinkTheOperatorIsToldAndNothingIsQueued()
    {
        QFETCH(bool, tagMissing);
        QFETCH(bool, setPoint);
        QFETCH(QString, message);
        MoistenerPanel panel;
        if (tagMissing) {
            // The same tag list but the one commanded.
            panel.provider.clearTags();
            for (const char *name : tagNames) {
                // The plant is already running when the tags are replaced, so the commanded tag
                // disappears from a moistener that had it before.
                if (qstrcmp(name, setPoint ? "RequiredDampness" : "CmdStart") != 0)
                    panel.provider.addTag(tag(name), IWemCurrentTag::TagInt, 0);
            }
        } else {
            // There is no tick after this, so the press must notice the state of the link itself
            // instead of relying on the moistener's next refresh.
            panel.provider.setReady(false);
        }
        ModalScript modals;
        modals.answer(QMessageBox::Ok);
        if (setPoint)
            panel.clickValue(Row::RequiredDampnessRow);
        else
            QTest::mousePress(panel.editor.startButton(), Qt::LeftButton);
        // Told before any entry is asked.
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().text, message);
        // The link is restored and two refreshes pass, so a value that had been queued in spite of
        // the message would go out now. With the link left down, the empty list would prove
        // little.
        panel.provider.setReady(true);
        panel.tick(2);
        QVERIFY(panel.provider.writes().isEmpty());
    }

    void withoutMoistenerNothingHappens()
    {
        // Neither init() nor setEquipment() is called, so the clicks and presses reach an editor
        // with no controller, project or moistener.
        VisDA301Editor editor;
        for (int row : {Row::RequiredDampnessRow, Row::Calibration10Row, Row::Calibration09Row, Row::ProgrammeRow})
            QTest::mouseClick(editor.valueLabel(row), Qt::LeftButton);
        QTest::mousePress(editor.startButton(), Qt::LeftButton);
        QTest::mousePress(editor.stopButton(), Qt::LeftButton);
        QTest::mousePress(editor.zeroButton(), Qt::LeftButton);
        // No dialog came up (it would have failed the test), and the buttons stay up.
        editor.refreshState();
        QCOMPARE(editor.valueLabel(Row::ProgrammeRow)->text(), QStringLiteral("?"));
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in this source file and
// not in a header.
WEM_TEST_MAIN(TestVisDA301Editor)
#include "tst_visda301editor.moc"
