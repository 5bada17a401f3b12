/*
 * Builds the moistener's panel, shows its registers there and turns clicks into commands. Rows are
 * tied together by index: the caption table, the value labels and the click slots share one order.
 * Set points go from a row's slot through sendSetPoint, which asks for the value in a dialog, and
 * the three buttons go through sendToggle, which derives the value from the command register. Both
 * hand sendCommand a link check and a setter. Values travel as whole tenths, and negative
 * calibrations as a byte.
 */
#include "visual/visda301editor.h"

#include "core/wemmodal.h"
#include "equipment/eqda301.h"
#include "equipment/equipmentunit.h"
#include "equipment/qactivelabel.h"
#include "visual/devicecommandcheck.h"
#include "visual/subpanelgrid.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QPushButton>

#include <climits>
#include <cmath>

namespace {

// Caption and background of one panel row; the caption is UTF-8 and is decoded in caption().
struct RowInfo
{
    const char *caption;
    Qt::GlobalColor background;
};

// Indexed by the row constants, so an entry added or moved here needs the same change in the row
// constants and in rowSlots, or captions and clicks land on the wrong values.
const RowInfo rows[VisDA301Editor::RowCount] = {
    {"Влажность продукта на входе, %", Qt::white},
    {"Температура, С", Qt::yellow},
    {"Поток продукта, т/ч", Qt::white},
    {"Поток воды, л/ч", Qt::cyan},
    {"Количество продукта, т", Qt::white},
    {"Количество воды, м3", Qt::cyan},
    {"Требуемая выходная влажность, %", Qt::white},
    {"Абсолютный вес продукта, ед", Qt::white},
    {"Уст. фиксированная влажность продукта на входе (прог=10), %", Qt::white},
    {"Уст. калибровочное значение влажности (прог=0-9), %", Qt::white},
    {"Номер программы", Qt::lightGray},
};

// The programme whose calibration is a fixed input moisture rather than a signed byte.
constexpr int FixedMoistureProgramme = 10;
// A signed calibration of programmes 0 to 9, in tenths of a percent.
constexpr int CalibrationLimit = 50;

// A scaled value as the panel shows it: fixed point, then one blank.
QString shown(int value, int divisor, int decimals)
{
    // A divisor of 1 prints the whole number and ignores decimals; otherwise 125 with divisor 10
    // and one decimal gives "12.5 ".
    if (divisor == 1)
        return QString::number(value) + QLatin1Char(' ');
    return QString::number(double(value) / divisor, 'f', decimals) + QLatin1Char(' ');
}

// The command toggles in the order StartToggle, StopToggle, ZeroToggle, with the machine's
// right words of the like commands; the start, which can set the moistener going, is
// confirmed as a machine's is.
struct ToggleCommand
{
    // One button's register, the setter that writes it, and the UTF-8 texts for its name, the
    // operator's right and the confirmation; an empty confirmation is passed on as an empty
    // string.
    EqDA301::Tag tag;
    void (EqDA301::*set)(int);
    const char *name;
    const char *rightWord;
    const char *confirmation;
};

const ToggleCommand toggleCommands[] = {
    {EqDA301::CmdStart, &EqDA301::setCmdStart, "Старт", "Ручное управление~Вкл", "пуск увлажнителя"},
    {EqDA301::CmdStop, &EqDA301::setCmdStop, "Стоп", "Ручное управление~Выкл", ""},
    {EqDA301::CmdZero, &EqDA301::setCmdZero, "Обнуление", "Обнуление", ""},
};

QString tenthsText(double tenths)
{
    // Takes a double so that a rounded entry too large for an int can still be quoted in a
    // refusal; -50 gives "-5.0".
    return QString::number(tenths / 10.0, 'f', 1);
}

} // namespace

