/*
 * Lets the operator watch and set the control mode and sensor blocking of a gate valve. The
 * buttons and the title report to btnClicked(), which tells them apart by sender and calls
 * setMode(), toggleBlocking() or showStateHistory(). Sending a command does not mark its button;
 * refreshState() marks the one that matches the mode the valve reports. The valve is held by a
 * guarded pointer and can vanish at any time, so it is checked before use.
 */
#include "equipment/viszdvaeditor.h"

#include "core/filetext.h"
#include "equipment/devicepanelparts.h"
#include "equipment/eqzdva.h"
#include "equipment/qactivelabel.h"
#include "messages/trendsviewer.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *zdvaGroupLabel(const QString &text)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setPointSize(10);
    label->setFont(font);
    return label;
}

} // namespace

VisZdvaEditor::VisZdvaEditor(QObject *parent)
    : VisValveEditor(parent)
    , m_auto(new QPushButton(QStringLiteral("АВТ")))
    , m_off(new QPushButton(QStringLiteral("ОТКЛ")))
    , m_closed(new QPushButton(QStringLiteral("Закрыто")))
    , m_opened(new QPushButton(QStringLiteral("Открыто")))
{
    // Both fonts start from the same button font and differ only in weight, so marking a button
    // keeps the text size.
    m_normalFont = m_auto->font();
    m_normalFont.setPointSize(10);
    m_pressedFont = m_normalFont;
    m_pressedFont.setWeight(75);
    // The pressed signal is used because refreshState() may call setDown(false) while the mouse is
    // held, and Qt then emits no clicked() on release. setDown() itself emits no pressed(), so a
    // refresh sends no command.
    for (QPushButton *b : {m_auto, m_off, m_closed, m_opened, blockButton()}) {
        b->setFont(m_normalFont);
        connect(b, &QPushButton::pressed, this, &VisZdvaEditor::btnClicked);
    }

    QGridLayout *modeGrid = nullptr;
    QFrame *modeFrame = DevicePanelParts::gridFrame(&modeGrid);
    modeGrid->addWidget(zdvaGroupLabel(QStringLiteral("Установка направления")), 0, 0, 1, 5);
    modeGrid->addWidget(m_auto, 1, 0, 1, 2);
    modeGrid->addWidget(m_off, 1, 3, 1, 2);
    modeGrid->addWidget(m_closed, 2, 0, 1, 5);
    modeGrid->addWidget(m_opened, 3, 0, 1, 5);

    QGridLayout *blockGrid = nullptr;
    QFrame *blockFrame = DevicePanelParts::gridFrame(&blockGrid);
    blockGrid->addWidget(zdvaGroupLabel(QStringLiteral("Блокировка датчиков положения")), 0, 0, 1, 5);
    blockGrid->addWidget(blockButton(), 1, 0);

    auto *content = new QVBoxLayout;
    content->addWidget(stateLabel());
    content->addWidget(modeFrame);
    content->addWidget(blockFrame);
    finishPanel(content);

    connect(titleLabel(), &QActiveLabel::MouseReleaseEvent, this, &VisZdvaEditor::btnClicked);
}

EqZDVA *VisZdvaEditor::equipment() const
{
    return m_valve;
}

void VisZdvaEditor::setEquipment(EqZDVA *valve)
{
    m_valve = valve;
    showTitle(valve);
    // With a null valve the title is still updated, but the two lower buttons keep their previous
    // names.
    if (!valve)
        return;
    // The names come from the project file; the buttons lay out what the display bound
    // lets through.
    m_closed->setText(filetext::caption(valve->closedName()));
    m_opened->setText(filetext::caption(valve->openedName()));
}

