#pragma once

#include <QPointer>

class Component;
class QObject;
class QWidget;

// The top of the component tree that holds the object: the object itself while its parent
// is no component. Null when the object is no component. Link targets are chosen there.
Component *topComponent(QObject *object);

// Runs the component chooser as a modal child of parent on the tree under root, with
// current (when it is in that tree) in front of the chooser's own memory. True when it was
// accepted; chosen is then the component picked, null for the chooser's "0".
bool chooseComponent(QWidget *parent, Component *root, Component *current, Component *&chosen);
