#pragma once

#include "core/wemlink.h"
#include "visual/viscontainer.h"

#include <QFont>
#include <QPointer>

class EqVarSet;
class MessageProcessModul;
class WemAlarmMessage;
class WemInfoPanelLabel;
class WemTimer;

// The alarm strip of an operator screen: a 30-pixel bar with the time and the text of
// the one message the message processing holds most urgent, in the colours of its
// state; the time blinks while the message is new. A click acknowledges the shown
// message and writes 1 into every variable of the linked variable set (a horn reset).
class WemInfoPanel : public VisContainer
{
    Q_OBJECT
    Q_PROPERTY(WemLink messageModule READ messageModule WRITE setMessageModule)
    Q_PROPERTY(WemLink eqVarSet READ eqVarSet WRITE setEqVarSet)
    Q_PROPERTY(QFont font READ font WRITE setFont STORED hasOwnFont)
public:
    Q_INVOKABLE explicit WemInfoPanel(QObject *parent);
    Q_INVOKABLE WemInfoPanel();
    ~WemInfoPanel() override;

    // The update period, which is also half the blink period.
    static const int updateIntervalMs = 300;

    WemLink messageModule() const { return m_messageModuleLink; }
    void setMessageModule(const WemLink &link) { m_messageModuleLink = link; }
    WemLink eqVarSet() const { return m_eqVarSetLink; }
    void setEqVarSet(const WemLink &link) { m_eqVarSetLink = link; }
    QFont font() const;
    // Whether the font was set on the widget: one it only inherits is not stored, so it
    // keeps following its parent.
    bool hasOwnFont() const;
    void setFont(const QFont &font);

    WemInfoPanelLabel *timeLabel() const { return m_timeLabel; }
    WemInfoPanelLabel *textLabel() const { return m_textLabel; }
    WemAlarmMessage *shownMessage() const { return m_shown; }
    bool isRunning() const { return m_running; }

    // The panel runs on its own timer, not on the controller's refresh.
    void start(ProcessController *controller) override;
    void workStop() override;
    bool canBeChildOf(Component *parent, int mode) override;
    void copyContentTo(Component *target) override;

public slots:
    void UpdateInfoPanel();
    // Acknowledges the shown message.
    void MouseEvent();
    // Queues 1 for every variable of the linked set.
    void sendEqMessage();

private:
    void applyGreyBackground();

    WemLink m_messageModuleLink;
    WemLink m_eqVarSetLink;
    QPointer<MessageProcessModul> m_module;
    QPointer<EqVarSet> m_varSet;
    bool m_running = false;
    bool m_blinkPhase = false;
    WemAlarmMessage *m_shown = nullptr;
    QWidget *m_panel;
    WemInfoPanelLabel *m_timeLabel;
    WemInfoPanelLabel *m_textLabel;
    WemTimer *m_timer;
};
