#pragma once

#include "core/wemlink.h"
#include "visual/visbase.h"
#include "visual/viscontrollerlink.h"

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

class ProcessController;
#include <QPushButton>
class UserActionController;

// A push button on an operator screen that starts and stops something: a click goes to
// the linked operator action controller and, once it agrees (or when none is linked),
// the button shows the caption of its new state and emits start() or stop(); the
// project's stored actions carry those on. It can be enabled always, never, or only in
// one cycle state of the process controller.
class WemCtrlButton : public VisBase
{
    Q_OBJECT
    Q_PROPERTY(QPoint pos READ pos WRITE setPos)
    Q_PROPERTY(QSize size READ size WRITE setSize)
    Q_PROPERTY(QSize minimumSize READ minimumSize WRITE setMinimumSize)
    Q_PROPERTY(QSize maximumSize READ maximumSize WRITE setMaximumSize)
    Q_PROPERTY(QString textSelected READ textSelected WRITE setTextSelected)
    Q_PROPERTY(QString textUnselected READ textUnselected WRITE setTextUnselected)
    Q_PROPERTY(QString iconOff READ iconOff WRITE setIconOff)
    Q_PROPERTY(QString iconOn READ iconOn WRITE setIconOn)
    Q_PROPERTY(bool checkable READ checkable WRITE setCheckable)
    Q_PROPERTY(WemLink controller READ controller WRITE setController)
    Q_PROPERTY(EnableStates enableState READ enableState WRITE setEnableState)
public:
    enum EnableStates {
        None = 0,    // always disabled
        All = 1,     // always enabled
        Sleep = 2,   // while the process controller is idle with its servers closed
        Working = 3, // in every other cycle state
    };
    Q_ENUM(EnableStates)

    Q_INVOKABLE explicit WemCtrlButton(QObject *parent = nullptr);
    ~WemCtrlButton() override;

    QPushButton *button() const { return m_button; }

    QPoint pos() const;
    QSize size() const;
    QSize minimumSize() const;
    QSize maximumSize() const;
    QString textSelected() const { return m_textSelected; }
    QString textUnselected() const { return m_textUnselected; }
    QString iconOff() const { return m_iconOff; }
    void setIconOff(const QString &name);
    QString iconOn() const { return m_iconOn; }
    void setIconOn(const QString &name);
    bool checkable() const;
    void setCheckable(bool on);
    WemLink controller() const { return m_controllerLink; }
    void setController(const WemLink &link) { m_controllerLink = link; }
    EnableStates enableState() const { return m_enableState; }
    // Takes effect at the next refreshSate().
    void setEnableState(EnableStates state) { m_enableState = state; }

    void start(ProcessController *controller) override;
    void workStop() override;
    bool canBeChildOf(Component *parent, int mode) override;
    bool canAddAction(WemAction *action) override;
    void copyContentTo(Component *target) override;

signals:
    void start();
    void stop();

public slots:
    void setPos(QPoint pos);
    void setSize(QSize size);
    void setMinimumSize(QSize size);
    void setMaximumSize(QSize size);
    void setTextSelected(QString text);
    void setTextUnselected(QString text);
    void clicked(bool checked);
    void clicked();
    void refreshSate();

private:
    void rebuildIcon();
    // The caption of the state, within the display bound.
    void showCaption(bool checked);

    QPointer<QPushButton> m_button;
    QString m_textSelected;
    QString m_textUnselected;
    QString m_iconOff;
    QString m_iconOn;
    WemLink m_controllerLink;
    EnableStates m_enableState = All;
    VisControllerLink m_actionController;
    QPointer<ProcessController> m_processController;
    // As stored: the widget takes them within what it can show.
    QSize m_minimumSize{0, 0};
    QSize m_maximumSize{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
};
