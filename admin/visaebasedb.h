#pragma once

#include "admin/visaedbpanel.h"

// The panel of the server and database path of any provider with database settings.
class VisAEBaseDB : public VisAEDBPanel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit VisAEBaseDB(QObject *parent);
    Q_INVOKABLE VisAEBaseDB();

    // A page on the linked provider's database settings; its fields stay empty when the
    // link names nothing that has them.
    QWidget *createWidget() override;
};