VisDA301Editor::VisDA301Editor(QObject *parent)
    : VisSubUnitEditor(parent)
    , m_titleLabel(SubPanelGrid::titleLabel(QStringLiteral("???")))
    , m_startButton(SubPanelGrid::button(QStringLiteral("Старт")))
    , m_stopButton(SubPanelGrid::button(QStringLiteral("Стоп")))
    , m_zeroButton(SubPanelGrid::button(QStringLiteral("Обнуление")))
{
    SubPanelGrid table(SubPanelGrid::Captions);
    for (int row = 0; row < RowCount; ++row) {
        table.addCaption(caption(row), row, 0);
        auto *value = new QActiveLabel(QStringLiteral("0"));
        value->setWordWrap(true);
        // At least 20 pixels, and as high as the panel's font needs.
        value->setMinimumHeight(20);
        value->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        value->setBackgroundColor(rows[row].background);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setFrameShape(QFrame::Box);
        value->setFrameShadow(QFrame::Raised);
        value->setAutoFillBackground(true);
        table.addWidget(value, row, 1, 1, Qt::AlignVCenter);
        // Kept by row, because refreshState writes the texts and the connections below pick each
        // label's slot by the same index.
        m_valueLabels[row] = value;
    }

    QFrame *buttonFrame = SubPanelGrid::sunkenBox();
    auto *buttons = new QHBoxLayout(buttonFrame);
    buttons->setContentsMargins(5, 5, 5, 5);
    buttons->setSpacing(3);
    buttons->addWidget(m_startButton);
    buttons->addWidget(m_stopButton);
    buttons->addWidget(m_zeroButton);

    m_panel = SubPanelGrid::panel(m_titleLabel, {table.box(), buttonFrame}, 3);

    using Slot = void (VisDA301Editor::*)();
    // One slot per row, in row order. Rows that only display have slots with empty bodies, so the
    // loop can connect every label without exceptions.
    const Slot rowSlots[RowCount] = {
        &VisDA301Editor::setInputDampness,   &VisDA301Editor::setTemperature,
        &VisDA301Editor::setProductFlow,     &VisDA301Editor::setWaterFlow,
        &VisDA301Editor::setProductAmount,   &VisDA301Editor::setWaterAmount,
        &VisDA301Editor::setRequiredDampness, &VisDA301Editor::setAbsoluteWeight,
        &VisDA301Editor::setCalibration10,   &VisDA301Editor::setCalibration09,
        &VisDA301Editor::setProgramme,
    };
    for (int row = 0; row < RowCount; ++row)
        connect(m_valueLabels[row], &QActiveLabel::MouseReleaseEvent, this, rowSlots[row]);
    // Connected to pressed, not clicked: the command starts as the button goes down, and the value
    // is taken from the register at that moment.
    connect(m_startButton, &QPushButton::pressed, this, &VisDA301Editor::setStart);
    connect(m_stopButton, &QPushButton::pressed, this, &VisDA301Editor::setStop);
    connect(m_zeroButton, &QPushButton::pressed, this, &VisDA301Editor::setZero);
}

VisDA301Editor::~VisDA301Editor()
{
    // Deletion waits for the event loop, so a panel whose own event is still being handled is not
    // destroyed under it.
    if (m_panel)
        m_panel->deleteLater();
}

QWidget *VisDA301Editor::panelWidget() const
{
    return m_panel;
}

QString VisDA301Editor::caption(int row)
{
    // A row outside the table gives an empty string instead of reading past its end.
    return row >= 0 && row < RowCount ? QString::fromUtf8(rows[row].caption) : QString();
}

int VisDA301Editor::signedCalibration(int raw)
{
    // Turns the upper end of the byte into negative tenths: 206 to 255 become -50 to -1, so 251
    // reads as -5, that is -0.5 %. Other values pass unchanged, and 205 stays 205 for the caller
    // to judge.
    return raw >= 256 - CalibrationLimit && raw <= 255 ? raw - 256 : raw;
}

int VisDA301Editor::calibrationByte(int tenths)
{
    // The inverse for entries already limited to -50 to 50: -5 becomes 251, while 5 stays 5. It
    // checks no range itself.
    return tenths < 0 ? tenths + 256 : tenths;
}

void VisDA301Editor::setEquipment(EqDA301 *device)
{
    // Only the title changes here; the values follow at the next refreshState. Null is accepted
    // and leaves dashes as the title.
    m_equipment = device;
    if (!device) {
        m_titleLabel->setText(QStringLiteral("-----"));
        return;
    }
    // The title starts with the owning unit's name and adds the device's own if it has one; a
    // device whose parent is no equipment unit gets "- " and its own title.
    if (auto *unit = qobject_cast<EquipmentUnit *>(device->parent())) {
        m_titleLabel->setText(device->title().isEmpty() ? unit->title()
                                                        : unit->title() + QLatin1Char(' ') + device->title());
    } else {
        m_titleLabel->setText(QStringLiteral("- ") + device->title());
    }
}

