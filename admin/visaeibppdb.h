#pragma once

#include "admin/visaedbpanel.h"

// The panel of a DpIBPPDB's server and databases.
class VisAEIBPPDB : public VisAEDBPanel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit VisAEIBPPDB(QObject *parent);
    Q_INVOKABLE VisAEIBPPDB();

    // A page on the linked provider; its fields stay empty when the link names no DpIBPPDB.
    QWidget *createWidget() override;
};
