#pragma once

#include "core/guardedinterface.h"
#include "core/processcontroller.h"
#include "core/wemlink.h"
#include "equipment/qactivelabel.h"
#include "thermo/iwemtermohistory.h"
#include "thermo/vistermosk.h"
#include "visual/visbaseeditor.h"

#include <QFrame>
#include <QPointer>
#include <QTableWidget>

class QSpacerItem;
class WemTimer;

// The pop-up panel of the silo visuals. A click on a cell of any silo visual, with a user
// logged in, opens it beside the scheme with the picked suspension's name and its six
// sensors in the colour scale, refreshed every 500 ms while it is visible; a click on
// the name opens the suspension's history from the thermometry database `db` names.
class VisTermoSKEditor : public VisBaseEditor
{
    Q_OBJECT
    Q_PROPERTY(WemLink db READ db WRITE setDb NOTIFY dbChanged)
    Q_PROPERTY(WemLink visOwner READ visOwner WRITE setVisOwner NOTIFY visOwnerChanged)
public:
    static constexpr int sensorRows = 6;
    static constexpr int panelWidth = 280;
    static constexpr int refreshMs = 500;

    Q_INVOKABLE explicit VisTermoSKEditor(QObject *parent);
    Q_INVOKABLE VisTermoSKEditor();
    ~VisTermoSKEditor() override;

    WemLink db() const { return m_db; }
    void setDb(const WemLink &link);
    WemLink visOwner() const { return m_visOwner; }
    void setVisOwner(const WemLink &link);

    // Null until the first opening.
    QFrame *window() const { return m_window; }
    QActiveLabel *nameLabel() const { return m_nameLabel; }
    QTableWidget *table() const { return m_table; }
    VisTermoSK *currentVisual() const { return m_current; }
    IWemTermoHistory *history() const { return m_history.get(); }
    bool isTimerRunning() const;

    // Takes every silo visual.
    bool bindVisual(QObject *component) override;
    // Stops the refresh and hides the window.
    void closeEditor() override;
    // Keeps the controller and finds the history of `db`; starts no children.
    void start(ProcessController *controller) override;
    void workStop() override;
    void copyContentTo(Component *target) override;

    // The table from the current visual's silo (the timer's work).
    void refreshTable();

public slots:
    // The click of a silo visual (the sender).
    void showEditor();

signals:
    void dbChanged();
    void visOwnerChanged();

private slots:
    void showUnitSettings() {}
    void showTemperatureHistory();

private:
    void buildWindow();

    WemLink m_db;
    WemLink m_visOwner;
    QPointer<ProcessController> m_controller;
    GuardedInterface<IWemTermoHistory> m_history;
    QPointer<QFrame> m_window;
    QPointer<QActiveLabel> m_nameLabel;
    QPointer<QTableWidget> m_table;
    QSpacerItem *m_spacer = nullptr;
    QPointer<VisTermoSK> m_current;
    WemTimer *m_timer = nullptr;
};
