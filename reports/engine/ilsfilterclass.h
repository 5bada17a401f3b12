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

// For addChild of a class with a place for at most one child of a kind (a page header, a
// data footer): -1 when child is no T; 0 when the place is taken (child is refused and
// keeps its parent); 1 when child is reparented to owner and kept in the place.
template<typename T>
int lsTakeSingle(QObject *owner, QObject *child, T *&place)
{
    T *candidate = qobject_cast<T *>(child);
    if (!candidate)
        return -1;
    if (place)
        return 0;
    candidate->setParent(owner);
    place = candidate;
    return 1;
}

// For child(index) of a class that gives an optional first child, a list, and an
// optional last child.
template<typename List>
QObject *lsChildAt(int index, QObject *first, const List &middle, QObject *last)
{
    if (index < 0)
        return nullptr;
    if (first) {
        if (index == 0)
            return first;
        --index;
    }
    if (index < middle.size())
        return middle.at(index);
    return last && index == middle.size() ? last : nullptr;
}
