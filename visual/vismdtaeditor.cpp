/*
 * Builds and runs the small operator panel of one sensor channel. Each refresh pulls the state,
 * block and value registers of the bound sensor into the lamp, the button and the label, and shows
 * a register that has not been read as unknown. Clicks on the button and the title meet in
 * btnClicked(), which leads to the block command or to the trend. The sensor is not owned and may
 * vanish at any time, so the methods test the pointer before they use it.
 */
#include "visual/vismdtaeditor.h"

#include "app/visualproject.h"
#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/wemfunctions.h"
#include "equipment/eqmdta.h"
#include "equipment/equipmentunit.h"
#include "equipment/qactivelabel.h"
#include "messages/trendsviewer.h"
#include "visual/devicecommandcheck.h"
#include "visual/subpanelgrid.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

VisMdtaEditor::VisMdtaEditor(QObject *parent)
    : VisSubUnitEditor(parent)
    , m_titleLabel(SubPanelGrid::titleLabel(QStringLiteral("???")))
    , m_valueLabel(new QLabel(QStringLiteral("0")))
    , m_blockButton(SubPanelGrid::button(QStringLiteral("Блок")))
    , m_stateLamp(new QFrame)
{
    m_stateLamp->setFrameShape(QFrame::StyledPanel);
    m_stateLamp->setFrameShadow(QFrame::Plain);
    m_stateLamp->setAutoFillBackground(true);
    m_stateLamp->setFixedSize(30, 25);

    m_valueLabel->setAlignment(Qt::AlignCenter);
    m_valueLabel->setFrameShape(QFrame::Panel);
    m_valueLabel->setFrameShadow(QFrame::Sunken);
    QFont valueFont = m_valueLabel->font();
    valueFont.setWeight(75);
    m_valueLabel->setFont(valueFont);

    // Both fonts are prepared once, so that a refresh only swaps them and never derives one from
    // the button's current font.
    m_normalFont = m_blockButton->font();
    m_boldFont = m_normalFont;
    m_boldFont.setWeight(75);

    SubPanelGrid grid(SubPanelGrid::Pairs);
    grid.addCaption(QStringLiteral("Контроль"), 0, 0, 2);
    grid.addCaption(QStringLiteral("Выход. значение"), 0, 3, 2);
    grid.addWidget(m_stateLamp, 1, 0, 1, Qt::AlignHCenter);
    grid.addWidget(m_blockButton, 1, 1);
    grid.addWidget(m_valueLabel, 1, 3, 2);

    m_panel = SubPanelGrid::panel(m_titleLabel, {grid.box()}, 3);

    // Qt's setDown(), which refreshState() calls on this button, does not emit pressed(), so
    // displaying the blocked state cannot trigger a command.
    connect(m_blockButton, &QPushButton::pressed, this, &VisMdtaEditor::btnClicked);
    connect(m_titleLabel, &QActiveLabel::MouseReleaseEvent, this, &VisMdtaEditor::btnClicked);
}

VisMdtaEditor::~VisMdtaEditor()
{
    // The guarded pointer is null when a parent widget has already deleted the panel, and then
    // nothing is left to release.
    if (m_panel)
        m_panel->deleteLater();
}

QWidget *VisMdtaEditor::panelWidget() const
{
    return m_panel;
}

QString VisMdtaEditor::displayName() const
{
    if (!m_equipment)
        return QString();
    return m_equipment->strAlias().isEmpty() ? m_equipment->title() : m_equipment->strAlias();
}

QString VisMdtaEditor::panelTitle() const
{
    if (!m_equipment)
        return QString();
    const QString name = displayName();
    // A unit titled "P1" with a sensor named "T2" gives "P1 T2"; without a name the unit's title
    // stands alone, with no trailing space. Under any other parent the result is "- T2".
    if (auto *unit = qobject_cast<EquipmentUnit *>(m_equipment->parent()))
        return name.isEmpty() ? unit->title() : unit->title() + QLatin1Char(' ') + name;
    return QStringLiteral("- ") + name;
}

void VisMdtaEditor::setEquipment(EqMDTA *sensor)
{
    m_equipment = sensor;
    m_titleLabel->setText(sensor ? panelTitle() : QStringLiteral("-----"));
}

QString VisMdtaEditor::scaledValue(int value, int places)
{
    return numbertext::impliedDecimals(value, places);
}

