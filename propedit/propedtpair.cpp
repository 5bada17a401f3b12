/*
 * Edits a point or a size, in whole or floating numbers, as a row with two numeric sub-rows. parts
 * unpacks the property into two doubles and valueOf packs them again, so most of the code between
 * them need not know the type. A sub-row write reads the object's present pair, replaces one half
 * and writes the whole pair back. The kind is fixed at construction and has to match the
 * property's type.
 */
#include "propedit/propedtpair.h"

#include "propedit/propedtsubint.h"

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QSizeF>

PropEdtPair::PropEdtPair(Kind kind, QMetaProperty property, PropEdt *parentItem)
    : PropEdt(property, parentItem)
    , m_kind(kind)
    , m_first(new PropEdtSubInt(property, this))
    , m_second(new PropEdtSubInt(property, this))
{
}

PropEdtPair::~PropEdtPair()
{
    // The sub-rows have this row only as parent item, not as QObject parent, so nothing else in
    // the row's destruction would free them.
    delete m_first;
    delete m_second;
}

void PropEdtPair::parts(QObject *object, double *first, double *second) const
{
    // Both pointers must be valid. A double holds any 32-bit int exactly, so whole numbers survive
    // the round trip through valueOf. An unreadable property gives 0 and 0 for a point but -1 and
    // -1 for a size, the values of a default QPoint and QSize.
    const QVariant v = read(object);
    switch (m_kind) {
    case Point: {
        const QPoint p = v.toPoint();
        *first = p.x();
        *second = p.y();
        break;
    }
    case PointF: {
        const QPointF p = v.toPointF();
        *first = p.x();
        *second = p.y();
        break;
    }
    case Size: {
        const QSize s = v.toSize();
        *first = s.width();
        *second = s.height();
        break;
    }
    case SizeF: {
        const QSizeF s = v.toSizeF();
        *first = s.width();
        *second = s.height();
        break;
    }
    }
}

QVariant PropEdtPair::valueOf(double first, double second) const
{
    switch (m_kind) {
    case Point:
        // The casts lose nothing here: for the whole-number kinds both halves come from ints,
        // either in parts or in setChildValue.
        return QPoint(int(first), int(second));
    case PointF:
        return QPointF(first, second);
    case Size:
        return QSize(int(first), int(second));
    case SizeF:
        return QSizeF(first, second);
    }
    // Reached only with a kind outside the four cases.
    return QVariant();
}

QString PropEdtPair::partText(double part) const
{
    // Six significant digits, trailing zeros dropped, as printf's %g.
    return isFloating() ? QString::number(part, 'g', 6) : QString::number(int(part));
}

QVariant PropEdtPair::value(QObject *object, bool display) const
{
    if (!object)
        return QVariant();
    double first = 0;
    double second = 0;
    parts(object, &first, &second);
    if (!display)
        return valueOf(first, second);
    if (m_kind == Point || m_kind == PointF)
        return QStringLiteral("(%1, %2)").arg(partText(first), partText(second));
    return QStringLiteral("%1 x %2").arg(partText(first), partText(second));
}

PropEdt *PropEdtPair::child(int row) const
{
    // Any row other than 0 gives the second half.
    return row == 0 ? m_first : m_second;
}

int PropEdtPair::childCount() const
{
    return 2;
}

QString PropEdtPair::childName(const PropEdt *child) const
{
    const bool first = child == m_first;
    if (m_kind == Point || m_kind == PointF)
        return first ? QStringLiteral("x") : QStringLiteral("y");
    // "heihgt" is the name the engineers know this row by: keep it.
    return first ? QStringLiteral("width") : QStringLiteral("heihgt");
}

QVariant PropEdtPair::childValue(const PropEdt *child, QObject *object, bool display) const
{
    Q_UNUSED(display)
    if (!object)
        return QVariant();
    double first = 0;
    double second = 0;
    parts(object, &first, &second);
    const double part = child == m_first ? first : second;
    // A part is written in single precision: it is shown and edited in it.
    if (isFloating())
        return float(part);
    return int(part);
}

void PropEdtPair::setChildValue(const PropEdt *child, QObject *object, const QVariant &value)
{
    if (!object)
        return;
    double first = 0;
    double second = 0;
    // The pair is read afresh so that the other half stays the object's own: setting the second
    // half of a 40 x 30 size to 25 writes 40 x 25.
    parts(object, &first, &second);
    // Passing through float matches what childValue shows: 0.1 is stored as about 0.1000000015.
    // Only the edited half is narrowed; the other keeps its full precision.
    const double part = isFloating() ? double(float(value.toDouble())) : double(value.toInt());
    if (child == m_first)
        first = part;
    else
        second = part;
    write(object, valueOf(first, second));
}

int PropEdtPair::editorKind() const
{
    return Composite;
}
