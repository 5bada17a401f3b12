#pragma once

#include "equipment/eqvarset.h"
#include "messages/messageprocessmodul.h"

#include <QDialog>
#include <QPointer>

class QPushButton;
class QShowEvent;
class QTableWidget;

// The operator's list of active alarm messages: time, text and colours of each, as
// they stand when the window is shown, and one button that acknowledges them all and
// sets the horn's variables.
class CurrentMessWindow : public QDialog
{
    Q_OBJECT
public:
    // Neither pointer is owned; the beep set may be null.
    CurrentMessWindow(MessageProcessModul *provider, EqVarSet *beepSet, QWidget *parent);

    // One row per active message, in the provider's order.
    void fillTable();

    QTableWidget *table() const { return m_table; }
    QPushButton *confirmButton() const { return m_confirmButton; }
    QPushButton *helpButton() const { return m_helpButton; }
    QPushButton *closeButton() const { return m_closeButton; }

public slots:
    // Acknowledges every active message, writes 1 to every variable of the beep set and
    // closes.
    void confirm();
    void showHelp();
    void cancel();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPointer<MessageProcessModul> m_provider;
    QPointer<EqVarSet> m_beepSet;
    QTableWidget *m_table = nullptr;
    QPushButton *m_confirmButton = nullptr;
    QPushButton *m_helpButton = nullptr;
    QPushButton *m_closeButton = nullptr;
};
