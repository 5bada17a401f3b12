/*
 * Builds the panel parts shared by the valve sub-panels and sends a valve's commands. A subclass
 * lays out its own content, then calls finishPanel() to place it under the title. Commands go
 * through sendValveCommand(), which adds a link check for the tag concerned and leaves the rest to
 * sendCommand(); the queue callback does the actual write.
 */
#include "equipment/visvalveeditor.h"

#include "core/filetext.h"
#include "equipment/devicepanelparts.h"
#include "equipment/eqvalve.h"
#include "equipment/qactivelabel.h"
#include "visual/devicecommandcheck.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

VisValveEditor::VisValveEditor(QObject *parent)
    : VisSubUnitEditor(parent)
    , m_panel(new QFrame)
    , m_title(DevicePanelParts::titleLabel())
    , m_state(DevicePanelParts::stateLabel())
    , m_block(new QPushButton(QStringLiteral("Блок")))
{
    m_panel->setFrameShape(QFrame::NoFrame);
}

VisValveEditor::~VisValveEditor()
{
    // The pointer is null if a parent widget has already destroyed the panel.
    if (m_panel)
        m_panel->deleteLater();
}

QWidget *VisValveEditor::widget() const
{
    return m_panel;
}

void VisValveEditor::finishPanel(QLayout *content)
{
    content->setContentsMargins(3, 3, 3, 3);
    auto *outer = new QVBoxLayout(m_panel);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_title);
    outer->addLayout(content);
}

void VisValveEditor::showTitle(const EqValve *valve)
{
    m_title->setText(DevicePanelParts::deviceTitle(valve));
}

// The link check holds the valve and the source as bare pointers, so both must outlive its use;
// the suffix is copied.
void VisValveEditor::sendValveCommand(EqValve *valve, const DeviceCommand &command, const QString &suffix,
                                      const EqTagBinding *source, const std::function<void()> &queue)
{
    sendCommand(
        valve, command,
        [valve, suffix, source] {
            return DeviceCommandCheck::confirm(valve, valve->cachedTagBase() + suffix, nullptr, source);
        },
        queue);
}

// The state is read once, so the command text and the value written agree: a blocked valve gets
// "Выкл." and 0, an unblocked one "Вкл." and 1. The valve must not be null.
void VisValveEditor::toggleBlocking(EqValve *valve)
{
    // Used only once the link check has found the register read since the link came back.
    const bool blocked = valve->isBlocked();
    sendValveCommand(valve,
                     {QStringLiteral("Блокирование"), QString(),
                      blocked ? QStringLiteral("Блокирование контроля - Выкл.")
                              : QStringLiteral("Блокирование контроля - Вкл.")},
                     QStringLiteral("_Blok"), &valve->blokTag(),
                     [valve, blocked] { valve->setControlBlocked(blocked ? 0 : 1); });
}

QString VisValveEditor::positionConfirmation(const QString &position)
{
    return QStringLiteral("перевод в положение \"%1\"").arg(filetext::cut(position));
}
