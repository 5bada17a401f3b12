/*
 * Builds the widgets of a drive's sub-panel once and afterwards only rewrites their texts, sheets
 * and pressed looks from the bound drive. setEquipment stores the drive and calls refreshState,
 * which pulls each reading from it. Control runs the other way: the buttons and the title share
 * one slot, btnClicked, which tells them apart by sender, and runCommand hands sendCommand the
 * texts, a check and the action. The drive is held weakly, so each entry point tests it for null
 * before use.
 */
#include "equipment/visfreqeditor.h"

#include "equipment/devicepanelparts.h"
#include "equipment/eqfreqdlt.h"
#include "equipment/qactivelabel.h"
#include "messages/trendsviewer.h"
#include "visual/devicecommandcheck.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The sheet of a lamp before its first reading. setStyleSheet replaces the whole sheet, so the
// border given here goes as soon as refreshState puts on one of the coloured sheets below.
const char *const freqLampSheet = "QLabel {border-style: solid; border-width: 1px;background-color:#FFFFFF;}";
const char *const freqWhiteSheet = "QLabel {background-color:#FFFFFF;}";
const char *const freqGreenSheet = "QLabel {background-color:#9CFF75;}";
const char *const freqRedSheet = "QLabel {background-color:#FF0000;}";

QFrame *freqRowFrame(QFrame::Shadow shadow, QLayout *row)
{
    // Tight: four buttons side by side must fit the 280 pixels of the unit panel.
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(3);
    auto *frame = new QFrame;
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(shadow);
    // Installing the layout also makes the frame the parent of the widgets already added to the
    // row. Until then the buttons, lamps and value labels have no parent, so a row must not be
    // left without its frame.
    frame->setLayout(row);
    return frame;
}

void freqSheet(QLabel *label, const char *sheet)
{
    label->setStyleSheet(QString::fromLatin1(sheet));
}

// What a command of the drive asks and leaves in the journal. The right words are the
// machine panel's of the like command, so that one rule of a plant governs both; the
// commands that can start the drive (the run, and the reset of a fault that lets a
// drive still asked to run start again) are confirmed, as the machine's are.
struct FreqCommandText
{
    const char *rightWord;
    const char *confirmation;
    const char *journalText;
};

// Indexed directly by the Command enum, so the rows must stay in its order: RunCommand (0) takes
// the first row, ResetCommand (5) the last. A command inserted in the enum needs its row at the
// same place, or the neighbours would be checked and journalled under each other's words.
const FreqCommandText freqCommandTexts[] = {
    {"Ручное управление~Вкл", "пуск привода", "Пуск"},
    {"Ручное управление~Выкл", "", "Стоп"},
    {"Направление~Аверс", "", "Аверс"},
    {"Направление~Реверс", "", "Реверс"},
    {"Авария", "", "Внешняя авария"},
    {"Рестарт", "СБРОС аварии привода", "Сброс аварии"},
};

} // namespace

