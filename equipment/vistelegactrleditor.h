#pragma once

#include "visual/visbaseeditor.h"

#include <QDialog>
#include <QPointer>

class ProcessController;
class VisTelegaCtrl;

// The move dialog of the trolleys. It takes every position control (VisTelegaCtrl) that
// names a trolley; a click on one asks, after the card confirmation and the right to set
// parameters, "Установить позицию для телеги?", and "Да" journals the move and queues the
// control's trolley position and gate position on its trolley. It must stand before the
// unit panel in the editors group: the first panel that takes a picture keeps it, and
// the unit panel takes every device picture.
class VisTelegaCtrlEditor : public VisBaseEditor
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit VisTelegaCtrlEditor(QObject *parent = nullptr);
    ~VisTelegaCtrlEditor() override;

    // Keeps the controller, whose message store journals the moves.
    void start(ProcessController *controller) override;
    bool bindVisual(QObject *component) override;
    // Hides (rejects) the dialog while it is open.
    void closeEditor() override;

    // The dialog, once a permitted click has made it; the control clicked last.
    QDialog *dialog() const { return m_dialog; }
    VisTelegaCtrl *currentControl() const { return m_current; }

public slots:
    // Nothing to refresh: the dialog shows no state.
    void refreshState() {}
    // The click of a position control (the sender).
    void showEditor();

private:
    void createDialog();
    // Sends the current control's positions when its trolley can take them.
    void moveTelega();

    QPointer<QDialog> m_dialog;
    QPointer<VisTelegaCtrl> m_current;
    QPointer<ProcessController> m_controller;
};