void VisDA301Editor::refreshState()
{
    // With no device the numbers of the previous one must not stay on the panel, so all rows turn
    // to "?".
    if (!m_equipment) {
        for (QActiveLabel *label : m_valueLabels)
            label->setText(QStringLiteral("?"));
        return;
    }
    EqDA301 *d = m_equipment;
    // A register not read since the link came back holds nothing of the moistener: its
    // value is shown as unknown, not as the zero it was reset to.
    const auto show = [this, d](int row, EqDA301::Tag tag, int value, int divisor, int decimals) {
        m_valueLabels[row]->setText(d->tag(tag).wasRead() ? shown(value, divisor, decimals) : QStringLiteral("? "));
    };
    // The divisor is the register's scale: moistures, temperature and product flow come in tenths,
    // the amounts and the absolute weight in hundredths, water flow and programme whole. An amount
    // of 1234 is shown as "12.34 ".
    show(InputDampnessRow, EqDA301::InputDampness, d->inputDampness(), 10, 1);
    show(TemperatureRow, EqDA301::Temperature, d->temperature(), 10, 1);
    show(ProductFlowRow, EqDA301::ProductFlow, d->productFlow(), 10, 1);
    show(WaterFlowRow, EqDA301::WaterFlow, d->waterFlow(), 1, 0);
    show(ProductAmountRow, EqDA301::ProductAmount, d->productAmount(), 100, 2);
    show(WaterAmountRow, EqDA301::WaterAmount, d->waterAmount(), 100, 2);
    show(RequiredDampnessRow, EqDA301::RequiredDampness, d->requiredDampness(), 10, 1);
    show(AbsoluteWeightRow, EqDA301::AbsoluteWeight, d->absoluteWeight(), 100, 2);
    show(ProgrammeRow, EqDA301::Programme, d->programme(), 1, 0);

    // The down state mirrors the command register. setDown emits no pressed signal, so showing the
    // state sends no command; an unread register leaves the button up.
    m_startButton->setDown(d->tag(EqDA301::CmdStart).wasRead() && d->cmdStart() != 0);
    m_stopButton->setDown(d->tag(EqDA301::CmdStop).wasRead() && d->cmdStop() != 0);
    m_zeroButton->setDown(d->tag(EqDA301::CmdZero).wasRead() && d->cmdZero() != 0);

    if (!d->tag(EqDA301::Programme).wasRead() || !d->tag(EqDA301::Calibration).wasRead()) {
        // Which of the two calibration rows applies is the programme's to say.
        m_valueLabels[Calibration10Row]->setText(QStringLiteral("? "));
        m_valueLabels[Calibration09Row]->setText(QStringLiteral("? "));
    } else if (d->programme() == FixedMoistureProgramme) {
        // For the fixed moisture the register is plain tenths and must not pass through
        // signedCalibration: 210 means 21.0 here, but -4.6 in the other row. The row that does not
        // apply is blanked.
        m_valueLabels[Calibration10Row]->setText(shown(d->calibration(), 10, 1));
        m_valueLabels[Calibration09Row]->clear();
    } else {
        m_valueLabels[Calibration10Row]->clear();
        const int calibration = signedCalibration(d->calibration());
        // A byte outside the signed range is no calibration the moistener would use.
        const bool unusable = calibration > CalibrationLimit && calibration < 256 - CalibrationLimit;
        // A raw 251 is shown as "-0.5 " and 30 as "3.0 ", while 100 lies between the two halves of
        // the signed range and gives dashes.
        m_valueLabels[Calibration09Row]->setText(unusable ? QStringLiteral("--- ") : shown(calibration, 10, 1));
    }
}

bool VisDA301Editor::tagReachable(EqDA301 *device, int tag, bool computed) const
{
    const auto which = EqDA301::Tag(tag);
    // The register itself is handed over only for computed values, where the new value depends on
    // what was read; a set point comes from the operator and passes null.
    return DeviceCommandCheck::confirm(device, device->tagName(which), m_panel, computed ? &device->tag(which) : nullptr);
}

bool VisDA301Editor::askDecimal(int row, double preset, double minimum, double maximum, double *entry) const
{
    QInputDialog dialog(m_panel);
    dialog.setWindowTitle(caption(row));
    dialog.setLabelText(QString());
    dialog.setInputMode(QInputDialog::DoubleInput);
    dialog.setDoubleDecimals(1);
    dialog.setDoubleRange(minimum, maximum);
    dialog.setDoubleValue(preset);
    // On cancel *entry is left untouched, so callers must look at the result before using it.
    if (WemModal::exec(&dialog) != QDialog::Accepted)
        return false;
    *entry = dialog.doubleValue();
    return true;
}

