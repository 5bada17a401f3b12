#pragma once

#include "core/wempositionset.h"
#include "propedit/pewlistbutton.h"

// Cell editor of a position-set row: "Редактировать" opens the position dialog, its child, on a copy.
class PewWemPositionSet : public PewListButton
{
    Q_OBJECT
public:
    explicit PewWemPositionSet(QWidget *parent = nullptr);

    void setPositions(const WemPositionSet &positions);
    WemPositionSet positions() const { return m_positions; }

protected:
    QDialog *createDialog() override;
    void takeList(QDialog *dialog) override;

private:
    WemPositionSet m_positions;
};
