#pragma once

#include "core/guardedinterface.h"
#include "providers/db/iwemtaghistory.h"
#include "visual/vissubuniteditor.h"

#include <QPointer>
#include <QString>

#include <functional>

struct EqTagBinding;
class EqValve;
class QActiveLabel;
class QFrame;
class QLabel;
class QLayout;
class QPushButton;
class QWidget;

// What the gate-valve and diverter-valve sub-panels share: the panel with its title bar,
// the state line and the blocking button, and the road of a command, the machine
// panel's: it must be able to reach the valve, passes the project's rights check with
// the machine's right word of the like command (the commands that set the valve moving
// also the operator's confirmation), and is journalled before it is queued.
class VisValveEditor : public VisSubUnitEditor
{
    Q_OBJECT
public:
    ~VisValveEditor() override;

    QWidget *widget() const;
    void setTagHistory(IWemTagHistory *history) { m_tagHistory.reset(history); }
    IWemTagHistory *tagHistory() const { return m_tagHistory.get(); }

    QActiveLabel *titleLabel() const { return m_title; }
    QLabel *stateLabel() const { return m_state; }
    QPushButton *blockButton() const { return m_block; }

protected:
    explicit VisValveEditor(QObject *parent);

    // Puts the title bar above the content (the subclass has laid out the state line
    // and the blocking button in it).
    void finishPanel(QLayout *content);
    // Shows the valve's title (or "-----").
    void showTitle(const EqValve *valve);
    // A command of the valve on the sub-panels' road (sendCommand), whose link check is
    // whether the valve's provider can take a write to the tag of the suffix; with a
    // source, that register must also have been read since the link came back.
    void sendValveCommand(EqValve *valve, const DeviceCommand &command, const QString &suffix,
                          const EqTagBinding *source, const std::function<void()> &queue);
    // The blocking toggled from the value read at the press.
    void toggleBlocking(EqValve *valve);
    // The confirmation of a command that moves the valve to the position of this name.
    static QString positionConfirmation(const QString &position);

private:
    // Released with deleteLater(): the unit panel's layout may hold it.
    QPointer<QFrame> m_panel;
    QActiveLabel *m_title;
    QLabel *m_state;
    QPushButton *m_block;
    // Null once the provider behind it is gone.
    GuardedInterface<IWemTagHistory> m_tagHistory;
};
