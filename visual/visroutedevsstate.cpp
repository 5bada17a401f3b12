/*
 * Shows how much of a route runs and, on a click, lists what does not. start() resolves the
 * equipment link into the route state; refreshState() then turns its two counts into the label's
 * text, and requestActivation() puts its report into the model and opens a window on it. Until the
 * link is resolved, refresh and click both do nothing. The label and the model live as long as the
 * visual, while the windows come and go.
 */
#include "visual/visroutedevsstate.h"

#include "core/filetext.h"
#include "core/processcontroller.h"
#include "core/runwindows.h"
#include "equipment/eqroutedevsstate.h"
#include "visual/viscontainer.h"
#include "visual/vislabelwdg.h"

#include <QListView>
#include <QStringListModel>

// The model gets no parent, so the destructor has to dispose of it; the label is handed to the
// base by setOwnedWidget().
VisRouteDevsState::VisRouteDevsState(QObject *parent)
    : VisBase(parent)
    , m_label(new VisLabelWdg)
    , m_model(new QStringListModel)
{
    setOwnedWidget(m_label);
    // Names of machines are the plant's texts.
    m_label->setTextFormat(Qt::PlainText);
    connect(m_label, &VisLabelWdg::mouseRelease, this, &VisRouteDevsState::requestActivation);
}

VisRouteDevsState::~VisRouteDevsState()
{
    // The open list windows may still show it until the event loop closes them.
    m_model->deleteLater();
}

QWidget *VisRouteDevsState::widget()
{
    return m_label;
}

QString VisRouteDevsState::text() const
{
    return m_label->text();
}

void VisRouteDevsState::setText(const QString &text)
{
    m_label->setText(text);
}

QPoint VisRouteDevsState::pos() const
{
    return m_label->pos();
}

void VisRouteDevsState::setPos(QPoint pos)
{
    m_label->move(pos);
}

QSize VisRouteDevsState::size() const
{
    return m_label->size();
}

void VisRouteDevsState::setSize(QSize size)
{
    m_label->resize(size);
}

QFont VisRouteDevsState::font() const
{
    return m_label->font();
}

// Qt sets WA_SetFont when setFont() is called on the widget itself; a font that comes down from a
// parent leaves it clear.
bool VisRouteDevsState::hasOwnFont() const
{
    return m_label && m_label->testAttribute(Qt::WA_SetFont);
}

void VisRouteDevsState::setFont(const QFont &font)
{
    m_label->setFont(font);
}

QColor VisRouteDevsState::textColor() const
{
    return m_label->textColor();
}

void VisRouteDevsState::setTextColor(const QColor &color)
{
    m_label->setTextColor(color);
}

QColor VisRouteDevsState::backgroundColor() const
{
    return m_label->backgroundColor();
}

void VisRouteDevsState::setBackgroundColor(const QColor &color)
{
    m_label->setBackgroundColor(color);
}

void VisRouteDevsState::start(ProcessController *controller)
{
    if (controller)
        controller->registerRefresh(this);
    VisBase::start(controller);
    // A link to an object of another type gives null here, the same as no link at all.
    m_routeState = qobject_cast<EqRouteDevsState *>(m_eqMessages.object());
}

// The total comes first: countText(5, 3) gives "5 : 3". Only equality gives "OK", so a running
// count above the total, such as 4 against 3, is still shown as "3 : 4".
QString VisRouteDevsState::countText(int total, int running)
{
    if (running == total)
        return QStringLiteral("OK");
    return QStringLiteral("%1 : %2").arg(total).arg(running);
}

void VisRouteDevsState::refreshState()
{
    if (!m_routeState)
        return;
    m_label->setText(countText(m_routeState->machineCount(), m_routeState->runningCount()));
}

void VisRouteDevsState::requestActivation()
{
    // Only a resolved route state has a report to show.
    if (!m_routeState)
        return;
    // Replaces the rows in windows opened earlier as well, since their views share this model.
    m_model->setStringList(m_routeState->stateReport());
    auto *view = new QListView;
    // The view has no parent widget; closing the window is what deletes it.
    view->setAttribute(Qt::WA_DeleteOnClose);
    // setModel() does not take ownership, so closing one window leaves the model to the others.
    view->setModel(m_model);
    // Rows of a QStringListModel are editable by default, and an edit would change the list in
    // every open window.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWindowTitle(filetext::cut(m_eqMessages.name()));
    view->resize(360, 240);
    RunWindows::tie(view, this);
    view->show();
}

void VisRouteDevsState::copyContentTo(Component *target)
{
    VisBase::copyContentTo(target);
    auto *other = qobject_cast<VisRouteDevsState *>(target);
    if (!other)
        return;
    other->setText(text());
    other->setPos(pos());
    other->setSize(size());
    // An inherited font stays inherited in the copy.
    if (hasOwnFont())
        other->setFont(font());
    other->setTextColor(textColor());
    other->setBackgroundColor(backgroundColor());
    // Only the link is copied; the copy finds its route state at its own start().
    other->m_eqMessages = m_eqMessages;
}

bool VisRouteDevsState::canBeChildOf(Component *parent, int)
{
    return qobject_cast<VisContainer *>(parent) != nullptr;
}