void VisDA301Editor::refuseOutOfRange(int row, const QString &entry, const QString &minimum,
                                      const QString &maximum) const
{
    WemModal::messageBox(m_panel, QMessageBox::Warning, caption(row),
                         QStringLiteral("Значение %1 вне допустимого диапазона (от %2 до %3). Значение не записано.")
                             .arg(entry, minimum, maximum));
}

bool VisDA301Editor::tenthsWithin(int row, double entry, int minimum, int maximum, int *tenths) const
{
    // Rounded in double first: a large entry times ten does not fit an int.
    const double rounded = std::round(entry * 10.0);
    // The limits are in tenths, the entry in percent: 5.04 rounds to 50 and passes a maximum of
    // 50, while 5.1 gives 51 and is refused with a message. *tenths is written only on success.
    if (rounded < minimum || rounded > maximum) {
        refuseOutOfRange(row, tenthsText(rounded), tenthsText(minimum), tenthsText(maximum));
        return false;
    }
    *tenths = int(rounded);
    return true;
}

// Clicks on this and the other display-only rows end in an empty slot; it is there because
// rowSlots needs an entry for each row.
void VisDA301Editor::setInputDampness()
{
}

void VisDA301Editor::setTemperature()
{
}

void VisDA301Editor::setProductFlow()
{
}

void VisDA301Editor::setWaterFlow()
{
}

void VisDA301Editor::setProductAmount()
{
}

void VisDA301Editor::setWaterAmount()
{
}

void VisDA301Editor::setAbsoluteWeight()
{
}

bool VisDA301Editor::enterTenths(int row, double preset, double minimum, double maximum, int low, int high,
                                 int *tenths)
{
    // Two ranges apply: minimum and maximum bound the dialog in percent, low and high bound the
    // result in tenths. A dialog range wider than the limits lets the entry through to
    // tenthsWithin, which explains the refusal.
    const QPointer<VisDA301Editor> self(this);
    double entry = 0;
    // The dialog runs the event loop: the panel may be gone when it returns.
    if (!askDecimal(row, preset, minimum, maximum, &entry) || !self)
        return false;
    return tenthsWithin(row, entry, low, high, tenths);
}

void VisDA301Editor::sendSetPoint(int row, int tag, void (EqDA301::*set)(int), const SetPointEntry &enter)
{
    // The value goes to the moistener that was clicked, whatever the panel shows later.
    EqDA301 *device = m_equipment;
    if (!device)
        return;
    const auto which = EqDA301::Tag(tag);
    int value = 0;
    // The setter and the entry function share value, and both hold references to this call's
    // locals, so they must run before sendSetPoint returns; keeping them for later would leave
    // dangling references.
    sendCommand(
        device, {QString::fromUtf8(setPointRightWord(which)), QString(), QString()},
        [this, device, which] { return tagReachable(device, which); }, [device, set, &value] { (device->*set)(value); },
        [row, device, &enter, &value](DeviceCommand &command) {
            QString shown;
            // A cancelled or refused entry ends here with false, before a journal text is set.
            if (!enter(device, &value, &shown))
                return false;
            // The journal keeps the value set.
            command.journalText = caption(row) + QStringLiteral(" = ") + shown;
            return true;
        });
}

const char *VisDA301Editor::setPointRightWord(int tag)
{
    // Both calibration rows set the one register.
    switch (tag) {
    // These strings name the operator's rights and must match them exactly. The programme's right
    // also serves as the default for any other tag.
    case EqDA301::RequiredDampness:
        return "Уставка~Требуемая влажность";
    case EqDA301::Calibration:
        return "Уставка~Калибровка";
    case EqDA301::Programme:
    default:
        return "Уставка~Программа";
    }
}

void VisDA301Editor::setRequiredDampness()
{
    sendSetPoint(RequiredDampnessRow, EqDA301::RequiredDampness, &EqDA301::setRequiredDampness,
                 [this](EqDA301 *device, int *value, QString *shown) {
                     // The register holds tenths, so 155 is offered as 15.5 and an entry of 16.0
                     // is written as 160. Negative entries are excluded by both ranges.
                     if (!enterTenths(RequiredDampnessRow, device->requiredDampness() / 10.0, 0, INT_MAX, 0, INT_MAX,
                                      value))
                         return false;
                     *shown = tenthsText(*value);
                     return true;
                 });
}

