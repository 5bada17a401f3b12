#pragma once

#include "core/wemlink.h"
#include "equipment/eqbutton.h"
#include "visual/visbase.h"
#include "visual/viscontrollerlink.h"

#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QSize>
#include <QString>
#include <QStringList>

class ProcessController;

// A two-state push button on a mimic page: it shows the state of a button tag (pressed
// while the tag is not 0), and a press asks its operator action controller with the map
// of its ctrlInfo; once the controller agrees (or none is linked) it writes iValue to the
// tag. A release sends nothing: the next refresh shows the tag again.
class VisButton : public VisBase
{
    Q_OBJECT
    Q_PROPERTY(QPoint pos READ pos WRITE setPos)
    Q_PROPERTY(QSize size READ size WRITE setSize)
    Q_PROPERTY(QString textSelected READ textSelected WRITE setTextSelected)
    Q_PROPERTY(QString textUnselected READ textUnselected WRITE setTextUnselected)
    Q_PROPERTY(WemLink equipment READ equipment WRITE setEquipment)
    Q_PROPERTY(WemLink controller READ controller WRITE setController)
    Q_PROPERTY(QString ctrlInfo READ ctrlInfo WRITE setCtrlInfo)
    Q_PROPERTY(int iValue READ iValue WRITE setIValue)
public:
    Q_INVOKABLE explicit VisButton(QObject *parent = nullptr);
    ~VisButton() override;

    QPushButton *button() const { return m_button; }

    QPoint pos() const;
    QSize size() const;
    QString textSelected() const { return m_textSelected; }
    void setTextSelected(const QString &text);
    QString textUnselected() const { return m_textUnselected; }
    void setTextUnselected(const QString &text);
    WemLink equipment() const { return m_equipmentLink; }
    void setEquipment(const WemLink &link) { m_equipmentLink = link; }
    WemLink controller() const { return m_controllerLink; }
    void setController(const WemLink &link) { m_controllerLink = link; }
    QString ctrlInfo() const { return m_ctrlInfo; }
    void setCtrlInfo(const QString &info) { m_ctrlInfo = info; }
    int iValue() const { return m_iValue; }
    void setIValue(int value) { m_iValue = value; }

    // The button tag resolved at the start; null outside work.
    EqButton *buttonTag() const { return m_buttonTag; }

    // Connects the controller's refresh, resolves the links, then the base start.
    void start(ProcessController *controller) override;
    void workStop() override;
    bool canBeChildOf(Component *parent, int mode) override;
    // Flag 2: the two captions; flag 6: the object name; then the linked button tag.
    void matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result) override;
    // The search of a visual that shows captions: under flag 2 the captions, under flag 6
    // the visual's object name, an exact match ending it; then the linked equipment.
    static void matchCaptionsSearch(const Component *visual, const QStringList &captions, Component *equipment,
                                    const QString &pattern, ComponentSearchFlags flags, int &result);
    // Geometry, captions and links; not iValue.
    void copyContentTo(Component *target) override;

public slots:
    void setPos(QPoint pos);
    void setSize(QSize size);
    virtual void refreshState();
    virtual void clicked(bool checked);
    void toggled(bool checked);

protected:
    // Asks the controller with the map of ctrlInfo; true when the action may go on. The
    // controller's questions run the event loop: the caller checks that it still lives.
    bool confirmedByController();
    // The controller's refresh is connected for the time of the work.
    void connectRefresh(ProcessController *controller);
    void resolveController();
    void clearController();

private:
    QPointer<QPushButton> m_button;
    QString m_textSelected;
    QString m_textUnselected;
    WemLink m_equipmentLink;
    WemLink m_controllerLink;
    QString m_ctrlInfo;
    int m_iValue = 1;
    QPointer<EqButton> m_buttonTag;
    VisControllerLink m_actionController;
    QPointer<ProcessController> m_processController;
};
