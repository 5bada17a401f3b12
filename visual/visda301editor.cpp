#include "visual/visda301editor.h"

#include "core/wemmodal.h"
#include "equipment/eqda301.h"
#include "equipment/equipmentunit.h"
#include "equipment/qactivelabel.h"
#include "visual/devicecommandcheck.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include <climits>
#include <cmath>

namespace {

struct RowInfo
{
    const char *caption;
    Qt::GlobalColor background;
};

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
    if (divisor == 1)
        return QString::number(value) + QLatin1Char(' ');
    return QString::number(double(value) / divisor, 'f', decimals) + QLatin1Char(' ');
}

QString tenthsText(double tenths)
{
    return QString::number(tenths / 10.0, 'f', 1);
}

} // namespace

VisDA301Editor::VisDA301Editor(QObject *parent)
    : VisSubUnitEditor(parent)
    , m_panel(new QFrame)
    , m_titleLabel(new QActiveLabel(QStringLiteral("???")))
    , m_startButton(new QPushButton(QStringLiteral("Старт")))
    , m_stopButton(new QPushButton(QStringLiteral("Стоп")))
    , m_zeroButton(new QPushButton(QStringLiteral("Обнуление")))
{
    m_panel->setFrameShape(QFrame::NoFrame);

    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setFrameShape(QFrame::Panel);
    m_titleLabel->setFrameShadow(QFrame::Raised);
    m_titleLabel->setFixedHeight(25);
    m_titleLabel->setBackgroundColor(Qt::cyan);
    QFont titleFont = m_titleLabel->font();
    titleFont.setPixelSize(12);
    titleFont.setWeight(75);
    m_titleLabel->setFont(titleFont);

    auto *tableFrame = new QFrame;
    tableFrame->setFrameShape(QFrame::Box);
    tableFrame->setFrameShadow(QFrame::Sunken);
    auto *grid = new QGridLayout(tableFrame);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setSpacing(3);
    grid->setColumnMinimumWidth(0, 500);
    grid->setColumnStretch(0, 2);
    grid->setColumnMinimumWidth(1, 60);
    grid->setColumnStretch(1, 1);
    for (int row = 0; row < RowCount; ++row) {
        auto *captionLabel = new QLabel(caption(row));
        captionLabel->setWordWrap(true);
        captionLabel->setFixedHeight(34);
        auto *value = new QActiveLabel(QStringLiteral("0"));
        value->setWordWrap(true);
        value->setFixedHeight(20);
        value->setBackgroundColor(rows[row].background);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setFrameShape(QFrame::Box);
        value->setFrameShadow(QFrame::Raised);
        value->setAutoFillBackground(true);
        grid->addWidget(captionLabel, row, 0);
        grid->addWidget(value, row, 1);
        m_valueLabels[row] = value;
    }

    auto *buttonFrame = new QFrame;
    buttonFrame->setFrameShape(QFrame::Box);
    buttonFrame->setFrameShadow(QFrame::Sunken);
    auto *buttons = new QHBoxLayout(buttonFrame);
    buttons->setContentsMargins(5, 5, 5, 5);
    buttons->setSpacing(3);
    buttons->addWidget(m_startButton);
    buttons->addWidget(m_stopButton);
    buttons->addWidget(m_zeroButton);

    auto *frames = new QVBoxLayout;
    frames->setContentsMargins(3, 3, 3, 3);
    frames->addWidget(tableFrame);
    frames->addWidget(buttonFrame);

    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleLabel);
    layout->addLayout(frames);

    using Slot = void (VisDA301Editor::*)();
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
    connect(m_startButton, &QPushButton::pressed, this, &VisDA301Editor::setStart);
    connect(m_stopButton, &QPushButton::pressed, this, &VisDA301Editor::setStop);
    connect(m_zeroButton, &QPushButton::pressed, this, &VisDA301Editor::setZero);
}

VisDA301Editor::~VisDA301Editor()
{
    if (m_panel)
        m_panel->deleteLater();
}