VisFreqEditor::VisFreqEditor(QObject *parent)
    : VisSubUnitEditor(parent)
    , m_panel(new QFrame)
    , m_title(DevicePanelParts::titleLabel())
    , m_status(DevicePanelParts::stateLabel())
    , m_run(new QPushButton(QStringLiteral("Старт")))
    , m_stop(new QPushButton(QStringLiteral("Стоп")))
    , m_forward(new QPushButton(QStringLiteral("Аверс")))
    , m_reverse(new QPushButton(QStringLiteral("Реверс")))
    , m_fault(new QPushButton(QStringLiteral("Авр")))
    , m_reset(new QPushButton(QStringLiteral("Сброс")))
    , m_runLamp(new QLabel(QStringLiteral("RUN")))
    , m_stopLamp(new QLabel(QStringLiteral("STP")))
    , m_forwardLamp(new QLabel(QStringLiteral("FWD")))
    , m_reverseLamp(new QLabel(QStringLiteral("REV")))
{
    m_panel->setFrameStyle(0);
    m_title->setStyleSheet(QStringLiteral("QLabel {background-color: #00ffff}"));
    // The title's font is shared by the status line and the value labels, so the panel follows
    // whatever titleLabel() gives.
    const QFont panelFont = m_title->font();
    m_status->setFont(panelFont);

    auto *runRow = new QHBoxLayout;
    runRow->addWidget(m_run);
    runRow->addWidget(m_stop);
    auto *commandRow = new QHBoxLayout;
    for (QPushButton *b : {m_forward, m_reverse, m_fault, m_reset})
        commandRow->addWidget(b);
    commandRow->addStretch();
    auto *lampRow = new QHBoxLayout;
    QFont lampFont = m_runLamp->font();
    lampFont.setPointSize(10);
    for (QLabel *lamp : {m_runLamp, m_stopLamp, m_forwardLamp, m_reverseLamp}) {
        // 30 pixels, or wider where the caption would be cut.
        lamp->setFont(lampFont);
        // Measured with the font that was just set. A caption 20 pixels wide needs 26 and gets the
        // minimum of 30; one of 27 pixels gets 33.
        lamp->setFixedWidth(qMax(30, QFontMetrics(lampFont).horizontalAdvance(lamp->text()) + 6));
        lamp->setAlignment(Qt::AlignCenter);
        freqSheet(lamp, freqLampSheet);
        lampRow->addWidget(lamp);
    }

    // One caption for each ValueRow, in the order of the enum. A row added there without a caption
    // here would compile, with a null entry and an empty label.
    static const char *const captions[RowCount] = {"Опорная част, Гц.", "Выходная част, Гц.", "Ток, А.",
                                                   "Напряжение, В.",    "Температура, С",     "Адрес сетевой",
                                                   "Модель"};
    auto *values = new QGridLayout;
    for (int row = 0; row < RowCount; ++row) {
        auto *value = new QLabel;
        value->setStyleSheet(
            QStringLiteral("QLabel {border-style: solid; border-width: 1px; background-color: #ffffff;}"));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setFixedSize(90, 20);
        value->setFont(panelFont);
        values->addWidget(new QLabel(QString::fromUtf8(captions[row])), row, 0);
        values->addWidget(value, row, 1);
        // Fills the whole array, since valueLabel() and refreshState() index it without a null
        // check.
        m_values[row] = value;
    }

    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(0);
    layout->addWidget(m_title);
    layout->addWidget(m_status);
    layout->addWidget(freqRowFrame(QFrame::Raised, runRow));
    layout->addWidget(freqRowFrame(QFrame::Raised, commandRow));
    layout->addWidget(freqRowFrame(QFrame::Sunken, lampRow));
    layout->addWidget(freqRowFrame(QFrame::Sunken, values));

    QFont buttonFont = m_run->font();
    buttonFont.setPointSize(10);
    for (QPushButton *b : {m_run, m_stop, m_forward, m_reverse, m_fault, m_reset}) {
        // As narrow as the caption allows, not the style's wide default: four buttons
        // stand side by side in the 280 pixels of the unit panel.
        b->setFont(buttonFont);
        // Six pixels more would not do here as for the lamps: the button's own edge needs room, so
        // 10 are added. A 60 pixel caption asks for 70, unless ButtonColumnWidth is larger.
        b->setMinimumWidth(
            qMax(DevicePanelParts::ButtonColumnWidth, QFontMetrics(buttonFont).horizontalAdvance(b->text()) + 10));
        // Connected to pressed, so a command begins as the button goes down and not on its
        // release. The setDown() calls of refreshState emit no signal, so showing a state cannot
        // send a command.
        connect(b, &QPushButton::pressed, this, &VisFreqEditor::btnClicked);
    }
    connect(m_title, &QActiveLabel::MouseReleaseEvent, this, &VisFreqEditor::btnClicked);
}

VisFreqEditor::~VisFreqEditor()
{
    // The panel is created without a parent, so this object has to release it unless a layout's
    // widget has adopted and already destroyed it; the QPointer is null in that case.
    if (m_panel)
        m_panel->deleteLater();
}

QWidget *VisFreqEditor::widget() const
{
    // Null once the panel has been destroyed by its parent widget.
    return m_panel;
}

EqFreqDlt *VisFreqEditor::equipment() const
{
    // Null when no drive is bound, and also after the bound drive was destroyed.
    return m_drive;
}

void VisFreqEditor::setEquipment(EqFreqDlt *drive)
{
    m_drive = drive;
    // A title is set off by one space, "M1" giving " M1", and an empty one becomes " - ".
    if (!drive) {
        m_title->setText(QStringLiteral("-----"));
    } else if (drive->parentUnit()) {
        // The drive's own title: the unit panel shows the unit's title already.
        m_title->setText(drive->title().isEmpty() ? QStringLiteral(" - ") : QStringLiteral(" ") + drive->title());
    }
    refreshState();
}

