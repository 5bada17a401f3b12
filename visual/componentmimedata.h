#pragma once

#include <QMimeData>
#include <QPointer>

class Component;

// What the editor cuts, copies and drags inside the program: the component itself, not
// its text. The format is announced with empty data; a receiver takes the component from
// here. The component is not owned; one deleted after the cut or copy reads as null
// rather than as a pointer into freed memory.
class ComponentMimeData : public QMimeData
{
    Q_OBJECT
public:
    static const char *const mimeType; // "application/component"

    explicit ComponentMimeData(Component *component = nullptr, bool copy = true);

    Component *component() const;
    // True for a copy, false for a cut.
    bool isCopy() const { return m_copy; }
    // One instance serves every cut and copy of the editor.
    void set(Component *component, bool copy);

private:
    QPointer<Component> m_component;
    bool m_copy = true;
};
