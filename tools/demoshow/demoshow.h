#pragma once

#include <QObject>
#include <QString>

class WemTimer;

// The engineer of the demo when the editor runs without a display: once "Инспектор
// проекта" shows a project, it makes the visual at the given path (from the project
// root, such as "Screens/Tabs/Trans/UK2/K2") the current component and triggers
// "Отобразить", as an engineer does in the tree's menu.
class DemoShow : public QObject
{
    Q_OBJECT
public:
    explicit DemoShow(const QString &path, QObject *parent = nullptr);

    // Looks for the inspector every half second until it has shown the visual.
    void start();
    bool shown() const { return m_shown; }

private:
    void lookForTheInspector();

    QString m_path;
    WemTimer *m_timer;
    bool m_shown = false;
    bool m_told = false;
};
