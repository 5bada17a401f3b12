#pragma once

#include "routes/eqseqcset.h"
#include "visual/visbutton.h"

#include <QPointer>
#include <QString>

class ProcessController;

// A one-shot button on a mimic page that sends a command for one route slot of a
// sequence-controller route set: 1 start the slot's route, 2 stop it, 8 load a route
// chosen in the route dialog, 16 clear the slot; any other code does nothing. The
// equipment link names the route set; tagPath is the slot's variable name, which the
// button registers with the set when it starts. A linked operator-action controller is
// asked first, as for the two-state button, whose captions, links and search it keeps.
class VisSEQCButton : public VisButton
{
    Q_OBJECT
    Q_PROPERTY(Cmd cmd READ cmd WRITE setCmd)
    Q_PROPERTY(QString tagPath READ tagPath WRITE setTagPath)
public:
    enum Cmd {
        NoCommand = 0,
        StartRoute = 1,
        StopRoute = 2,
        SelectRoute = 8,
        ClearRoute = 16,
    };
    Q_ENUM(Cmd)

    Q_INVOKABLE explicit VisSEQCButton(QObject *parent = nullptr);
    ~VisSEQCButton() override;

    Cmd cmd() const { return m_cmd; }
    void setCmd(Cmd cmd) { m_cmd = cmd; }
    QString tagPath() const { return m_tagPath; }
    void setTagPath(const QString &name) { m_tagPath = name; }

    // The route set resolved at the start; null outside work.
    EqSEQCSet *routeSet() const { return m_set; }

    // Resolves the route set and registers tagPath with it, then the button's start.
    void start(ProcessController *controller) override;
    // Only the route set is let go.
    void workStop() override;

public slots:
    // The slot's state is the controller's to show: nothing to refresh.
    void refreshState() override {}
    void clicked(bool checked) override;

private:
    Cmd m_cmd = NoCommand;
    QString m_tagPath;
    QPointer<EqSEQCSet> m_set;
};
