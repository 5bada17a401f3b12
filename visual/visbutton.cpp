/*
 * Shows a checkable push button coupled both ways to an equipment tag: a press writes the button's
 * value to the tag, and each refresh of the process controller sets the checked state from the
 * tag. A press first passes the action controller, which may refuse it. The write hangs on clicked
 * and the refresh works through setChecked, so the two directions do not feed each other. start
 * resolves the tag and the controller link and workStop drops them; without a tag the button still
 * toggles but writes nothing.
 */
#include "visual/visbutton.h"

#include "core/filetext.h"
#include "core/processcontroller.h"
#include "equipment/eqbutton.h"
#include "visual/useractioncontroller.h"
#include "visual/viscontainer.h"

#include <QPushButton>

VisButton::VisButton(QObject *parent)
    : VisBase(parent)
    , m_button(new QPushButton)
    , m_textSelected(QStringLiteral("On"))
    , m_textUnselected(QStringLiteral("Off"))
{
    setOwnedWidget(m_button);
    m_button->setCheckable(true);
    m_button->setGeometry(0, 0, 50, 25);
    // Captions from the file are shown within the display bound: a caption of a megabyte
    // took the button seconds to paint, each time.
    m_button->setText(filetext::caption(m_textUnselected));
    // Qt calls slots in the order of connection: the press is confirmed and written before
    // activated is passed on.
    connect(m_button, &QPushButton::clicked, this, &VisButton::clicked);
    connect(m_button, &QPushButton::toggled, this, &VisButton::toggled);
    connect(m_button, &QPushButton::clicked, this, &VisBase::activated);
}

// The base releases the push button later, once control is back in the event loop.
VisButton::~VisButton() = default;

QPoint VisButton::pos() const
{
    return m_button ? m_button->pos() : QPoint();
}

QSize VisButton::size() const
{
    return m_button ? m_button->size() : QSize();
}

void VisButton::setPos(QPoint pos)
{
    if (m_button)
        m_button->move(pos);
}

void VisButton::setSize(QSize size)
{
    if (m_button)
        m_button->resize(size);
}

void VisButton::setTextSelected(const QString &text)
{
    m_textSelected = text;
    // Only the caption of the present state goes on the button; the other waits in its member
    // until toggled picks it.
    if (m_button && m_button->isChecked())
        m_button->setText(filetext::caption(text));
}

void VisButton::setTextUnselected(const QString &text)
{
    m_textUnselected = text;
    if (m_button && !m_button->isChecked())
        m_button->setText(filetext::caption(text));
}

void VisButton::toggled(bool checked)
{
    if (m_button)
        m_button->setText(filetext::caption(checked ? m_textSelected : m_textUnselected));
}

void VisButton::refreshState()
{
    if (!m_buttonTag || !m_button)
        return;
    // Any non-zero value counts as pressed: a tag at 5 shows the button down, at 0 up.
    const bool pressed = m_buttonTag->value() != 0;
    // setChecked emits toggled, not clicked: nothing is sent back.
    if (m_button->isChecked() != pressed)
        m_button->setChecked(pressed);
}

bool VisButton::confirmedByController()
{
    // Asked before the null test, because a missing controller lets the press through below; a
    // refused link must be caught first.
    if (m_actionController.refuses(this))
        return false;
    UserActionController *controller = m_actionController.controller();
    if (!controller)
        return true;
    return controller->doAction(this, UserActionController::buttonParams(m_ctrlInfo, m_textUnselected));
}

void VisButton::clicked(bool checked)
{
    // checked is the state after the click, so a click that releases the button ends here: the
    // controller is not asked and the tag keeps its value.
    if (!checked)
        return;
    // The controller may open a dialog that turns the event loop, and this button can be deleted
    // meanwhile.
    const QPointer<VisButton> self(this);
    const bool confirmed = confirmedByController();
    // A refusal leaves the button down with the tag unchanged; if the tag is 0, the next refresh
    // lifts the button again.
    if (!self || !confirmed)
        return;
    // Read only after the confirmation: a workStop during the dialog has cleared the tag, and
    // nothing is written then.
    if (m_buttonTag)
        m_buttonTag->setValue(m_iValue);
}

void VisButton::connectRefresh(ProcessController *controller)
{
    m_processController = controller;
    // The unique connection keeps a repeated start with the same controller from refreshing the
    // button twice per cycle.
    if (controller)
        connect(controller, &ProcessController::refresh, this, &VisButton::refreshState, Qt::UniqueConnection);
}

void VisButton::resolveController()
{
    m_actionController.resolve(m_controllerLink, this);
}

void VisButton::clearController()
{
    m_actionController.clear();
    // The refresh connection has the controller as sender: the base does not cut it.
    if (m_processController)
        disconnect(m_processController, &ProcessController::refresh, this, &VisButton::refreshState);
    m_processController = nullptr;
}

void VisButton::start(ProcessController *controller)
{
    connectRefresh(controller);
    m_buttonTag = qobject_cast<EqButton *>(m_equipmentLink.object());
    resolveController();
    VisBase::start(controller);
}

void VisButton::workStop()
{
    m_buttonTag = nullptr;
    clearController();
    VisBase::workStop();
}

bool VisButton::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisContainer *>(parent) != nullptr;
}

void VisButton::matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result)
{
    // The equipment is taken from the link, not from m_buttonTag, which is set only while the
    // project runs; the search thus works in a stopped project too.
    matchCaptionsSearch(this, {m_textSelected, m_textUnselected}, qobject_cast<EqButton *>(m_equipmentLink.object()),
                        pattern, flags, result);
}

void VisButton::matchCaptionsSearch(const Component *visual, const QStringList &captions, Component *equipment,
                                    const QString &pattern, ComponentSearchFlags flags, int &result)
{
    // Flag 2 admits the captions and flag 6 the object name. A hit in either ends the search, so
    // the equipment is asked only when the visual itself did not match.
    if (flags.flag(2)) {
        for (const QString &caption : captions) {
            if (matchTextWhole(caption, pattern, result))
                return;
        }
    }
    if (flags.flag(6) && matchTextWhole(visual->objectName(), pattern, result))
        return;
    if (equipment)
        equipment->matchSearch(pattern, flags, result);
}

void VisButton::copyContentTo(Component *target)
{
    VisBase::copyContentTo(target);
    auto *copy = qobject_cast<VisButton *>(target);
    if (!copy)
        return;
    copy->setPos(pos());
    copy->setSize(size());
    // The setters also update the copy's push button; assigning the members alone would leave its
    // old caption showing.
    copy->setTextSelected(m_textSelected);
    copy->setTextUnselected(m_textUnselected);
    copy->setEquipment(m_equipmentLink);
    copy->setController(m_controllerLink);
    copy->setCtrlInfo(m_ctrlInfo);
}