QColor VisMdtaEditor::lampColour(int runState, bool blinkPhase)
{
    // Only state 3 depends on the phase, alternating red and yellow; 1 and 4 are steady yellow and
    // 2 is steady red. UnknownState (-1) has no case of its own and reaches the black default.
    switch (runState) {
    case 0:
        return QColor(Qt::lightGray);
    case 1:
    case 4:
        return QColor(Qt::yellow);
    case 2:
        return QColor(Qt::red);
    case 3:
        return blinkPhase ? QColor(Qt::red) : QColor(Qt::yellow);
    default:
        return QColor(Qt::black);
    }
}

void VisMdtaEditor::refreshState()
{
    // Without a sensor only the value turns to "?"; the lamp and the button keep what they last
    // showed.
    if (!m_equipment) {
        m_valueLabel->setText(QStringLiteral("?"));
        return;
    }
    // Flipped once per refresh, so the lamp blinks at the pace of the refreshes and not by a timer
    // of its own.
    m_blinkPhase = !m_blinkPhase;
    // A register not read since the link came back holds no state of the sensor: it is
    // shown as unknown, not as the zero it was reset to (within the limits, released).
    setWindowColour(m_stateLamp, lampColour(m_equipment->sostTag().wasRead() ? m_equipment->runState() : UnknownState,
                                            m_blinkPhase));

    const bool blocked = m_equipment->blokTag().wasRead() && m_equipment->blokValue() != 0;
    // Set again on each refresh, so the button follows the register and not the operator's click:
    // it stays down only once the sensor reports the block.
    m_blockButton->setDown(blocked);
    m_blockButton->setFont(blocked ? m_boldFont : m_normalFont);

    m_valueLabel->setText(m_equipment->valueTag().wasRead()
                              ? scaledValue(m_equipment->valueValue(), m_equipment->valuePointPos())
                              : QStringLiteral("?"));
}

void VisMdtaEditor::btnClicked()
{
    QObject *source = sender();
    if (source == m_blockButton)
        toggleBlock();
    else if (source == m_titleLabel)
        showTrend();
}

void VisMdtaEditor::toggleBlock()
{
    if (!m_equipment)
        return;
    // The sensor, and the panel with the project, may go while a card is awaited.
    QPointer<EqMDTA> sensor = m_equipment;
    // Both guards are tested after each call that may wait for the operator, and before any member
    // is touched again. Dropping a test would let the code go on in a deleted object.
    const QPointer<VisMdtaEditor> self(this);
    VisualProject *project = visualProject();
    if (!project) {
        // No project, no rights check: nothing may be commanded.
        logWarning(QStringLiteral("%1: панель без проекта, команда не выполнена").arg(filetext::cut(panelTitle())),
                   WEM_SENDER);
        return;
    }
    const QString operation = QStringLiteral("Mchb~%1~Режим работы~Блокирование").arg(panelTitle());
    if (!project->checkRight(WemUser::NOT_CHECK, operation, nullptr) || !self || !sensor)
        return;
    // The toggle is computed from "_Blok": it must have been read since the link came back.
    if (!DeviceCommandCheck::confirm(sensor, sensor->cachedTagBase() + QStringLiteral("_Blok"), m_panel,
                                     &sensor->blokTag())
        || !self || !sensor)
        return;
    // Read only now, after the dialogs, so that the command reverses the present value and not the
    // one seen at the click. With 1 in the register the journal gets the "Выкл." text and 0 is
    // sent; with 0 it gets "Вкл." and 1 is sent.
    const bool blocked = sensor->blokValue() != 0;
    writeUserAction(ModeChangeAction, displayName(),
                    blocked ? QStringLiteral("Блокирование контроля - Выкл.")
                            : QStringLiteral("Блокирование контроля - Вкл."));
    sensor->sendBlock(blocked ? 0 : 1);
}

void VisMdtaEditor::showTrend()
{
    if (!m_equipment)
        return;
    // Both curves take their tags from one base, with the suffixes "_Sost" and "_Value". The value
    // curve uses the same decimal places as the label, so a raw 1234 with 2 places reads as 12.34
    // in both.
    const QString base = m_equipment->tagBase();
    TrendsViewer::showDeviceTrend(
        m_tagHistory.get(), displayName(),
        {{base + QStringLiteral("_Sost"), QStringLiteral("Состояние"), Qt::blue},
         // The register's implied decimals, divided out in double however many.
         {base + QStringLiteral("_Value"), QStringLiteral("Значение вх. сигнала"), Qt::red, 0,
          m_equipment->valuePointPos()}},
        QStringLiteral("<table><tr><td colspan=2>Состояние:</td></tr><tr><td width=100>0-значение в пределах<br>"
                       "1-значение вне пределов<br>2-значение в пределах, сигнал</td><td width=120>3-значение вне "
                       "пределов, сигналов<br>4-значение вне пределов, контроль заблокирован</td></tr></table>"));
}
