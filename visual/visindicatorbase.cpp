/*
 * Gives the value indicators their common ground: a framed label that itself stores the look,
 * links to the equipment objects, and the reaction to a click. start() turns the links into
 * guarded pointers and workStop() clears them, so getVar() and getParameterValue() reach real
 * objects only in between and give 0 otherwise; the derived refreshState() methods build on that.
 * A click ends in requestActivation(), which can run nested event loops and therefore checks after
 * each question that the indicator still exists. The copy, rename and search helpers use the links
 * and stored texts, not the resolved pointers, so they also work outside work.
 */
#include "visual/visindicatorbase.h"

#include "app/visualproject.h"
#include "core/processcontroller.h"
#include "core/wemuser.h"
#include "equipment/eqparameters.h"
#include "equipment/eqvarset.h"
#include "messages/eqmessages.h"
#include "messages/visgraphcontroller.h"
#include "visual/useractioncontroller.h"
#include "visual/viscontainer.h"
#include "visual/visframedlabel.h"
#include "visual/visinternalparameditor.h"

// The widget must not be null: connect() and nearly all accessors use it unchecked. The derived
// constructors pass a new widget without a parent, and setOwnedWidget() is where it is handed
// over.
VisIndicatorBase::VisIndicatorBase(VisFramedLabel *widget, ActivationForm form, QObject *parent)
    : VisBase(parent)
    , m_label(widget)
    , m_form(form)
{
    setOwnedWidget(m_label);
    connect(m_label, &VisFramedLabel::mouseRelease, this, &VisIndicatorBase::requestActivation);
}

VisIndicatorBase::~VisIndicatorBase()
{
    // Repeated from workStop() because an indicator can be destroyed without being stopped first,
    // and the pop-up was opened on its behalf.
    VisInternalParamEditor::closeFor(this);
}

QWidget *VisIndicatorBase::widget()
{
    return m_label;
}

QString VisIndicatorBase::text() const
{
    return m_label->text();
}

void VisIndicatorBase::setWidgetText(const QString &text)
{
    m_label->setText(text);
}

QPoint VisIndicatorBase::pos() const
{
    return m_label->pos();
}

void VisIndicatorBase::setPos(QPoint pos)
{
    m_label->move(pos);
}

void VisIndicatorBase::moveWidget(int x, int y)
{
    m_label->move(x, y);
}

QSize VisIndicatorBase::size() const
{
    return m_label->size();
}

void VisIndicatorBase::setSize(QSize size)
{
    m_label->resize(size);
}

void VisIndicatorBase::resizeWidget(int w, int h)
{
    m_label->resize(w, h);
}

QFont VisIndicatorBase::font() const
{
    return m_label->font();
}

bool VisIndicatorBase::hasOwnFont() const
{
    // Qt sets this attribute on a widget that was given a font of its own through setFont().
    return m_label && m_label->testAttribute(Qt::WA_SetFont);
}

void VisIndicatorBase::setFont(QFont font)
{
    m_label->setFont(font);
}

QColor VisIndicatorBase::textColor() const
{
    return m_label->textColor();
}

void VisIndicatorBase::setTextColor(QColor color)
{
    m_label->setTextColor(color);
}

void VisIndicatorBase::setTextRgb(uint rgb)
{
    // Building the colour from a QRgb makes it opaque: 0xFF8000 becomes red 255, green 128, blue
    // 0.
    m_label->setTextColor(QColor(QRgb(rgb)));
}

QColor VisIndicatorBase::backgroundColor() const
{
    return m_label->backgroundColor();
}

void VisIndicatorBase::setBackgroundColor(QColor color)
{
    m_label->setBackgroundColor(color);
}

void VisIndicatorBase::setBackgroundRgb(uint rgb)
{
    m_label->setBackgroundColor(QColor(QRgb(rgb)));
}

bool VisIndicatorBase::autoFillBackground() const
{
    return m_label->autoFillBackground();
}

void VisIndicatorBase::setAutoFillBackground(bool on)
{
    m_label->setAutoFillBackground(on);
}

QFrame::Shadow VisIndicatorBase::shadow() const
{
    return m_label->frameShadow();
}

void VisIndicatorBase::setShadow(QFrame::Shadow shadow)
{
    m_label->setFrameShadow(shadow);
}

