#pragma once

// Report trees as text, to compare a template with another: class, name and the stored
// values of each object, children in child order.

#include "reports/engine/ilsfilterclass.h"

#include <QColor>
#include <QFont>
#include <QMetaProperty>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QStringList>
#include <QTest>

namespace reporttree {

inline QString exact(double value)
{
    return QString::number(value, 'g', 17);
}

// The values of one object as the file stores them: a plain enumeration or flag set by its
// number, a font by what the file keeps of it, any other value as it is.
inline QStringList storedValues(QObject *object)
{
    QStringList values;
    const QMetaObject *meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.isStored(object) || qstrcmp(property.name(), "objectName") == 0)
            continue;
        const QVariant value = property.read(object);
        QString text;
        if (property.isEnumType()) {
            text = QString::number(value.toInt());
        } else if (value.userType() == QMetaType::QFont) {
            const QFont font = value.value<QFont>();
            text = QStringLiteral("%1 %2 %3 %4")
                       .arg(font.family())
                       .arg(font.pointSize())
                       .arg(QVariant(font.bold()).toString(), QVariant(font.italic()).toString());
            if (font.pixelSize() > 0)
                text += QStringLiteral(" %1px").arg(font.pixelSize());
        } else if (value.userType() == QMetaType::QStringList) {
            text = QStringLiteral("(%1)").arg(value.toStringList().join(QStringLiteral(")(")));
        } else if (value.userType() == QMetaType::QColor) {
            const QColor color = value.value<QColor>();
            text = color.isValid() ? color.name(QColor::HexArgb) : QStringLiteral("no colour");
        } else if (value.userType() == QMetaType::QPointF) {
            // Every digit: a position read at single precision would show here.
            text = QStringLiteral("(%1, %2)").arg(exact(value.toPointF().x()), exact(value.toPointF().y()));
        } else if (value.userType() == QMetaType::QSizeF) {
            text = QStringLiteral("%1 x %2").arg(exact(value.toSizeF().width()), exact(value.toSizeF().height()));
        } else {
            text = value.toString();
        }
        values << QStringLiteral("%1=%2").arg(QString::fromLatin1(property.name()), text);
    }
    return values;
}

// The tree below object as lines: class, name and stored values, children indented in
// child order.
inline QStringList describeTree(QObject *object, int depth = 0)
{
    const QString indent(depth * 2, QLatin1Char(' '));
    QStringList lines{indent + QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(object->metaObject()->className()),
                                                                   object->objectName())};
    for (const QString &value : storedValues(object))
        lines << indent + QStringLiteral("  . ") + value;
    auto *node = qobject_cast<ILSFilterClass *>(object);
    for (int i = 0; node && node->child(i); ++i)
        lines << describeTree(node->child(i), depth + 1);
    return lines;
}

inline void compareTrees(QObject *actual, QObject *expected)
{
    const QStringList got = describeTree(actual);
    const QStringList want = describeTree(expected);
    for (int i = 0; i < qMin(got.size(), want.size()); ++i)
        QCOMPARE(got.at(i), want.at(i));
    QCOMPARE(got.size(), want.size());
}

} // namespace reporttree
