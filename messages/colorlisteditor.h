#pragma once

#include <QColor>
#include <QComboBox>

// A choice among the dark named colours of the trends (TrendColors), each shown with
// its colour.
class ColorListEditor : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor USER true)
public:
    explicit ColorListEditor(QWidget *parent = nullptr);

    // The colour of the chosen entry; invalid when none is chosen.
    QColor color() const;
    // Chooses the entry of exactly that colour; none when no entry has it.
    void setColor(const QColor &color);
};
