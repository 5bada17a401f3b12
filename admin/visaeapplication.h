#pragma once

#include "admin/visaepanel.h"

#include <QPointer>

class ProcessController;

// The page of the operator place's settings of the running project above the panel (work
// place, extended users and their log, full screen, scroll areas), with the buttons that
// start the project editor and open the application options through the controller.
class VisAEApplication : public VisAEPanel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit VisAEApplication(QObject *parent = nullptr);

    // Keeps the controller only.
    void start(ProcessController *controller) override;
    bool canBeChildOf(Component *parent, int mode) override;
    QWidget *createWidget() override;

private:
    QPointer<ProcessController> m_controller;
};