QWidget *VisDA301Editor::panelWidget() const
{
    return m_panel;
}

QString VisDA301Editor::caption(int row)
{
    return row >= 0 && row < RowCount ? QString::fromUtf8(rows[row].caption) : QString();
}

int VisDA301Editor::signedCalibration(int raw)
{
    return raw >= 256 - CalibrationLimit && raw <= 255 ? raw - 256 : raw;
}

int VisDA301Editor::calibrationByte(int tenths)
{
    return tenths < 0 ? tenths + 256 : tenths;
}

void VisDA301Editor::setEquipment(EqDA301 *device)
{
    m_equipment = device;
    if (!device) {
        m_titleLabel->setText(QStringLiteral("-----"));
        return;
    }
    if (auto *unit = qobject_cast<EquipmentUnit *>(device->parent())) {
        m_titleLabel->setText(device->title().isEmpty() ? unit->title()
                                                        : unit->title() + QLatin1Char(' ') + device->title());
    } else {
        m_titleLabel->setText(QStringLiteral("- ") + device->title());
    }
}

void VisDA301Editor::refreshState()
{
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
    show(InputDampnessRow, EqDA301::InputDampness, d->inputDampness(), 10, 1);
    show(TemperatureRow, EqDA301::Temperature, d->temperature(), 10, 1);
    show(ProductFlowRow, EqDA301::ProductFlow, d->productFlow(), 10, 1);
    show(WaterFlowRow, EqDA301::WaterFlow, d->waterFlow(), 1, 0);
    show(ProductAmountRow, EqDA301::ProductAmount, d->productAmount(), 100, 2);
    show(WaterAmountRow, EqDA301::WaterAmount, d->waterAmount(), 100, 2);
    show(RequiredDampnessRow, EqDA301::RequiredDampness, d->requiredDampness(), 10, 1);
    show(AbsoluteWeightRow, EqDA301::AbsoluteWeight, d->absoluteWeight(), 100, 2);
    show(ProgrammeRow, EqDA301::Programme, d->programme(), 1, 0);

    m_startButton->setDown(d->tag(EqDA301::CmdStart).wasRead() && d->cmdStart() != 0);
    m_stopButton->setDown(d->tag(EqDA301::CmdStop).wasRead() && d->cmdStop() != 0);
    m_zeroButton->setDown(d->tag(EqDA301::CmdZero).wasRead() && d->cmdZero() != 0);

    if (!d->tag(EqDA301::Programme).wasRead() || !d->tag(EqDA301::Calibration).wasRead()) {
        // Which of the two calibration rows applies is the programme's to say.
        m_valueLabels[Calibration10Row]->setText(QStringLiteral("? "));
        m_valueLabels[Calibration09Row]->setText(QStringLiteral("? "));
    } else if (d->programme() == FixedMoistureProgramme) {
        m_valueLabels[Calibration10Row]->setText(shown(d->calibration(), 10, 1));
        m_valueLabels[Calibration09Row]->clear();
    } else {
        m_valueLabels[Calibration10Row]->clear();
        const int calibration = signedCalibration(d->calibration());
        // A byte outside the signed range is no calibration the moistener would use.
        const bool unusable = calibration > CalibrationLimit && calibration < 256 - CalibrationLimit;
        m_valueLabels[Calibration09Row]->setText(unusable ? QStringLiteral("--- ") : shown(calibration, 10, 1));
    }
}

bool VisDA301Editor::tagReachable(int tag, bool computed) const
{
    const auto which = EqDA301::Tag(tag);
    return DeviceCommandCheck::confirm(m_equipment, m_equipment->tagName(which), m_panel,
                                       computed ? &m_equipment->tag(which) : nullptr);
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
    if (rounded < minimum || rounded > maximum) {
        refuseOutOfRange(row, tenthsText(rounded), tenthsText(minimum), tenthsText(maximum));
        return false;
    }
    *tenths = int(rounded);
    return true;
}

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

