#pragma once

#include "admin/visaedbpanel.h"

// The panel of a DpFirebirdDB's server and databases.
class VisAEFirebirdDB : public VisAEDBPanel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit VisAEFirebirdDB(QObject *parent);
    Q_INVOKABLE VisAEFirebirdDB();

    // A page on the linked provider; its fields stay empty when the link names no DpFirebirdDB.
    QWidget *createWidget() override;
};
