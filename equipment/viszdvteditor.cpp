/*
 * Builds the panel of one diverter valve and keeps it in step with the valve. setEquipment() binds
 * the valve and fills the list so that a list index is a direction number. Each refreshState()
 * then shows the commanded direction in the list, the reported position as text, the movement as a
 * blinking frame and the blocking as a pressed button. User input goes the other way through the
 * two slots, which check the valve and pass the action to the base class. The valve is held by a
 * QPointer, so a valve deleted elsewhere reads as null in these methods.
 */
#include "equipment/viszdvteditor.h"

#include "core/filetext.h"
#include "equipment/devicepanelparts.h"
#include "equipment/eqzdvt.h"
#include "equipment/qactivelabel.h"
#include "visual/devicecommandcheck.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

VisZdvtEditor::VisZdvtEditor(QObject *parent)
    : VisValveEditor(parent)
    , m_direction(new QComboBox)
    , m_moving(new QFrame)
{
    auto *label = new QLabel(QStringLiteral("Установка направления"));
    QFont font = label->font();
    font.setPointSize(10);
    for (QWidget *w : {static_cast<QWidget *>(label), static_cast<QWidget *>(m_direction),
                       static_cast<QWidget *>(blockButton())})
        w->setFont(font);

    m_moving->setFrameShape(QFrame::StyledPanel);
    m_moving->setFrameShadow(QFrame::Plain);
    // Without auto-fill a plain child frame would not paint its Window colour, and the indicator's
    // colour changes would stay invisible.
    m_moving->setAutoFillBackground(true);
    m_moving->setFixedSize(30, 25);
    DevicePanelParts::setColour(m_moving, QPalette::Window, Qt::lightGray);

    QGridLayout *modeGrid = nullptr;
    QFrame *modeFrame = DevicePanelParts::gridFrame(&modeGrid);
    modeGrid->addWidget(label, 0, 0, 1, 5);
    modeGrid->addWidget(m_direction, 1, 0, 1, 5);

    QGridLayout *statusGrid = nullptr;
    // The first column is as wide as the indicator's fixed 30 pixels. Column 2 stays empty as a
    // gap, and the state text spans columns 3 and 4.
    QFrame *statusFrame = DevicePanelParts::gridFrame(
        &statusGrid, {30, DevicePanelParts::ButtonColumnWidth, DevicePanelParts::GapColumnWidth,
                      DevicePanelParts::ButtonColumnWidth, DevicePanelParts::ButtonColumnWidth});
    statusGrid->addWidget(m_moving, 0, 0);
    statusGrid->addWidget(blockButton(), 0, 1);
    statusGrid->addWidget(stateLabel(), 0, 3, 1, 2);

    auto *content = new QVBoxLayout;
    content->addWidget(modeFrame);
    content->addWidget(statusFrame);
    finishPanel(content);

    DeviceCommandCheck::refuseBrowsing(m_direction);
    // activated comes from a user's choice and not from setCurrentIndex(), so the index set by
    // refreshState() never sends a command.
    connect(m_direction, QOverload<int>::of(&QComboBox::activated), this, &VisZdvtEditor::cbxDirectionActivated);
    connect(blockButton(), &QPushButton::pressed, this, &VisZdvtEditor::btnClicked);
    connect(titleLabel(), &QActiveLabel::MouseReleaseEvent, this, &VisZdvtEditor::btnClicked);
}

EqZDVT *VisZdvtEditor::equipment() const
{
    return m_valve;
}

void VisZdvtEditor::setEquipment(EqZDVT *valve)
{
    m_valve = valve;
    showTitle(valve);
    if (!valve)
        return;
    m_direction->clear();
    for (int i = 0; i < valve->directionCount(); ++i)
        m_direction->addItem(filetext::caption(valve->directionText(i, true)));
}

void VisZdvtEditor::refreshState()
{
    EqZDVT *valve = m_valve;
    if (!valve)
        return;
    // The low seven bits give the direction number: 0x83 selects entry 3. A number beyond the list
    // falls back to entry 0, the automatic mode.
    const int commanded = valve->controlValue() & 0x7F;
    m_direction->setCurrentIndex(commanded < valve->directionCount() ? commanded : 0);
    stateLabel()->setText(filetext::caption(valve->directionText(valve->state() & 0x7F, false)));
    // Moving: the indicator changes colour at every refresh of the unit panel.
    QColor indicator(Qt::lightGray);
    // Bit 7 of the state means moving. The frame's own palette remembers the blink phase: grey or
    // yellow turns red, red turns yellow. Once the bit clears, the frame goes back to grey.
    if (valve->state() & 0x80)
        indicator = m_moving->palette().color(QPalette::Window) == QColor(Qt::red) ? Qt::yellow : Qt::red;
    DevicePanelParts::setColour(m_moving, QPalette::Window, indicator);
    // setDown() emits no pressed signal, so showing the blocking here does not toggle it.
    blockButton()->setDown(valve->isBlocked());
}

// The button and the title share this slot, and sender() tells them apart. A direct call has no
// sender and does nothing.
void VisZdvtEditor::btnClicked()
{
    // The title would open a trend; the diverter valve has none.
    if (sender() == blockButton() && m_valve)
        toggleBlocking(m_valve);
}

void VisZdvtEditor::cbxDirectionActivated(int idx)
{
    EqZDVT *valve = m_valve;
    // The list holds the valve's directions only.
    if (!valve || idx < 0 || idx >= valve->directionCount())
        return;
    // Automatic control under the machine's right word of its АВТ; a direction, which no
    // machine has, under "Направление" as a drive's; both set the valve moving.
    const QString name = valve->directionText(idx, true);
    const DeviceCommand command =
        idx == 0 ? DeviceCommand{QStringLiteral("АВТ"), QStringLiteral("перевод в режим АВТ"), name}
                 : DeviceCommand{QStringLiteral("Направление~") + name, positionConfirmation(name), name};
    // The change of direction is handed over as a callback. If it is not carried out, the next
    // refreshState() puts the list back to the commanded direction.
    sendValveCommand(valve, command, QStringLiteral("_Control"), nullptr, [valve, idx] { valve->setDirection(idx); });
}
