#pragma once

#include "core/wemlink.h"
#include "equipment/eqparameters.h"
#include "equipment/eqvarset.h"
#include "messages/eqmessages.h"
#include "visual/useractioncontroller.h"
#include "visual/visbase.h"

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVariant>

class VisFramedLabel;

// The frame shared by the indicators and the scheme label: one framed label widget that
// keeps the geometry, font, colours, frame and text; the links to a variable set, a
// parameter set, a message object and an operator-action controller, resolved at the
// start of work; the data slots; and the click, the indicator activation:
//
//  1. Nothing without a resolved parameter set (with messages: without a parameter set
//     and without a message object).
//     With messages and a trend controller (VisGraphController): the controller gets
//     ctrlInfo and the variable set's tag path and names, and opens their trend; nothing
//     more.
//  2. Without a controller the project's rights check "Параметры" (right 4), with one
//     the controller's confirmAction with the map of ctrlInfo.
//  3. The parameters-and-messages pop-up over the project's window.
//  4. With a controller, when the operator changed a value, actionDone with the change
//     text "name = value" at position 2 of the map.
//
// The activation never emits activated(). A class declares its own stored properties
// (their order is its file's order) over the accessors here.
class VisIndicatorBase : public VisBase
{
    Q_OBJECT
public:
    enum ActivationForm {
        PlainActivation,        // the parameter set alone
        ActivationWithMessages, // also the active messages of the message object
    };

    // Takes the widget as its companion widget.
    VisIndicatorBase(VisFramedLabel *widget, ActivationForm form, QObject *parent);
    ~VisIndicatorBase() override;

    QWidget *widget() override;
    VisFramedLabel *labelWidget() const { return m_label; }

    QString text() const;
    QPoint pos() const;
    QSize size() const;
    QFont font() const;
    // Whether the font was set on the widget: one it only inherits is not stored, so it
    // keeps following its parent.
    bool hasOwnFont() const;
    QColor textColor() const;
    QColor backgroundColor() const;
    bool autoFillBackground() const;
    QFrame::Shadow shadow() const;
    QFrame::Shape shape() const;
    Qt::Alignment alignment() const;
    bool wordWrap() const;

    WemLink eqVarSet() const { return m_varSetLink; }
    WemLink eqParameters() const { return m_parametersLink; }
    int parameterIndex() const { return m_parameterIndex; }
    WemLink controller() const { return m_controllerLink; }
    QString ctrlInfo() const { return m_ctrlInfo; }
    WemLink eqMessages() const { return m_messagesLink; }

    // While the controller link is resolved: the controller then makes the check.
    bool hasController() const;
    // The objects resolved at the start of work; null outside work and for a link that
    // is empty, dead or of another class.
    EqVarSet *varSet() const;
    EqParameters *parameters() const;
    EqMessages *messages() const;
    UserActionController *actionController() const;

    // Only on a container.
    bool canBeChildOf(Component *parent, int mode) override;
    // Registers for the refresh, starts the children and actions, resolves the links.
    void start(ProcessController *controller) override;
    // Forgets the resolved links and closes a pop-up the click opened.
    void workStop() override;

public slots:
    virtual void refreshState() = 0;
    // The value of a variable of the variable set, 0 without one.
    QVariant getVar(int idx);
    // The value of a parameter of the parameter set, 0 without one or while offline.
    QVariant getParameterValue(int idx);
    void show();
    void hide();
    void setPos(QPoint pos);
    void setSize(QSize size);
    void setFont(QFont font);
    void setTextColor(QColor color);
    void setBackgroundColor(QColor color);
    void setAutoFillBackground(bool on);
    void setShadow(QFrame::Shadow shadow);
    void setShape(QFrame::Shape shape);
    void setAlignment(Qt::Alignment alignment);
    void setEqParameters(WemLink link) { m_parametersLink = link; }
    void setParameterIndex(int index) { m_parameterIndex = index; }
    void setController(WemLink link) { m_controllerLink = link; }
    void setCtrlInfo(QString info) { m_ctrlInfo = info; }

protected:
    void setWidgetText(const QString &text);
    void setWidgetWordWrap(bool on);
    void moveWidget(int x, int y);
    void resizeWidget(int w, int h);
    // 0xRRGGBB; the alpha byte is ignored.
    void setTextRgb(uint rgb);
    void setBackgroundRgb(uint rgb);
    void setVarSetLink(const WemLink &link) { m_varSetLink = link; }
    void setMessagesLink(const WemLink &link) { m_messagesLink = link; }

    // The link as resolved at the start, of the class asked.
    template <class Target>
    Target *resolved(const WemLink &link) const
    {
        return qobject_cast<Target *>(link.object());
    }

    // What a copy to another visual of the same class takes of the frame and the links:
    // the text only when asked, the word wrap only when asked.
    void copyFrameTo(VisIndicatorBase *target, bool withText, bool withWordWrap) const;
    void copyLinksTo(VisIndicatorBase *target) const;
    // The rename of a name part inside ctrlInfo and, when asked, the shown text.
    void renameInTexts(const QString &from, const QString &to, int flags, bool withText);
    // The search of the scheme label and the message-case indicator: the shown text
    // (flag 2), the object name (flag 6), then the linked variable set, parameter set
    // and message object, read from the links themselves.
    void searchLabel(const QString &pattern, ComponentSearchFlags flags, int &result);

private slots:
    void requestActivation();

private:
    VisFramedLabel *m_label;
    ActivationForm m_form;
    WemLink m_varSetLink;
    WemLink m_parametersLink;
    int m_parameterIndex = -1;
    WemLink m_controllerLink;
    QString m_ctrlInfo;
    WemLink m_messagesLink;
    QPointer<EqVarSet> m_varSet;
    QPointer<EqParameters> m_parameters;
    QPointer<EqMessages> m_messages;
    QPointer<UserActionController> m_controller;
    bool m_activating = false;
};
