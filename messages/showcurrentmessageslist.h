#pragma once

#include "core/wemlink.h"
#include "equipment/eqvarset.h"
#include "messages/messageprocessmodul.h"
#include "visual/visbaseeditor.h"

#include <QPointer>

// The pop-up panel of the active alarm messages. A stored action (a button of a screen)
// reaches ShowWindow, which opens the current-messages window on the linked message
// processing; its acknowledge-all also sets the variables of the linked set, which drive
// the plant's horn or beacon.
class ShowCurrentMessagesList : public VisBaseEditor
{
    Q_OBJECT
    Q_PROPERTY(WemLink mesModul READ mesModul WRITE setMesModul)
    Q_PROPERTY(WemLink beepVarSet READ beepVarSet WRITE setBeepVarSet)
public:
    Q_INVOKABLE explicit ShowCurrentMessagesList(QObject *parent = nullptr);

    WemLink mesModul() const { return m_mesModul; }
    void setMesModul(const WemLink &link) { m_mesModul = link; }
    WemLink beepVarSet() const { return m_beepVarSet; }

    // Resolves the provider and the beep set, then the base start.
    void start(ProcessController *controller) override;
    void workStop() override;

    MessageProcessModul *provider() const { return m_provider; }
    EqVarSet *beepSet() const { return m_beepSet; }

public slots:
    void setBeepVarSet(WemLink link) { m_beepVarSet = link; }
    // Opens the window modally over the active window; nothing before the provider has
    // loaded its rules.
    void ShowWindow();

private:
    WemLink m_mesModul;
    WemLink m_beepVarSet;
    QPointer<MessageProcessModul> m_provider;
    QPointer<EqVarSet> m_beepSet;
};
