#pragma once

#include "core/guardedinterface.h"
#include "providers/db/iwemtaghistory.h"
#include "visual/vissubuniteditor.h"

#include <QPointer>
#include <QString>

struct EqTagBinding;
class EqValve;
class QActiveLabel;
class QFrame;
class QLabel;
class QLayout;
class QPushButton;
class QWidget;

// What the gate-valve and diverter-valve sub-panels share: the panel with its title bar,
// the state line and the blocking button, and the road of a command: it is queued on
// the valve only when the valve's provider can take it, and then journalled. The valve
// sub-panels ask for no right of their own: the unit panel opens only for a logged-in
// user.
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
    // Whether the valve's provider can take a write to the tag of the suffix; with a
    // source, that register must have been read since the link came back. Otherwise the
    // operator is told that nothing was sent.
    static bool canSend(EqValve *valve, const QString &suffix, const EqTagBinding *source = nullptr);
    // Queues the blocking toggled from the value read last, and journals it.
    void toggleBlocking(EqValve *valve);
    // Journals a command of the valve.
    void journal(const EqValve *valve, const QString &action);

private:
    // Released with deleteLater(): the unit panel's layout may hold it.
    QPointer<QFrame> m_panel;
    QActiveLabel *m_title;
    QLabel *m_state;
    QPushButton *m_block;
    // Null once the provider behind it is gone.
    GuardedInterface<IWemTagHistory> m_tagHistory;
};