QFrame::Shape VisIndicatorBase::shape() const
{
    return m_label->frameShape();
}

void VisIndicatorBase::setShape(QFrame::Shape shape)
{
    m_label->setFrameShape(shape);
}

Qt::Alignment VisIndicatorBase::alignment() const
{
    return m_label->alignment();
}

void VisIndicatorBase::setAlignment(Qt::Alignment alignment)
{
    m_label->setAlignment(alignment);
}

bool VisIndicatorBase::wordWrap() const
{
    return m_label->wordWrap();
}

void VisIndicatorBase::setWidgetWordWrap(bool on)
{
    m_label->setWordWrap(on);
}

void VisIndicatorBase::show()
{
    m_label->show();
}

void VisIndicatorBase::hide()
{
    m_label->hide();
}

bool VisIndicatorBase::hasController() const
{
    return m_controller != nullptr;
}

EqVarSet *VisIndicatorBase::varSet() const
{
    return m_varSet;
}

EqParameters *VisIndicatorBase::parameters() const
{
    return m_parameters;
}

EqMessages *VisIndicatorBase::messages() const
{
    return m_messages;
}

UserActionController *VisIndicatorBase::actionController() const
{
    return m_controller;
}

QVariant VisIndicatorBase::getVar(int idx)
{
    // Without a set the caller gets a QVariant holding 0, so a refresh outside work reads 0 for
    // every index instead of failing.
    return m_varSet ? m_varSet->value(idx) : 0;
}

QVariant VisIndicatorBase::getParameterValue(int idx)
{
    return m_parameters ? m_parameters->parameterValue(idx) : 0;
}

bool VisIndicatorBase::canBeChildOf(Component *parent, int)
{
    // A null parent fails the cast too and is refused.
    return qobject_cast<VisContainer *>(parent) != nullptr;
}

void VisIndicatorBase::start(ProcessController *controller)
{
    if (controller)
        controller->registerRefresh(this);
    VisBase::start(controller);
    // The links are read once here, so a link changed during work takes effect only at the next
    // start. A link to an object of another class gives null.
    m_varSet = resolved<EqVarSet>(m_varSetLink);
    m_parameters = resolved<EqParameters>(m_parametersLink);
    m_messages = resolved<EqMessages>(m_messagesLink);
    m_controller = resolved<UserActionController>(m_controllerLink);
}

void VisIndicatorBase::workStop()
{
    // Closes the pop-up before the pointers it was opened with are dropped. The links themselves
    // stay, so the next start() can resolve them again. Clearing the pointers also ends an
    // activation that is still waiting for an answer, since its second guard test then fails.
    VisInternalParamEditor::closeFor(this);
    m_varSet = nullptr;
    m_parameters = nullptr;
    m_messages = nullptr;
    m_controller = nullptr;
    VisBase::workStop();
}

void VisIndicatorBase::copyFrameTo(VisIndicatorBase *target, bool withText, bool withWordWrap) const
{
    // The target must not be null; callers check the cast first.
    if (withText)
        target->setWidgetText(text());
    target->setPos(pos());
    target->setSize(size());
    // An inherited font stays inherited in the copy.
    if (hasOwnFont())
        target->setFont(font());
    target->setTextColor(textColor());
    target->setBackgroundColor(backgroundColor());
    target->setAutoFillBackground(autoFillBackground());
    target->setShadow(shadow());
    target->setShape(shape());
    target->setAlignment(alignment());
    if (withWordWrap)
        target->setWidgetWordWrap(wordWrap());
}

void VisIndicatorBase::copyLinksTo(VisIndicatorBase *target) const
{
    // Only the links are copied, not the resolved pointers: a target that is already at work keeps
    // its present objects until it is started again.
    target->m_varSetLink = m_varSetLink;
    target->m_parametersLink = m_parametersLink;
    target->m_parameterIndex = m_parameterIndex;
    target->m_controllerLink = m_controllerLink;
    target->m_ctrlInfo = m_ctrlInfo;
    target->m_messagesLink = m_messagesLink;
}

