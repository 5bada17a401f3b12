#pragma once

#include <QList>
#include <QObject>

class Component;

// Keeps the components of the refresh cycle in three groups, so that one refresh()
// reaches the equipment (group 0) before the second group and both before everything
// else (the visuals): a visual then paints the values its equipment read in the same
// tick.
class SignalReorderer : public QObject
{
    Q_OBJECT
public:
    explicit SignalReorderer(QObject *parent = nullptr);

    // By the component's refreshGroup: 0 first, 1 second, anything else last.
    void add(Component *component);
    // Connects the source's refresh() to refreshState() of every listed component,
    // group by group in list order; Qt then calls them in exactly that order.
    void connectAll(QObject *source);

private:
    // The lists are never cleared: a component registers once per project run.
    QList<Component *> m_first;
    QList<Component *> m_second;
    QList<Component *> m_last;
};
