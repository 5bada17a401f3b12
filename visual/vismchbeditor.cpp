/*
 * Builds the operator's sub-panel for one machine, keeps its display current and turns button
 * presses into machine commands. setEquipment() binds the machine and refreshes; refreshState()
 * paints from the machine's registers and shows a state not yet read as unknown. The command
 * buttons lead to runCommand(), which checks the register, drops a request for the mode already
 * set, asks for permission, checks again, journals and only then calls the machine. Modal windows
 * may open on the way, so editor and machine are watched through guarded pointers and tested after
 * each such call.
 */
#include "visual/vismchbeditor.h"

#include "visual/devicecommandcheck.h"
#include "visual/subpanelgrid.h"

#include "core/vismessagedialog.h"
#include "core/wemfunctions.h"
#include "equipment/eqmchb.h"
#include "equipment/equipmentgroup.h"
#include "equipment/equipmentunit.h"
#include "equipment/qactivelabel.h"
#include "messages/trendsviewer.h"
#include "providers/comm/iwemcurrenttag.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {

// These name the register a command writes, appended to the machine's tag base. canSend() also
// compares against blokSuffix to pick the binding it checks.
const QString controlSuffix = QStringLiteral("_Control");
const QString blokSuffix = QStringLiteral("_Blok");

} // namespace

VisMchbEditor::VisMchbEditor(QObject *parent)
    : VisSubUnitEditor(parent)
{
    m_titleLabel = SubPanelGrid::titleLabel(QStringLiteral("-----"));

    m_stateLabel = new QLabel(QStringLiteral("Stoped"));
    m_stateLabel->setTextFormat(Qt::PlainText);
    m_stateLabel->setAlignment(Qt::AlignCenter);
    m_stateLabel->setFrameShape(QFrame::Box);
    m_stateLabel->setFrameShadow(QFrame::Sunken);
    m_stateLabel->setFixedHeight(25);
    QFont stateFont = m_stateLabel->font();
    stateFont.setWeight(75);
    m_stateLabel->setFont(stateFont);

    // A temporary label supplies the font that labels get by default. Both fonts must be ready
    // before the button lambda below, which applies m_normalFont; they differ in weight only, so
    // switching a mode keeps the point size.
    m_normalFont = QLabel().font();
    m_normalFont.setPointSize(10);
    m_boldFont = m_normalFont;
    m_boldFont.setWeight(75);

    auto button = [this](const QString &text) {
        QPushButton *b = SubPanelGrid::button(text);
        b->setFont(m_normalFont);
        return b;
    };
    m_autoButton = button(QStringLiteral("АВТ"));
    m_manualOnButton = button(QStringLiteral("ВКЛ"));
    m_manualOffButton = button(QStringLiteral("ОТКЛ"));
    m_blockButton = button(QStringLiteral("Блок"));
    m_alarmButton = button(QStringLiteral("Авария"));
    m_restartButton = button(QStringLiteral("Рестарт"));

    SubPanelGrid mode(SubPanelGrid::Pairs);
    mode.addCaption(QStringLiteral("Режим работы"), 0, 0, 2)->setFont(m_normalFont);
    mode.addCaption(QStringLiteral("Ручное управление"), 0, 3, 2)->setFont(m_normalFont);
    mode.addWidget(m_autoButton, 1, 0, 2);
    mode.addWidget(m_manualOnButton, 1, 3);
    mode.addWidget(m_manualOffButton, 1, 4);

    m_feedbackLamp = new QFrame;
    m_feedbackLamp->setFrameShape(QFrame::StyledPanel);
    m_feedbackLamp->setFrameShadow(QFrame::Plain);
    // The lamp has no content of its own, so the filled background is what makes its colour
    // visible.
    m_feedbackLamp->setAutoFillBackground(true);
    m_feedbackLamp->setFixedSize(30, 25);

    SubPanelGrid control(SubPanelGrid::Pairs);
    control.addCaption(QStringLiteral("Контроль"), 0, 0, 2)->setFont(m_normalFont);
    control.addCaption(QStringLiteral("Упр. авариями"), 0, 3, 2)->setFont(m_normalFont);
    control.addWidget(m_feedbackLamp, 1, 0, 1, Qt::AlignHCenter);
    control.addWidget(m_blockButton, 1, 1);
    control.addWidget(m_alarmButton, 1, 3);
    control.addWidget(m_restartButton, 1, 4);

    m_panel = SubPanelGrid::panel(m_titleLabel, {m_stateLabel, mode.box(), control.box()}, 5);

    // All six buttons share one slot that tells them apart by sender(), so a button added here
    // needs a branch in btnClicked() too.
    for (QPushButton *b : {m_autoButton, m_manualOnButton, m_manualOffButton, m_blockButton, m_alarmButton,
                           m_restartButton})
        connect(b, &QPushButton::pressed, this, &VisMchbEditor::btnClicked);
    connect(m_titleLabel, &QActiveLabel::MouseReleaseEvent, this, &VisMchbEditor::btnClicked);
}