// Can be called at any time; it reads the drive and sends nothing. Without a drive only the status
// text is written, and the return comes before the first use of the pointer.
void VisFreqEditor::refreshState()
{
    EqFreqDlt *drive = m_drive;
    if (!drive) {
        m_status->setText(QStringLiteral("no equ!"));
        return;
    }
    m_status->setText(drive->statusText() + QLatin1Char(' ') + drive->directionText());
    // In the order of ValueRow from ReferenceRow to AddressRow, because the loop uses one index
    // for both arrays. There are six texts for seven labels: running the loop to RowCount would
    // read past the end.
    const QString texts[] = {drive->referenceFrequencyText(), drive->outputFrequencyText(), drive->currentText(),
                             drive->voltageText(),            drive->temperatureText(),     drive->netAddressText()};
    for (int row = ReferenceRow; row <= AddressRow; ++row)
        m_values[row]->setText(texts[row]);

    // Only category 1 counts as running. With any other value, 2 for instance, the stop button
    // looks pressed and the stop lamp turns red. The run and stop buttons thus show the state read
    // from the drive, not the last press.
    const bool running = drive->runCategory() == 1;
    m_run->setDown(running);
    m_stop->setDown(!running);
    freqSheet(m_runLamp, running ? freqGreenSheet : freqWhiteSheet);
    freqSheet(m_stopLamp, running ? freqWhiteSheet : freqRedSheet);
    // One of the direction lamps is always lit: the direction of the last run.
    const bool reverse = drive->directionCategory() == 1;
    freqSheet(m_forwardLamp, reverse ? freqWhiteSheet : freqGreenSheet);
    freqSheet(m_reverseLamp, reverse ? freqGreenSheet : freqWhiteSheet);
    m_forward->setDown(!reverse);
    m_reverse->setDown(reverse);
}

void VisFreqEditor::btnClicked()
{
    // sender() is set only while a signal is being delivered. A direct call of this public slot
    // gets null, matches none of the widgets and does nothing.
    const QObject *from = sender();
    EqFreqDlt *drive = m_drive;
    if (!drive)
        return;
    if (from == m_title) {
        // Both curves are registers of this drive, named by appending to its history base: a base
        // "X" gives "X.Reg.R2103" and "X.Reg.R2104".
        const QString base = drive->historyTagBase();
        TrendsViewer::showDeviceTrend(
            m_tagHistory.get(), drive->fullTitle(),
            {{base + QStringLiteral(".Reg.R2103"), QStringLiteral("Выходная частота"), Qt::blue},
             {base + QStringLiteral(".Reg.R2104"), QStringLiteral("Выходной ток"), Qt::green}},
            QStringLiteral("<table><tr><td colspan=2>Статус:</td></tr><tr><td width=100>0-без ошибок<br>1-превышение "
                           "I<br>2-превышение U</td><td width=120>3-перегрев<br>....</td></tr></table>"));
        return;
    }
    if (from == m_run)
        runCommand(RunCommand);
    else if (from == m_stop)
        runCommand(StopCommand);
    else if (from == m_forward)
        runCommand(ForwardCommand);
    else if (from == m_reverse)
        runCommand(ReverseCommand);
    else if (from == m_fault)
        runCommand(FaultCommand);
    else if (from == m_reset)
        runCommand(ResetCommand);
}

void VisFreqEditor::runCommand(Command command)
{
    // The command goes to the drive that was pressed, whatever the panel shows later.
    EqFreqDlt *drive = m_drive;
    if (!drive)
        return;
    // The external fault and its reset are written to another tag than the other four commands, so
    // the check has to look at the tag that the command will really use. A new command must be put
    // on the right side of this choice.
    const bool faultRegister = command == FaultCommand || command == ResetCommand;
    const auto canSend = [drive, faultRegister] {
        if (faultRegister)
            return DeviceCommandCheck::confirm(drive, drive->faultCommandTagName(), nullptr);
        // The command word keeps bits of the value read last.
        return DeviceCommandCheck::confirm(drive, drive->commandWordTagName(), nullptr, &drive->commandWordTag());
    };
    // The table holds UTF-8 bytes, hence fromUtf8 below; the Latin-1 conversion used for the style
    // sheets would garble the Cyrillic words.
    const FreqCommandText &text = freqCommandTexts[command];
    sendCommand(drive,
                {QString::fromUtf8(text.rightWord), QString::fromUtf8(text.confirmation),
                 QString::fromUtf8(text.journalText)},
                canSend, [drive, command] {
                    // Runs only when sendCommand calls it. The lambda captures the drive and the
                    // command by value, so binding another drive to the panel meanwhile does not
                    // redirect the command.
                    switch (command) {
                    case RunCommand:
                        drive->commandRun();
                        break;
                    case StopCommand:
                        drive->commandStop();
                        break;
                    case ForwardCommand:
                        drive->commandForward();
                        break;
                    case ReverseCommand:
                        drive->commandReverse();
                        break;
                    case FaultCommand:
                        drive->commandExternalFault();
                        break;
                    case ResetCommand:
                        drive->commandReset();
                        break;
                    }
                });
}
