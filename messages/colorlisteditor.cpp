/*
 * Offers the dark trend colours by name in a combo box. Each entry keeps its QColor in the
 * decoration role, which paints the swatch and is also what color() and setColor() read.
 */
#include "messages/colorlisteditor.h"

#include "messages/trendcolors.h"

ColorListEditor::ColorListEditor(QWidget *parent)
    : QComboBox(parent)
{
    const QStringList names = TrendColors::darkColorNames();
    for (int i = 0; i < names.size(); ++i) {
        addItem(names.at(i));
        setItemData(i, QColor(names.at(i)), Qt::DecorationRole);
    }
}

QColor ColorListEditor::color() const
{
    if (currentIndex() < 0)
        return QColor();
    return qvariant_cast<QColor>(itemData(currentIndex(), Qt::DecorationRole));
}

void ColorListEditor::setColor(const QColor &color)
{
    for (int i = 0; i < count(); ++i) {
        if (qvariant_cast<QColor>(itemData(i, Qt::DecorationRole)) == color) {
            setCurrentIndex(i);
            return;
        }
    }
    // Index -1 clears the choice, so color() then returns an invalid colour.
    setCurrentIndex(-1);
}
