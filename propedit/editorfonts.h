#pragma once

#include <QFont>

// The two fonts of the editor that every property view and text editor of the process
// shares: the tree font of the property, actions and slots views ("Sans Serif", 10
// points at start) and the text-editor font of the text and script editors ("Courier",
// 10 points at start). The object inspector sets them from its settings; a text editor
// copies its font when it is made.
QFont propertyTreeFont();
void setPropertyTreeFont(const QFont &font);
QFont textEditorFont();
void setTextEditorFont(const QFont &font);
