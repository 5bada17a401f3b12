#pragma once

#include "core/wemlink.h"
#include "routes/eqseqcset.h"
#include "visual/useractioncontroller.h"
#include "visual/visbase.h"

#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QSize>
#include <QString>


// A one-shot button on a mimic page that sends a command for one route slot of a
// sequence-controller route set: 1 start the slot's route, 2 stop it, 8 load a route
// chosen in the route dialog, 16 clear the slot. The equipment link names the route set;
// tagPath is the slot's variable name, which the button registers with the set when it
// starts. A linked operator-action controller is asked first.
class VisSEQCButton : public VisBase
{
    Q_OBJECT
    Q_PROPERTY(QPoint pos READ pos WRITE setPos)
    Q_PROPERTY(QSize size READ size WRITE setSize)
    Q_PROPERTY(QString textUnselected READ textUnselected WRITE setTextUnselected)
    Q_PROPERTY(WemLink equipment READ equipment WRITE setEquipment)
    Q_PROPERTY(WemLink controller READ controller WRITE setController)
    Q_PROPERTY(QString ctrlInfo READ ctrlInfo WRITE setCtrlInfo)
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

    QPushButton *button() const { return m_button; }
    QPoint pos() const;
    QSize size() const;
    QString textUnselected() const { return m_text; }
    void setTextUnselected(const QString &text);
    WemLink equipment() const { return m_equipment; }
    void setEquipment(const WemLink &link) { m_equipment = link; }
    WemLink controller() const { return m_controllerLink; }
    void setController(const WemLink &link) { m_controllerLink = link; }
    QString ctrlInfo() const { return m_ctrlInfo; }
    void setCtrlInfo(const QString &info) { m_ctrlInfo = info; }
    Cmd cmd() const { return m_cmd; }
    void setCmd(Cmd cmd) { m_cmd = cmd; }
    QString tagPath() const { return m_tagPath; }
    void setTagPath(const QString &name) { m_tagPath = name; }

    void start(ProcessController *controller) override;
    void workStop() override;
    bool canBeChildOf(Component *parent, int mode) override;

public slots:
    void setPos(QPoint pos);
    void setSize(QSize size);
    void refreshState() {}
    void clicked(bool checked = false);

private:
    QPointer<QPushButton> m_button;
    QString m_text;
    WemLink m_equipment;
    WemLink m_controllerLink;
    QString m_ctrlInfo;
    Cmd m_cmd = NoCommand;
    QString m_tagPath;
    QPointer<EqSEQCSet> m_set;
    QPointer<UserActionController> m_actionController;
};
