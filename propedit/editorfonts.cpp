/*
 * Keeps two process-wide fonts in function-local statics, each built at its first use. Getters
 * return copies, so a setter affects later calls only and notifies no view.
 */
#include "propedit/editorfonts.h"

namespace {

QFont &treeFont()
{
    static QFont font(QStringLiteral("Sans Serif"), 10);
    return font;
}

QFont &editorFont()
{
    static QFont font(QStringLiteral("Courier"), 10);
    return font;
}

} // namespace

QFont propertyTreeFont()
{
    return treeFont();
}

void setPropertyTreeFont(const QFont &font)
{
    treeFont() = font;
}

QFont textEditorFont()
{
    return editorFont();
}

void setTextEditorFont(const QFont &font)
{
    editorFont() = font;
}