VisMchbEditor::~VisMchbEditor()
{
    // The guarded pointer is null if a parent widget has already destroyed the panel, so it is not
    // deleted twice.
    if (m_panel)
        m_panel->deleteLater();
}

QWidget *VisMchbEditor::panelWidget() const
{
    return m_panel;
}

EqMCHB *VisMchbEditor::equipment() const
{
    return m_equipment;
}

QString VisMchbEditor::stateText(int sost)
{
    switch (sost) {
    case 0: return QStringLiteral("Остановлено");
    case 1: return QStringLiteral("Работает");
    case 2: return QStringLiteral("Запускается...");
    case 3: return QStringLiteral("Останавливается...");
    case 4: return QStringLiteral("Авария");
    case 5: return QStringLiteral("Приостановлено");
    case 6: return QStringLiteral("?");
    case 7: return QStringLiteral("Остановлено. Фаза = 1");
    case 8: return QStringLiteral("Ошибка адреса");
    default: return QStringLiteral("???");
    }
}

void VisMchbEditor::setEquipment(EqMCHB *machine)
{
    m_equipment = machine;
    if (!machine) {
        m_titleLabel->setText(QStringLiteral("-----"));
        return;
    }
    // Path "P1" and beep tag "Beep" give "P1.Beep". The name is built only here, so a later change
    // of the machine's path shows up after the next setEquipment().
    m_bellTagName = machine->effectiveTagPath() + QLatin1Char('.') + effectiveBeepTagName(machine);
    // A machine directly under an EquipmentUnit shows its full title; one with another parent,
    // titled "Fan", shows "- Fan".
    if (qobject_cast<EquipmentUnit *>(machine->parent()))
        m_titleLabel->setText(machine->fullTitle());
    else
        m_titleLabel->setText(QStringLiteral("- ") + machine->title());
    refreshState();
}

void VisMchbEditor::refreshState()
{
    EqMCHB *machine = m_equipment;
    if (!machine) {
        m_stateLabel->setText(QStringLiteral("???"));
        return;
    }
    // A register not read since the link came back holds no state of the machine: it is
    // shown as unknown, not as the zero it was reset to (stopped, automatic, released).
    m_stateLabel->setText(machine->sostTag().wasRead() ? stateText(machine->sostValue()) : QStringLiteral("???"));
    const bool feedback = machine->plataTag().wasRead() && machine->plataValue() != 0;
    setWindowColour(m_feedbackLamp, feedback ? QColor(Qt::yellow) : QColor(Qt::lightGray));
    showMode(m_blockButton, machine->blokTag().wasRead() && machine->blokValue() != 0);
    // The control register counts as a mode only once it was read; until then -1 takes its place.
    const int mode = machine->controlTag().wasRead() ? machine->controlMode() : -1;
    showMode(m_autoButton, mode == EqMCHB::AutomaticMode);
    showMode(m_manualOffButton, mode == EqMCHB::ManualOffMode);
    showMode(m_manualOnButton, mode == EqMCHB::ManualOnMode);
}

// setDown() changes the look without emitting pressed(), so a refresh cannot set off a command. Qt
// raises the button when the operator lets go, and the next refresh restores the look from the
// register.
void VisMchbEditor::showMode(QPushButton *button, bool active)
{
    button->setDown(active);
    button->setFont(active ? m_boldFont : m_normalFont);
}

void VisMchbEditor::btnClicked()
{
    // Outside a signal sender() is null, no branch matches and nothing is sent.
    const QObject *from = sender();
    if (from == m_autoButton)
        runCommand(AutoCommand);
    else if (from == m_manualOnButton)
        runCommand(ManualOnCommand);
    else if (from == m_manualOffButton)
        runCommand(ManualOffCommand);
    else if (from == m_blockButton)
        runCommand(BlockCommand);
    else if (from == m_alarmButton)
        runCommand(AlarmCommand);
    else if (from == m_restartButton)
        runCommand(RestartCommand);
    else if (from == m_titleLabel)
        showTrend();
}

void VisMchbEditor::showTrend()
{
    if (!m_equipment)
        return;
    const QString base = m_equipment->tagBase();
    // Tag base "M1" gives the series "M1_Sost" in blue and "M1_Plata" in red. The legend repeats
    // codes from stateText(), so a change of their meaning belongs in both places.
    TrendsViewer::showDeviceTrend(
        m_tagHistory.get(), m_equipment->fullTitle(),
        {{base + QStringLiteral("_Sost"), QStringLiteral("Состояние"), Qt::blue},
         {base + QStringLiteral("_Plata"), QStringLiteral("Обратная связь"), Qt::red}},
        QStringLiteral("<table><tr><td colspan=2>Состояние:</td></tr><tr><td width=100>0-выключено<br>1-работает<br>"
                       "2-запуск</td><td width=120>3-останов<br>4-авария<br>5-приостановлено</td><td>7-выключено, но "
                       "фаза=1<br>8-неправильный адрес</td></tr></table>"));
}

