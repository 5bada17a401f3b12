#pragma once

#include "visual/visframedlabel.h"

// The widget of the scheme label: "TEXT" centred in a sunken box, background filled.
// The database label and the route-state visual show their texts in it too.
class VisLabelWdg : public VisFramedLabel
{
    Q_OBJECT
public:
    explicit VisLabelWdg(QWidget *parent = nullptr);
};
