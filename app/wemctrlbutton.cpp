/*
 * Wraps a push button as a screen component that turns clicks into start() and stop(). Setters
 * store the project's values and pass them to the widget, which is held weakly and checked before
 * use, since it can go before the component. start() takes the process controller, sets the
 * enabled state and resolves the operator action controller from its link; workStop() undoes the
 * subscription and clears the resolved controller. In between, a click passes that controller
 * before the caption changes and a signal goes out.
 */
#include "app/wemctrlbutton.h"

#include "app/wemimagebox.h"
#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/processcontroller.h"
#include "visual/useractioncontroller.h"
#include "visual/viscontainer.h"

#include <QIcon>
#include <QPixmap>
#include <QPushButton>

namespace {
const int iconSide = 32;
}

WemCtrlButton::WemCtrlButton(QObject *parent)
    : VisBase(parent)
    , m_button(new QPushButton)
    , m_textSelected(QStringLiteral("On"))
    , m_textUnselected(QStringLiteral("Off"))
{
    // The base takes over the button, which is created without a parent.
    setOwnedWidget(m_button);
    m_button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_button->setCheckable(false);
    showCaption(false);
    // The overload must be named because clicked() exists both with and without an argument.
    connect(m_button, &QPushButton::clicked, this, qOverload<bool>(&WemCtrlButton::clicked));
    // Start values come from the fresh widget, so the properties agree with it before a project
    // sets them.
    m_minimumSize = m_button->minimumSize();
    m_maximumSize = m_button->maximumSize();
}

// The base releases the push button later, once control is back in the event loop.
WemCtrlButton::~WemCtrlButton() = default;

QPoint WemCtrlButton::pos() const
{
    return m_button ? m_button->pos() : QPoint();
}

QSize WemCtrlButton::size() const
{
    return m_button ? m_button->size() : QSize();
}

QSize WemCtrlButton::minimumSize() const
{
    return m_minimumSize;
}

QSize WemCtrlButton::maximumSize() const
{
    return m_maximumSize;
}

void WemCtrlButton::setPos(QPoint pos)
{
    if (m_button)
        m_button->move(pos);
}

void WemCtrlButton::setSize(QSize size)
{
    if (m_button)
        m_button->resize(size);
}

void WemCtrlButton::setMinimumSize(QSize size)
{
    // The full value is kept for the property and for copies; the widget gets only the bounded
    // one.
    m_minimumSize = size;
    if (m_button)
        m_button->setMinimumSize(shownMinimumSize(size));
}

void WemCtrlButton::setMaximumSize(QSize size)
{
    m_maximumSize = size;
    if (m_button)
        m_button->setMaximumSize(shownMaximumSize(size));
}

void WemCtrlButton::setTextSelected(QString text)
{
    m_textSelected = text;
    // Only the caption of the current state is on display; the other text waits for the next
    // switch.
    if (m_button && m_button->isChecked())
        showCaption(true);
}

void WemCtrlButton::setTextUnselected(QString text)
{
    m_textUnselected = text;
    if (m_button && !m_button->isChecked())
        showCaption(false);
}

void WemCtrlButton::setIconOff(const QString &name)
{
    m_iconOff = name;
    rebuildIcon();
}

void WemCtrlButton::setIconOn(const QString &name)
{
    m_iconOn = name;
    rebuildIcon();
}

bool WemCtrlButton::checkable() const
{
    return m_button && m_button->isCheckable();
}

void WemCtrlButton::setCheckable(bool on)
{
    if (m_button)
        m_button->setCheckable(on);
}

void WemCtrlButton::showCaption(bool checked)
{
    // The captions come from the project file and stay whole in the properties; the
    // button lays out only what the display bound lets through.
    m_button->setText(filetext::caption(checked ? m_textSelected : m_textUnselected));
}