VisMchbEditor::CommandWords VisMchbEditor::manualAlarmWords()
{
    return {QStringLiteral("Авария"), QStringLiteral("Руч.АВАРИЯ")};
}

VisMchbEditor::CommandWords VisMchbEditor::alarmResetWords()
{
    return {QStringLiteral("Рестарт"), QStringLiteral("Сброс аварии")};
}

bool VisMchbEditor::canSend(EqMCHB *machine, const QString &tagSuffix)
{
    // Every command is computed from the register it writes.
    const EqTagBinding *source = tagSuffix == blokSuffix ? &machine->blokTag() : &machine->controlTag();
    return DeviceCommandCheck::confirm(machine, machine->cachedTagBase() + tagSuffix, nullptr, source);
}

void VisMchbEditor::runCommand(Command command)
{
    // Must stay a named local: it lives until the function returns and so spans the modal windows
    // opened below. If it did not start, the press is dropped.
    const CommandRun run(this);
    if (!run.started())
        return;
    // The command goes to the machine that was clicked, whatever the panel shows later.
    QPointer<EqMCHB> machine = m_equipment;
    if (!machine)
        return;
    const QString tagSuffix = command == BlockCommand ? blokSuffix : controlSuffix;

    // The panel may go while a modal window is open (the project is closed under it).
    QPointer<VisMchbEditor> self(this);

    // Before anything is decided from the machine's registers: they must hold the
    // controller's values, read since the link last came back.
    if (!canSend(machine, tagSuffix) || !self || !machine)
        return;

    // Read only after canSend() has accepted the register. A mode command for the mode already set
    // returns below, before the operator is asked or anything is journalled.
    const int mode = machine->controlMode();
    QString rightWord;
    QString confirmation;
    QString journalText;
    switch (command) {
    case AutoCommand:
        if (mode == EqMCHB::AutomaticMode)
            return;
        rightWord = QStringLiteral("АВТ");
        confirmation = QStringLiteral("перевод в режим АВТ");
        journalText = QStringLiteral("Автомат");
        break;
    case ManualOnCommand:
        if (mode == EqMCHB::ManualOnMode)
            return;
        rightWord = QStringLiteral("Ручное управление~Вкл");
        confirmation = QStringLiteral("перевод в режим ВКЛ");
        journalText = QStringLiteral("Руч.ВКЛ");
        break;
    // Sets no confirmation text, and neither do the block and alarm commands: it is kept for the
    // commands that can start the machine.
    case ManualOffCommand:
        if (mode == EqMCHB::ManualOffMode)
            return;
        rightWord = QStringLiteral("Ручное управление~Выкл");
        journalText = QStringLiteral("Руч.ОТКЛ");
        break;
    // The journal text waits until the modal windows are closed, because it depends on the block
    // state at that moment.
    case BlockCommand:
        rightWord = QStringLiteral("Блокирование");
        break;
    case AlarmCommand:
        rightWord = manualAlarmWords().right;
        journalText = manualAlarmWords().journal;
        break;
    case RestartCommand:
        rightWord = alarmResetWords().right;
        confirmation = QStringLiteral("СБРОС аварии и РЕСТАРТ");
        journalText = alarmResetWords().journal;
        break;
    }

    // Copied before the modal windows open, so the permission request and the journal entry name
    // the machine alike.
    const QString fullTitle = machine->fullTitle();
    // Both guards are tested after the modal call returns and before canSend() is called again,
    // since that would otherwise run on an editor already destroyed.
    if (!commandPermitted(fullTitle, rightWord, confirmation, machine->currentTag(), m_bellTagName) || !self
        || !machine)
        return;
    // The modal windows let the plant refresh: the link may have gone and come back
    // meanwhile (the bell wait alone can take half a minute), and a command the machine
    // would drop, or one computed from a register not read again, must not go out nor
    // be journalled as sent.
    if (!canSend(machine, tagSuffix) || !self || !machine)
        return;

    // One fresh reading decides both the journal text and the value written, so they cannot
    // disagree: a register of 1 journals "Выкл." and writes 0, a register of 0 journals "Вкл." and
    // writes 1.
    const bool blocked = machine->blokValue() != 0;
    if (command == BlockCommand)
        journalText = blocked ? QStringLiteral("Блокирование контроля - Выкл.")
                              : QStringLiteral("Блокирование контроля - Вкл.");
    writeUserAction(ModeChangeAction, fullTitle, journalText);
    // The first switch picks the words and may still give up; this one writes, after all checks
    // have passed. A new command needs a case in both.
    switch (command) {
    case AutoCommand:
        machine->setControlMode(EqMCHB::AutomaticMode);
        break;
    case ManualOnCommand:
        machine->setControlMode(EqMCHB::ManualOnMode);
        break;
    case ManualOffCommand:
        machine->setControlMode(EqMCHB::ManualOffMode);
        break;
    case BlockCommand:
        machine->setControlBlocked(blocked ? 0 : 1);
        break;
    case AlarmCommand:
        machine->requestManualAlarm();
        break;
    case RestartCommand:
        machine->requestAlarmReset();
        break;
    }
}
