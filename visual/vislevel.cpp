/*
 * Puts a level bar under the control of a script. Properties and script-callable slots pass
 * through to the bar widget, while start resolves the two links into guarded pointers that getVar
 * and getParameterValue read. Each refresh then runs the script, which can fetch a value and set
 * the percentage or colours. Stopping ends the script and drops the pointers.
 */
#include "visual/vislevel.h"

#include "core/processcontroller.h"
#include "equipment/eqparameters.h"
#include "equipment/eqvarset.h"
#include "visual/viscontainer.h"
#include "visual/vislevelwdg.h"

VisLevel::VisLevel(QObject *parent)
    : VisBase(parent)
    , m_widget(new VisLevelWdg)
    , m_script(this, QStringLiteral("lbl"))
{
    setOwnedWidget(m_widget);
    connect(m_widget, &VisLevelWdg::mouseRelease, this, &VisBase::activated);
}

VisLevel::~VisLevel() = default;

QPoint VisLevel::pos() const
{
    // The widget is held by a guarded pointer; here and in the other accessors, its loss gives a
    // default value or a call without effect.
    return m_widget ? m_widget->pos() : QPoint();
}

QSize VisLevel::size() const
{
    return m_widget ? m_widget->size() : QSize();
}

int VisLevel::percent() const
{
    return m_widget ? m_widget->percent() : 0;
}

QColor VisLevel::levelColor() const
{
    return m_widget ? m_widget->levelColor() : QColor();
}

QColor VisLevel::frameColor() const
{
    return m_widget ? m_widget->frameColor() : QColor();
}

QColor VisLevel::backgroundColor() const
{
    return m_widget ? m_widget->bgColor() : QColor();
}

bool VisLevel::autoFillBackground() const
{
    return m_widget && m_widget->backgroundOn();
}

void VisLevel::setPos(QPoint pos)
{
    if (m_widget)
        m_widget->move(pos);
}

void VisLevel::setSize(QSize size)
{
    if (m_widget)
        m_widget->resize(size);
}

void VisLevel::setLevelColor(QColor color)
{
    if (m_widget)
        m_widget->setLevelColor(color);
}

void VisLevel::setFrameColor(QColor color)
{
    if (m_widget)
        m_widget->setFrameColor(color);
}

void VisLevel::setPercent(int percent)
{
    if (m_widget)
        m_widget->setPercent(percent);
}

void VisLevel::setBackgroundColor(QColor color)
{
    if (m_widget)
        m_widget->setBgColor(color);
}

void VisLevel::setAutoFillBackground(bool on)
{
    if (m_widget)
        m_widget->setBackgroundOn(on);
}

void VisLevel::show()
{
    if (m_widget)
        m_widget->show();
}

void VisLevel::hide()
{
    if (m_widget)
        m_widget->hide();
}

QVariant VisLevel::getVar(int idx)
{
    // Reads as 0 before start, after workStop, or when the link leads to no variable set, so a
    // script needs no check of its own.
    return m_varSet ? m_varSet->value(idx) : 0;
}

QVariant VisLevel::getParameterValue(int idx)
{
    return m_parameters ? m_parameters->parameterValue(idx) : 0;
}

void VisLevel::refreshState()
{
    m_script.run();
}

void VisLevel::start(ProcessController *controller)
{
    // Without a controller the visual still starts, but it is not registered for refreshes.
    if (controller)
        controller->registerRefresh(this);
    VisBase::start(controller);
    // An object of another type gives null here. Both links are resolved before the script is
    // prepared, so its reads already find their sources.
    m_varSet = qobject_cast<EqVarSet *>(m_varSetLink.object());
    m_parameters = qobject_cast<EqParameters *>(m_parametersLink.object());
    m_script.prepare(m_widget);
}

void VisLevel::workStop()
{
    // The script stops before the pointers it reads through are cleared.
    m_script.stop();
    m_varSet = nullptr;
    m_parameters = nullptr;
    VisBase::workStop();
}

bool VisLevel::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisContainer *>(parent) != nullptr;
}

void VisLevel::copyContentTo(Component *target)
{
    auto *copy = qobject_cast<VisLevel *>(target);
    if (!copy)
        return;
    copy->setPos(pos());
    copy->setSize(size());
    copy->setLevelColor(levelColor());
    copy->setBackgroundColor(backgroundColor());
    copy->setAutoFillBackground(autoFillBackground());
    copy->setPercent(percent());
    copy->setFrameColor(frameColor());
    copy->setScript(script());
    // The links are copied, not the resolved pointers; the copy resolves them in its own start.
    copy->setEqVarSet(m_varSetLink);
    copy->setEqParameters(m_parametersLink);
}