void VisZdvaEditor::refreshState()
{
    EqZDVA *valve = m_valve;
    // When the valve is not set or has been deleted, only the state text changes; the buttons keep
    // their last look.
    if (!valve) {
        stateLabel()->setText(QStringLiteral("???"));
        return;
    }
    stateLabel()->setText(filetext::caption(valve->stateText(valve->state())));
    const int mode = valve->controlMode();
    // At most one mode button is marked; a mode that matches none leaves all four raised.
    showPressed(m_auto, mode == EqZDVA::AutomaticMode);
    showPressed(m_off, mode == EqZDVA::ManualOffMode);
    showPressed(m_closed, mode == EqZDVA::ManualClosedMode);
    showPressed(m_opened, mode == EqZDVA::ManualOpenMode);
    showPressed(blockButton(), valve->isBlocked());
}

void VisZdvaEditor::showPressed(QPushButton *button, bool pressed)
{
    button->setDown(pressed);
    button->setFont(pressed ? m_pressedFont : m_normalFont);
}

void VisZdvaEditor::btnClicked()
{
    // sender() is set only while a signal is being delivered, so a plain direct call of this slot
    // matches no branch.
    const QObject *from = sender();
    if (from == m_auto)
        setMode(EqZDVA::AutomaticMode);
    else if (from == m_off)
        setMode(EqZDVA::ManualOffMode);
    else if (from == m_closed)
        setMode(EqZDVA::ManualClosedMode);
    else if (from == m_opened)
        setMode(EqZDVA::ManualOpenMode);
    else if (from == blockButton() && m_valve)
        toggleBlocking(m_valve);
    else if (from == titleLabel())
        showStateHistory();
}

void VisZdvaEditor::showStateHistory()
{
    EqZDVA *valve = m_valve;
    if (!valve)
        return;
    QString info = QStringLiteral("<table><tr><td colspan=2>Состояние:</td></tr><tr><td width=140>0-%1<br>1-%2<br>"
                                  "2-%3<br>3-%4</td><td width=140>4-%5<br>5-%6<br>6-%7<br>7-%8</td><td>8-%9</td></tr>"
                                  "</table>");
    QStringList texts;
    // Code n fills marker n+1, so code 0 goes to %1 and code 8 to %9; the loop, the table text and
    // the argument list must change together. The texts are escaped because they are placed into
    // HTML.
    for (int code = 0; code <= 8; ++code)
        texts << valve->stateText(code).toHtmlEscaped();
    // All at once, so that a "%" in one text is never taken for a marker.
    info = info.arg(texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], texts[6], texts[7], texts[8]);
    TrendsViewer::showDeviceTrend(tagHistory(), valve->fullTitle(),
                                  {{valve->tagBase() + QStringLiteral("_Sost"), QStringLiteral("Состояние"), Qt::blue}},
                                  info);
}

// The switch only picks the command's texts; the mode itself is captured by the callback that
// writes it. For a closed position named "A", the second text becomes: перевод в положение "A".
void VisZdvaEditor::setMode(int mode)
{
    EqZDVA *valve = m_valve;
    if (!valve)
        return;
    // The machine's right words: automatic as its АВТ, the manual modes under its manual
    // control; the modes that set the valve moving are confirmed as the machine's are.
    DeviceCommand command;
    switch (mode) {
    case EqZDVA::AutomaticMode:
        command = {QStringLiteral("АВТ"), QStringLiteral("перевод в режим АВТ"), QStringLiteral("Автомат")};
        break;
    case EqZDVA::ManualOffMode:
        command = {QStringLiteral("Ручное управление~Выкл"), QString(), QStringLiteral("Руч.ОТКЛ")};
        break;
    case EqZDVA::ManualClosedMode:
        command = {QStringLiteral("Ручное управление~Закрыто"), positionConfirmation(valve->closedName()),
                   QStringLiteral("Руч.Закрыто")};
        break;
    case EqZDVA::ManualOpenMode:
        command = {QStringLiteral("Ручное управление~Открыто"), positionConfirmation(valve->openedName()),
                   QStringLiteral("Руч.Открыто")};
        break;
    default:
        // An unknown mode is dropped before anything is sent.
        return;
    }
    // The control word keeps bits of the value read last.
    sendValveCommand(valve, command, QStringLiteral("_Control"), &valve->controlTag(),
                     [valve, mode] { valve->setControlMode(mode); });
}
