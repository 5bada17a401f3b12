/*
 * Connects a grid widget of suspension cells to a silo object. The layout properties are kept in
 * the widget, and most setters skip equal values so that their change signals mark real changes.
 * The silo link is only stored when set; start() resolves it and registers the object for
 * refreshes, and workStop() drops the result. Between the two, refreshState() asks the silo for
 * each cell's highest temperature by the cell's name and writes it into the widget.
 */
#include "thermo/vistermosk.h"

#include "core/processcontroller.h"
#include "thermo/eqtermosk.h"
#include "thermo/termovalue.h"
#include "visual/viscontainer.h"

VisTermoSK::VisTermoSK(QObject *parent)
    : VisBase(parent)
    , m_widget(new VisTermoSKWdg)
{
    setOwnedWidget(m_widget);
    connect(m_widget, &VisTermoSKWdg::mouseRelease, this, &VisBase::activated);
}

VisTermoSK::VisTermoSK()
    : VisTermoSK(nullptr)
{
}

VisTermoSK::~VisTermoSK() = default;

QPoint VisTermoSK::pos() const
{
    // m_widget is a QPointer and turns null if the widget is destroyed first; the getters then
    // answer with defaults.
    return m_widget ? m_widget->pos() : QPoint();
}

VisTermoSKWdg::SKType VisTermoSK::type() const
{
    return m_widget ? m_widget->type() : VisTermoSKWdg::Round;
}

uint VisTermoSK::lineCount() const
{
    return m_widget ? uint(m_widget->lineCount()) : 0;
}

uint VisTermoSK::rowCount() const
{
    return m_widget ? uint(m_widget->rowCount()) : 0;
}

QSize VisTermoSK::bunkSize() const
{
    return m_widget ? QSize(m_widget->cellWidth(), m_widget->cellHeight()) : QSize();
}

QStringList VisTermoSK::bunkName() const
{
    return m_widget ? m_widget->names() : QStringList();
}

float VisTermoSK::precision() const
{
    return m_widget ? m_widget->precision() : 1.0f;
}

void VisTermoSK::setPos(const QPoint &pos)
{
    if (!m_widget || m_widget->pos() == pos)
        return;
    m_widget->move(pos);
    emit posChanged();
}

void VisTermoSK::setType(VisTermoSKWdg::SKType type)
{
    if (!m_widget || m_widget->type() == type)
        return;
    m_widget->setType(type);
    emit typeChanged();
}

void VisTermoSK::setLineCount(uint count)
{
    // Bounded while still unsigned, since a huge count could turn negative as an int. The
    // comparison uses the bounded value, so setting an excessive count twice signals once.
    const int bounded = int(qMin<uint>(count, VisTermoSKWdg::maxCount));
    if (!m_widget || m_widget->lineCount() == bounded)
        return;
    m_widget->setLineCount(bounded);
    emit lineCountChanged();
}

void VisTermoSK::setRowCount(uint count)
{
    const int bounded = int(qMin<uint>(count, VisTermoSKWdg::maxCount));
    if (!m_widget || m_widget->rowCount() == bounded)
        return;
    m_widget->setRowCount(bounded);
    emit rowCountChanged();
}

void VisTermoSK::setBunkSize(const QSize &size)
{
    if (!m_widget || bunkSize() == size)
        return;
    m_widget->setCellSize(size.width(), size.height());
    emit bunkSizeChanged();
}

void VisTermoSK::setBunkName(const QStringList &names)
{
    if (!m_widget || m_widget->names() == names)
        return;
    m_widget->setNames(names);
    emit bunkNameChanged();
}

void VisTermoSK::setEqTermoSK(const WemLink &link)
{
    // The silo in use does not change here: the new link is resolved at the next start().
    m_siloLink = link;
    emit linkTermoSKChanged();
}

void VisTermoSK::setPrecision(float precision)
{
    if (m_widget)
        m_widget->setPrecision(precision);
    // Unlike the layout setters, this signals on every call, even with an equal value or without a
    // widget.
    emit precisionChanged(precision);
}

float VisTermoSK::temperature(const QString &name, int sensor)
{
    return m_silo ? m_silo->temperature(name, sensor) : TermoValue::NoSuspension;
}

int VisTermoSK::sensorCount(const QString &name)
{
    return m_silo ? m_silo->sensorCount(name) : -1;
}

void VisTermoSK::refreshState()
{
    if (!m_widget)
        return;
    // Without a controller the cycle counts as working, so the silo alone then decides whether
    // there are values.
    const bool working = !m_controller || m_controller->state() == ProcessController::Working;
    const int entries = m_widget->entryCount();
    // The entries are counted per column: 3 columns of 4 entries give 12 cells to fill.
    const int columns = entries > 0 ? m_widget->lineCount() : 0;
    for (int c = 0; c < columns; ++c) {
        for (int e = 0; e < entries; ++e) {
            // Reset for each cell, so without a silo the cells are overwritten with "no source"
            // and no flag, and old readings do not linger.
            float value = TermoValue::NoSource;
            bool flag = false;
            // Before the cycle works the modules have read nothing: no source yet.
            if (working && m_silo)
                value = m_silo->maxTemperature(m_widget->nameAt(c, e), &flag);
            m_widget->setCellValue(c, e, value, flag);
        }
    }
    m_widget->update();
}

void VisTermoSK::start(ProcessController *controller)
{
    m_controller = controller;
    if (controller)
        controller->registerRefresh(this);
    // Null when the link leads to an object of another type; refreshState() then shows "no
    // source".
    m_silo = qobject_cast<EqTermoSK *>(m_siloLink.object());
    if (m_widget)
        m_widget->rebuild();
}

void VisTermoSK::workStop()
{
    // The cells keep their last values until the next refreshState().
    m_silo = nullptr;
}

void VisTermoSK::copyContentTo(Component *target)
{
    VisBase::copyContentTo(target);
    auto *copy = qobject_cast<VisTermoSK *>(target);
    // A target of another type gets only what the base class copies.
    if (!copy)
        return;
    copy->setPos(pos());
    copy->setType(type());
    copy->setLineCount(lineCount());
    copy->setRowCount(rowCount());
    copy->setBunkSize(bunkSize());
    copy->setBunkName(bunkName());
    // Only the link is copied, not the resolved silo: the copy finds its own at its start().
    copy->setEqTermoSK(m_siloLink);
    copy->setPrecision(precision());
}

bool VisTermoSK::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    auto *container = qobject_cast<VisContainer *>(parent);
    return container && !container->isStructural();
}