void WemCtrlButton::rebuildIcon()
{
    if (!m_button)
        return;
    QIcon icon;
    // Without the "off" picture the button shows none: the "on" picture alone would
    // appear only after the first switch.
    if (!m_iconOff.isEmpty()) {
        // One pixmap serves both states: without an "on" name it still holds the "off" picture, so
        // the icon looks the same when checked. A picture that fails to load is replaced by the
        // bad-image sign.
        QPixmap picture;
        WemImageBox::loadPixmap(m_iconOff, picture);
        icon.addPixmap(picture, QIcon::Normal, QIcon::Off);
        if (!m_iconOn.isEmpty())
            WemImageBox::loadPixmap(m_iconOn, picture);
        icon.addPixmap(picture, QIcon::Normal, QIcon::On);
    }
    m_button->setIcon(icon);
    m_button->setIconSize(QSize(iconSide, iconSide));
}

void WemCtrlButton::clicked(bool checked)
{
    // A refused click ends here, with the caption unchanged and no signal emitted.
    if (m_actionController.refuses(this))
        return;
    if (UserActionController *actionController = m_actionController.controller()) {
        // The controller's rights check is modal: the project may be stopped meanwhile and
        // the button deleted with it.
        const QPointer<WemCtrlButton> self(this);
        const bool agreed = actionController->doAction(this, UserActionParams());
        if (!self || !agreed)
            return;
    }
    if (!m_button)
        return;
    showCaption(checked);
    // The signal comes last: whatever is connected may stop the project, and no member is used
    // after it.
    if (checked)
        emit start();
    else
        emit stop();
}

void WemCtrlButton::clicked()
{
    // Without an argument the click counts as unchecked: it shows the unselected caption and emits
    // stop().
    clicked(false);
}

void WemCtrlButton::refreshSate()
{
    if (!m_button)
        return;
    // A missing controller counts as idle, so Sleep enables the button and Working disables it.
    const int cycleState = m_processController ? m_processController->state() : int(ProcessController::Idle);
    switch (m_enableState) {
    case None:
        m_button->setEnabled(false);
        break;
    case All:
        m_button->setEnabled(true);
        break;
    case Sleep:
        m_button->setEnabled(cycleState == ProcessController::Idle);
        break;
    case Working:
        m_button->setEnabled(cycleState != ProcessController::Idle);
        break;
    }
}

void WemCtrlButton::start(ProcessController *controller)
{
    m_processController = controller;
    refreshSate();
    // None and All do not depend on the cycle, so they need no subscription. The unique connection
    // keeps a repeated start from refreshing twice per signal.
    if (controller && (m_enableState == Sleep || m_enableState == Working))
        connect(controller, &ProcessController::refresh, this, &WemCtrlButton::refreshSate, Qt::UniqueConnection);
    // The link is resolved at each start, so a link changed by setController() during a run takes
    // effect at the next one.
    m_actionController.resolve(m_controllerLink, this);
    VisBase::start(controller);
}

void WemCtrlButton::workStop()
{
    VisBase::workStop();
    // The refresh connection has the controller as sender: the base does not cut it.
    if (m_processController)
        disconnect(m_processController, &ProcessController::refresh, this, &WemCtrlButton::refreshSate);
    m_actionController.clear();
}

bool WemCtrlButton::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisContainer *>(parent) != nullptr;
}

bool WemCtrlButton::canAddAction(WemAction *action)
{
    return !hasAction(action);
}

void WemCtrlButton::copyContentTo(Component *target)
{
    VisBase::copyContentTo(target);
    auto *copy = qobject_cast<WemCtrlButton *>(target);
    if (!copy)
        return;
    // Going through the setters updates the copy's widget along with its fields. The controller
    // link and enable state are merely stored; the copy applies them in its own start().
    copy->setPos(pos());
    copy->setSize(size());
    copy->setMinimumSize(minimumSize());
    copy->setMaximumSize(maximumSize());
    copy->setTextSelected(m_textSelected);
    copy->setTextUnselected(m_textUnselected);
    copy->setIconOff(m_iconOff);
    copy->setIconOn(m_iconOn);
    copy->setCheckable(checkable());
    copy->setController(m_controllerLink);
    copy->setEnableState(m_enableState);
}