void VisDA301Editor::setRequiredDampness()
{
    if (!m_equipment || !tagReachable(EqDA301::RequiredDampness))
        return;
    const QPointer<VisDA301Editor> self(this);
    double entry = 0;
    // The dialog runs the event loop: the panel may be gone when it returns.
    if (!askDecimal(RequiredDampnessRow, m_equipment->requiredDampness() / 10.0, 0, INT_MAX, &entry) || !self)
        return;
    int tenths = 0;
    if (!m_equipment || !tenthsWithin(RequiredDampnessRow, entry, 0, INT_MAX, &tenths)
        || !tagReachable(EqDA301::RequiredDampness))
        return;
    m_equipment->setRequiredDampness(tenths);
}

void VisDA301Editor::setCalibration10()
{
    if (!m_equipment || !tagReachable(EqDA301::Calibration))
        return;
    const QPointer<VisDA301Editor> self(this);
    double entry = 0;
    if (!askDecimal(Calibration10Row, m_equipment->calibration() / 10.0, 0, INT_MAX, &entry) || !self)
        return;
    int tenths = 0;
    if (!m_equipment || !tenthsWithin(Calibration10Row, entry, 0, INT_MAX, &tenths)
        || !tagReachable(EqDA301::Calibration))
        return;
    m_equipment->setCalibration(tenths);
}

void VisDA301Editor::setCalibration09()
{
    if (!m_equipment || !tagReachable(EqDA301::Calibration))
        return;
    const QPointer<VisDA301Editor> self(this);
    double entry = 0;
    if (!askDecimal(Calibration09Row, signedCalibration(m_equipment->calibration()) / 10.0, -INT_MAX, INT_MAX,
                    &entry)
        || !self)
        return;
    // Only -5.0 to +5.0 fit the signed byte; anything else would reach the moistener as
    // another number (21.0 as -4.6).
    int tenths = 0;
    if (!m_equipment || !tenthsWithin(Calibration09Row, entry, -CalibrationLimit, CalibrationLimit, &tenths)
        || !tagReachable(EqDA301::Calibration))
        return;
    m_equipment->setCalibration(calibrationByte(tenths));
}

void VisDA301Editor::setProgramme()
{
    if (!m_equipment || !tagReachable(EqDA301::Programme))
        return;
    const QPointer<VisDA301Editor> self(this);
    QInputDialog dialog(m_panel);
    dialog.setWindowTitle(caption(ProgrammeRow));
    dialog.setLabelText(QString());
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setIntStep(1);
    dialog.setIntRange(0, FixedMoistureProgramme);
    dialog.setIntValue(m_equipment->programme());
    if (WemModal::exec(&dialog) != QDialog::Accepted || !self || !m_equipment)
        return;
    const int programme = dialog.intValue();
    if (programme < 0 || programme > FixedMoistureProgramme) {
        refuseOutOfRange(ProgrammeRow, QString::number(programme), QStringLiteral("0"),
                         QString::number(FixedMoistureProgramme));
        return;
    }
    if (!tagReachable(EqDA301::Programme))
        return;
    m_equipment->setProgramme(programme);
}

// The toggles are computed from the command registers: each must have been read since the
// link came back, or a stale 0 would turn "stop" into "start".
void VisDA301Editor::setStart()
{
    if (!m_equipment || !tagReachable(EqDA301::CmdStart, true))
        return;
    m_equipment->setCmdStart(m_equipment->cmdStart() == 0 ? 1 : 0);
}

void VisDA301Editor::setStop()
{
    if (!m_equipment || !tagReachable(EqDA301::CmdStop, true))
        return;
    m_equipment->setCmdStop(m_equipment->cmdStop() == 0 ? 1 : 0);
}

void VisDA301Editor::setZero()
{
    if (!m_equipment || !tagReachable(EqDA301::CmdZero, true))
        return;
    m_equipment->setCmdZero(m_equipment->cmdZero() == 0 ? 1 : 0);
}