void VisDA301Editor::setCalibration10()
{
    sendSetPoint(Calibration10Row, EqDA301::Calibration, &EqDA301::setCalibration,
                 [this](EqDA301 *device, int *value, QString *shown) {
                     // Written as plain tenths, 14.0 as 140, without the signed coding that the
                     // row for programmes 0 to 9 applies to the same register.
                     if (!enterTenths(Calibration10Row, device->calibration() / 10.0, 0, INT_MAX, 0, INT_MAX, value))
                         return false;
                     *shown = tenthsText(*value);
                     return true;
                 });
}

void VisDA301Editor::setCalibration09()
{
    sendSetPoint(Calibration09Row, EqDA301::Calibration, &EqDA301::setCalibration,
                 [this](EqDA301 *device, int *value, QString *shown) {
                     // Only -5.0 to +5.0 fit the signed byte; anything else would reach the
                     // moistener as another number (21.0 as -4.6).
                     int tenths = 0;
                     // A register of 251 is offered as -0.5. An entry of -1.2 gives -12 tenths, is
                     // written as 244 and journalled as "-1.2"; an entry of 6.0 gets past the
                     // dialog and is refused here.
                     if (!enterTenths(Calibration09Row, signedCalibration(device->calibration()) / 10.0, -INT_MAX,
                                      INT_MAX, -CalibrationLimit, CalibrationLimit, &tenths))
                         return false;
                     *value = calibrationByte(tenths);
                     *shown = tenthsText(tenths);
                     return true;
                 });
}

void VisDA301Editor::setProgramme()
{
    sendSetPoint(ProgrammeRow, EqDA301::Programme, &EqDA301::setProgramme,
                 [this](EqDA301 *device, int *value, QString *shown) {
                     // The dialog runs the event loop, so the editor can be deleted meanwhile; the
                     // guard is tested before the lambda touches the editor again.
                     const QPointer<VisDA301Editor> self(this);
                     QInputDialog dialog(m_panel);
                     dialog.setWindowTitle(caption(ProgrammeRow));
                     dialog.setLabelText(QString());
                     dialog.setInputMode(QInputDialog::IntInput);
                     dialog.setIntStep(1);
                     dialog.setIntRange(0, FixedMoistureProgramme);
                     dialog.setIntValue(device->programme());
                     if (WemModal::exec(&dialog) != QDialog::Accepted || !self)
                         return false;
                     const int programme = dialog.intValue();
                     // The limits are tested on the returned number too, so the value written does
                     // not depend on the dialog's range alone.
                     if (programme < 0 || programme > FixedMoistureProgramme) {
                         refuseOutOfRange(ProgrammeRow, QString::number(programme), QStringLiteral("0"),
                                          QString::number(FixedMoistureProgramme));
                         return false;
                     }
                     *value = programme;
                     *shown = QString::number(programme);
                     return true;
                 });
}

// The toggles are computed from the command registers: each must have been read since the
// link came back, or a stale 0 would turn "stop" into "start". The value is decided at the
// press, and used only once the link check has found its register read.
void VisDA301Editor::sendToggle(int toggle)
{
    EqDA301 *device = m_equipment;
    if (!device)
        return;
    // The toggle is used as an index without a check, so callers pass only the three toggle
    // constants, in the table's order.
    const ToggleCommand &command = toggleCommands[toggle];
    // A register of 0 is answered with 1, and anything else with 0, so pressing a button whose
    // command is set takes that command back.
    const int value = device->tag(command.tag).value == 0 ? 1 : 0;
    // Only a start can set the moistener going; taking it back cannot.
    const QString confirmation = value ? QString::fromUtf8(command.confirmation) : QString();
    const QString name = QString::fromUtf8(command.name);
    sendCommand(device,
                {QString::fromUtf8(command.rightWord), confirmation,
                 name + (value ? QStringLiteral(" - Вкл.") : QStringLiteral(" - Выкл."))},
                [this, device, tag = command.tag] { return tagReachable(device, tag, true); },
                [device, set = command.set, value] { (device->*set)(value); });
}

void VisDA301Editor::setStart()
{
    // The press may start the machine or withdraw the start, depending on the register; only the
    // first carries a confirmation text.
    sendToggle(StartToggle);
}

void VisDA301Editor::setStop()
{
    sendToggle(StopToggle);
}

void VisDA301Editor::setZero()
{
    sendToggle(ZeroToggle);
}
