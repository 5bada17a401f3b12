/*
 * Checks a report template against the bounds of its lengths, fonts and page limit, and keeps the
 * limits a run goes by. A walk from the root hands each object to a check that reads its stored
 * properties through Qt's meta-object system. The first value out of bounds ends the walk with a
 * message, and an empty string means that nothing was refused. The run limits are two variables of
 * this file, which setRunLimits replaces and pageLimit and runBytes read.
 */
#include "reports/engine/reportbounds.h"

#include "core/filetext.h"
#include "reports/engine/ilsfilterclass.h"
#include "reports/engine/report.h"
#include "reports/engine/rpband.h"
#include "reports/engine/rppage.h"

#include <QFont>
#include <QList>
#include <QMetaProperty>
#include <QPointF>
#include <QSizeF>

#include <climits>

namespace {

QString boundsRefusal(const QObject *object, const QString &property, const QString &value, const QString &lowest,
                      const QString &highest)
{
    return QStringLiteral("Объект отчёта \"%1\" (%2): %3 = %4 вне пределов от %5 до %6.")
        .arg(filetext::cut(object->objectName()), QString::fromLatin1(object->metaObject()->className()), property,
             value, lowest, highest);
}

// A band's height is never below nought; a page's sides take a band.
double boundsLowest(const QObject *object, const QByteArray &property)
{
    // Both numbers come from the whole property name, so the parts of a size or a point share one
    // lower bound. A band height of -0.1 is refused, while a memo may lie at -0.1.
    if (qobject_cast<const RpBand *>(object) && property == "height")
        return 0.0;
    if (qobject_cast<const RpPage *>(object) && (property == "width" || property == "height"))
        return ReportBounds::minHeight;
    return -ReportBounds::maxLength;
}

QString boundsLengthRefusal(const QObject *object, const QString &property, double length, double lowest)
{
    // NaN fails both comparisons: it is refused too.
    if (length >= lowest && length <= ReportBounds::maxLength)
        return QString();
    return boundsRefusal(object, property, QString::number(length), QString::number(lowest),
                         QString::number(ReportBounds::maxLength));
}

QString boundsPropertyRefusal(const QObject *object, const QMetaProperty &property)
{
    const QByteArray name = property.name();
    const QString text = QString::fromLatin1(name);
    const QVariant value = property.read(object);
    const double lowest = boundsLowest(object, name);
    switch (property.userType()) {
    // Float and double go through one check, since QVariant widens both to double.
    case QMetaType::Double:
    case QMetaType::Float:
        return boundsLengthRefusal(object, text, value.toDouble(), lowest);
    // Width is checked before height, and the suffix tells the message's reader which side is out.
    case QMetaType::QSizeF: {
        const QSizeF size = value.toSizeF();
        QString refused = boundsLengthRefusal(object, text + QStringLiteral(".width"), size.width(), lowest);
        if (refused.isEmpty())
            refused = boundsLengthRefusal(object, text + QStringLiteral(".height"), size.height(), lowest);
        return refused;
    }
    case QMetaType::QPointF: {
        const QPointF point = value.toPointF();
        QString refused = boundsLengthRefusal(object, text + QStringLiteral(".x"), point.x(), lowest);
        if (refused.isEmpty())
            refused = boundsLengthRefusal(object, text + QStringLiteral(".y"), point.y(), lowest);
        return refused;
    }
    case QMetaType::QFont: {
        // A font sized in pixels has no point size (-1).
        const qreal points = value.value<QFont>().pointSizeF();
        // Apart from -1, a size must be above nought: 0 and NaN are refused, 1000 passes and
        // 1000.5 does not.
        if (points == -1.0 || (points > 0 && points <= ReportBounds::maxFontPointSize))
            return QString();
        return boundsRefusal(object, text + QStringLiteral(".size"), QString::number(points), QStringLiteral("1"),
                             QString::number(ReportBounds::maxFontPointSize));
    }
    default:
        return QString();
    }
}

QString boundsObjectRefusal(const QObject *object)
{
    // The page limit is an int, which the property check below would pass in its default case, so
    // it is tested here by hand. Only the low side can fail: 0 is refused, 20000 is accepted and
    // cut down later by pageLimit.
    if (const auto *report = qobject_cast<const Report *>(object)) {
        // Above the bound a limit means no more than the bound (pageLimit).
        const int limit = report->maxPageCount();
        if (limit < 1)
            return boundsRefusal(object, QStringLiteral("maxPageCount"), QString::number(limit), QStringLiteral("1"),
                                 QString::number(INT_MAX));
    }
    // The count includes inherited properties, so a band's height is also found on the classes
    // derived from RpBand.
    const QMetaObject *meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.isStored(object) || property.isEnumType())
            continue;
        const QString refused = boundsPropertyRefusal(object, property);
        if (!refused.isEmpty())
            return refused;
    }
    return QString();
}

int boundsRunPages = ReportBounds::maxPageLimit;
qint64 boundsRunBytes = ReportBounds::maxRunBytes;

} // namespace

int ReportBounds::pageLimit(int templateLimit)
{
    // With the usual bound a template's 20000 becomes 10000 and 50 stays 50. Values under 1 come
    // back as they are; refusal is what rejects them.
    return qMin(templateLimit, boundsRunPages);
}

qint64 ReportBounds::runBytes()
{
    return boundsRunBytes;
}

void ReportBounds::setRunLimits(int pages, qint64 bytes)
{
    // Each limit is settled on its own: pages 5 with bytes 0 gives a bound of 5 pages and the full
    // maxRunBytes. The values stay until the next call, so a test has to put them back.
    boundsRunPages = pages > 0 && pages < maxPageLimit ? pages : maxPageLimit;
    boundsRunBytes = bytes > 0 && bytes < maxRunBytes ? bytes : maxRunBytes;
}

QString ReportBounds::refusal(QObject *root)
{
    // The objects in the file's order, from a stack rather than a recursion, however deep
    // a tree built in code may nest.
    QList<QObject *> pending{root};
    while (!pending.isEmpty()) {
        // The last entry is the next object to check. A null root is skipped and yields an empty
        // result.
        QObject *object = pending.takeLast();
        if (!object)
            continue;
        const QString refused = boundsObjectRefusal(object);
        if (!refused.isEmpty())
            return refused;
        auto *holder = qobject_cast<ILSFilterClass *>(object);
        // An object without the child interface is checked as a leaf.
        if (!holder)
            continue;
        // Inserting each child at this same index pushes the earlier ones towards the end.
        // Children A, B, C end up as C, B, A, so A is taken next, and its own children come before
        // B.
        const int next = pending.size();
        for (int i = 0;; ++i) {
            QObject *child = holder->child(i);
            // The first null ends the list, so child must return its objects without gaps.
            if (!child)
                break;
            pending.insert(next, child);
        }
    }
    return QString();
}
