#include "propedit/propcolor.h"

#include <QColor>
#include <QComboBox>

namespace {

// A colour value as it is, a text as the colour it names; invalid for anything else.
QColor toColour(const QVariant &value)
{
    if (value.userType() == QMetaType::QColor)
        return value.value<QColor>();
    if (value.canConvert<QString>())
        return QColor(value.toString());
    return QColor();
}

// The hexadecimal form, with the alpha channel when the colour is not opaque.
QString colourText(const QColor &colour)
{
    return colour.name(colour.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

} // namespace

PropColor::PropColor(QMetaProperty property, PropEdt *parentItem)
    : PropEdt(property, parentItem)
{
}

QVariant PropColor::value(QObject *object, bool display) const
{
    Q_UNUSED(display)
    const QColor colour = toColour(read(object));
    if (!colour.isValid())
        return QVariant();
    return colour;
}

void PropColor::setValue(QObject *object, const QVariant &value)
{
    const QColor colour = toColour(value);
    if (!object || !colour.isValid())
        return;
    write(object, colourText(colour));
}

int PropColor::editorKind() const
{
    return ItemEditor;
}

QWidget *PropColor::createEditor(QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setEditable(true);
    for (const QString &name : QColor::colorNames()) {
        combo->addItem(name);
        combo->setItemData(combo->count() - 1, QColor(name), Qt::DecorationRole);
    }
    combo->setCurrentIndex(-1);
    return combo;
}

void PropColor::setEditorData(QWidget *editor, const QVariant &value)
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo)
        return;
    const QColor colour = toColour(value);
    const int entry = colour.isValid() ? combo->findData(colour, Qt::DecorationRole) : -1;
    if (entry >= 0)
        combo->setCurrentIndex(entry);
    // The field shows the hexadecimal form even when a named entry is chosen.
    combo->setEditText(colour.isValid() ? colourText(colour) : QString());
}

QVariant PropColor::editorData(QWidget *editor) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo)
        return QVariant();
    const QColor colour(combo->currentText());
    if (!colour.isValid())
        return QVariant();
    return colour;
}
