#include "equipment/visvalveeditor.h"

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

bool VisValveEditor::canSend(EqValve *valve, const QString &suffix, const EqTagBinding *source)
{
    return DeviceCommandCheck::confirm(valve, valve->cachedTagBase() + suffix, nullptr, source);
}

void VisValveEditor::toggleBlocking(EqValve *valve)
{
    // The toggle starts from the blocking read last: it must be a fresh reading.
    if (!canSend(valve, QStringLiteral("_Blok"), &valve->blokTag()))
        return;
    const bool blocked = valve->isBlocked();
    valve->setControlBlocked(blocked ? 0 : 1);
    journal(valve, blocked ? QStringLiteral("Блокирование контроля - Выкл.")
                           : QStringLiteral("Блокирование контроля - Вкл."));
}

void VisValveEditor::journal(const EqValve *valve, const QString &action)
{
    writeUserAction(ModeChangeAction, valve->fullTitle(), action);
}