void VisIndicatorBase::renameInTexts(const QString &from, const QString &to, int flags, bool withText)
{
    if (withText) {
        // The label hands out its text by value, so the rename edits a local copy and writes it
        // back, while m_ctrlInfo is changed in place.
        QString shown = text();
        replaceNamePart(shown, from, to, flags);
        setWidgetText(shown);
    }
    replaceNamePart(m_ctrlInfo, from, to, flags);
}

void VisIndicatorBase::searchLabel(const QString &pattern, ComponentSearchFlags flags, int &result)
{
    if (flags.flag(2) && matchTextWhole(text(), pattern, result))
        return;
    if (flags.flag(6) && matchTextWhole(objectName(), pattern, result))
        return;
    // Resolved afresh, because the pointers set by start() are null while the work is stopped.
    // Each linked object reports through result, and the first that sets it to 1 ends the search.
    Component *const linked[] = {resolved<EqVarSet>(m_varSetLink), resolved<EqParameters>(m_parametersLink),
                                 resolved<EqMessages>(m_messagesLink)};
    for (Component *component : linked) {
        if (!component)
            continue;
        component->matchSearch(pattern, flags, result);
        if (result == 1)
            return;
    }
}

void VisIndicatorBase::requestActivation()
{
    // A release that reaches the label while its pop-up is open opens nothing more.
    if (m_activating)
        return;
    const bool withMessages = m_form == ActivationWithMessages;
    // Reads the guarded pointers at the moment of each call, so the second call below notices
    // objects that were cleared or deleted meanwhile.
    auto guardFails = [&] {
        return withMessages ? (!m_parameters && !m_messages) : !m_parameters;
    };
    if (guardFails())
        return;
    // A trend controller gets the variable set's tags and opens their trend: no rights
    // check and no pop-up. The path is the one the set reads its variables under, also
    // when it takes it from its folder.
    if (withMessages) {
        if (auto *trends = qobject_cast<VisGraphController *>(m_controller.data())) {
            // Without a variable set the controller still acts, with an empty path and no names.
            trends->setTrendSource(m_ctrlInfo, m_varSet ? m_varSet->effectiveTagPath() : QString(),
                                   m_varSet ? m_varSet->varNames() : QStringList());
            trends->doAction(this, UserActionParams());
            return;
        }
    }

    // The nested event loops below can delete this indicator; self then turns null, and no member
    // may be touched any more.
    QPointer<VisIndicatorBase> self(this);
    // A copy of its own, since workStop() clears m_controller: the controller that confirmed the
    // action is also the one told of the change, as long as it exists.
    QPointer<UserActionController> controller = m_controller;
    m_activating = true;
    // Resets the flag on every way out, the early returns included; a flag left set would block
    // all later clicks. It is declared after self, so it is destroyed before it and can still ask
    // whether the indicator exists.
    struct Release
    {
        QPointer<VisIndicatorBase> &self;
        ~Release()
        {
            if (self)
                self->m_activating = false;
        }
    } release{self};

    UserActionParams params;
    if (!controller) {
        VisualProject *project = visualProject();
        if (!project)
            return;
        const bool permitted = project->checkRight(WemUser::SET_PARAMETERS, QStringLiteral("Параметры"));
        // self is tested first because the question may have outlived the indicator; a refusal
        // ends the click without a pop-up.
        if (!self || !permitted)
            return;
    } else {
        // The same map serves the confirmation and, completed with the change, the final report.
        params = UserActionController::paramsFromCtrlInfo(m_ctrlInfo);
        const bool confirmed = controller->confirmAction(params);
        if (!self || !confirmed)
            return;
    }
    // The questions ran the event loop: the work may have stopped meanwhile.
    if (guardFails())
        return;
    // Looked up here for both routes; with a controller a missing project does not stop the
    // pop-up, which then gets a null anchor.
    VisualProject *project = visualProject();
    QWidget *anchor = project ? project->widget() : nullptr;
    // With messages the guard passes on a message object alone, so m_parameters may be null here.
    VisInternalParamEditor::showEditor(m_parameters, m_parameterIndex, withMessages ? m_messages.data() : nullptr,
                                       anchor, this);
    if (!self || !controller)
        return;
    // A static result, not one kept per indicator, so it is read straight after the editor
    // returns. An empty text means there is nothing to report.
    const QString change = VisInternalParamEditor::lastChange();
    if (change.isEmpty())
        return;
    params.insert(2, change);
    controller->actionDone(params);
}
