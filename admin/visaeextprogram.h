#pragma once

#include "admin/visaepanel.h"

// The page of the external programs of "extprocs.ini" in the working folder: the same list
// for every project of the station, each program started by a double-click.
class VisAEExtProgram : public VisAEPanel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit VisAEExtProgram(QObject *parent);
    Q_INVOKABLE VisAEExtProgram();

    // Starts no children and connects no actions.
    void start(ProcessController *controller) override;
    bool canBeChildOf(Component *parent, int mode) override;
    QWidget *createWidget() override;
};
