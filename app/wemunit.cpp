#include "app/wemunit.h"

#include "equipment/equipmentsubunit.h"
#include "equipment/equipmentunit.h"
#include "visual/viscontainer.h"
#include "visual/vissubunit.h"

#include <QMoveEvent>
#include <QPainter>

namespace {
const int anchorSize = 9;

// The search switches the unit reads itself.
constexpr int TitleStartFlag = 0;
} // namespace

WemUnitWidget::WemUnitWidget(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(anchorSize, anchorSize);
}

void WemUnitWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawLine(0, 0, width() - 1, height() - 1);
    painter.drawLine(0, height() - 1, width() - 1, 0);
}

void WemUnitWidget::moveEvent(QMoveEvent *event)
{
    emit moved(event->pos() - event->oldPos());
}

void WemUnitWidget::changeEvent(QEvent *)
{
    // The parent change is among them; the cross has nothing that a font or palette
    // change would alter.
    emit parentChanged();
}

WemUnit::WemUnit(QObject *parent)
    : VisBase(parent)
    , m_anchor(new WemUnitWidget)
{
    setOwnedWidget(m_anchor);
    connect(m_anchor, &WemUnitWidget::moved, this, &WemUnit::moveSubUnits);
    connect(m_anchor, &WemUnitWidget::parentChanged, this, &WemUnit::changeSubUnitsParent);
}

WemUnit::~WemUnit()
{
    deleteChildren();
    // The base releases the anchor by taking it off the page, which reports a parent
    // change; this part of the object is gone by then.
    if (QWidget *w = widget())
        disconnect(w, nullptr, this, nullptr);
}

QPoint WemUnit::pos() const
{
    return m_anchor->pos();
}

void WemUnit::setPos(QPoint pos)
{
    const QPoint old = m_anchor->pos();
    m_anchor->move(pos);
    // A widget out of sight reports its move only when it is shown, and then without the
    // distance, so the pictures are moved here.
    if (!m_anchor->isVisible())
        moveSubUnits(pos - old);
}

EquipmentUnit *WemUnit::equipmentUnit() const
{
    return qobject_cast<EquipmentUnit *>(m_equipment.object());
}

void WemUnit::moveSubUnits(QPoint dPos)
{
    if (!m_isChildLinked)
        return;
    for (int i = 0; i < childCount(); ++i) {
        if (auto *subUnit = qobject_cast<VisSubUnit *>(child(i)))
            subUnit->setPos(subUnit->pos() + dPos);
    }
}

void WemUnit::changeSubUnitsParent()
{
    QWidget *page = m_anchor->parentWidget();
    for (int i = 0; i < childCount(); ++i) {
        auto *subUnit = qobject_cast<VisSubUnit *>(child(i));
        QWidget *w = subUnit ? subUnit->widget() : nullptr;
        // Only a real move: a picture that a work place hid stays hidden when the
        // anchor merely gets a new palette or font.
        if (!w || w->parentWidget() == page)
            continue;
        w->setParent(page);
        // Without a page a shown picture would become a window of its own.
        if (page)
            w->show();
    }
}

void WemUnit::start(ProcessController *controller)
{
    m_anchor->hide();
    VisBase::start(controller);
}

void WemUnit::workStop()
{
    VisBase::workStop();
    // An anchor that lies on no page would become a window of its own.
    if (m_anchor->parentWidget())
        m_anchor->show();
}

void WemUnit::matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result)
{
    EquipmentUnit *unit = equipmentUnit();
    if (unit && flags.flag(TitleStartFlag)) {
        const QString title = unit->title();
        const QString firstWord = title.section(QLatin1Char(' '), 0, 0);
        if (firstWord.compare(pattern, Qt::CaseInsensitive) == 0) {
            result = 1;
            return;
        }
        if (title.startsWith(pattern, Qt::CaseInsensitive))
            result = 2;
    }
    if (unit)
        unit->matchSearch(pattern, flags, result);
    if (result == 1)
        return;
    if (flags.flag(VisSubUnit::VisualNameFlag) && matchTextWhole(objectName(), pattern, result))
        return;
    for (int i = 0; i < childCount(); ++i) {
        if (auto *subUnit = qobject_cast<VisSubUnit *>(child(i))) {
            subUnit->matchSearch(pattern, flags, result);
            if (result == 1)
                return;
        }
    }
    if (!unit)
        return;
    for (int i = 0; i < unit->childCount(); ++i) {
        if (auto *device = qobject_cast<EquipmentSubUnit *>(unit->child(i))) {
            device->matchSearch(pattern, flags, result);
            if (result == 1)
                return;
        }
    }
}

void WemUnit::copyContentTo(Component *target)
{
    VisBase::copyContentTo(target);
    auto *unit = qobject_cast<WemUnit *>(target);
    if (!unit)
        return;
    unit->setIsChildLinked(false);
    unit->m_anchor->move(m_anchor->pos());
    unit->setIsChildLinked(m_isChildLinked);
    unit->setEquipment(m_equipment);
}

bool WemUnit::canBeChildOf(Component *parent, int)
{
    auto *container = qobject_cast<VisContainer *>(parent);
    return container && !container->isStructural();
}

bool WemUnit::canAddChild(Component *child)
{
    return qobject_cast<VisSubUnit *>(child) != nullptr;
}

VisSubUnit *WemUnit::addChild(Component *child)
{
    auto *subUnit = qobject_cast<VisSubUnit *>(VisBase::addChild(child));
    if (!subUnit)
        return nullptr;
    QWidget *page = m_anchor->parentWidget();
    if (page && subUnit->widget()) {
        subUnit->widget()->setParent(page);
        subUnit->widget()->show();
    }
    return subUnit;
}

void WemUnit::raiseWidget()
{
    m_anchor->raise();
    for (int i = 0; i < childCount(); ++i) {
        if (auto *visual = qobject_cast<VisBase *>(child(i)))
            visual->raiseWidget();
    }
}
