#pragma once

#include <QObject>

// An object that report template files store: the filter (LSFilter) writes its stored
// properties and asks it for its children, and while reading offers it the children
// made from the file. Classes derive from QObject first and from this second, and name
// it in Q_INTERFACES so that qobject_cast finds it.
class ILSFilterClass
{
public:
    virtual ~ILSFilterClass() = default;

    // Takes a child read from a template: reparents it and enters it in the object's own
    // lists. False refuses it (see each class for what becomes of the refused object).
    virtual bool addChild(QObject *child) = 0;
    // The stored children in the order they are saved, from 0; nullptr after the last.
    virtual QObject *child(int index) = 0;
};

Q_DECLARE_INTERFACE(ILSFilterClass, "wem.report.ILSFilterClass")
