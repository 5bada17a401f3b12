#pragma once

#include "core/wempositionset.h"

#include <QDialog>

class QTableWidget;

// "Редактор позиций": the points of a position set, x and y edited in place; row i is
// position number i. A cell whose text is no decimal integer shows the stored number
// again.
class ExtWemPositionSetDlg : public QDialog
{
    Q_OBJECT
public:
    explicit ExtWemPositionSetDlg(QWidget *parent = nullptr);

    void setPositions(const WemPositionSet &positions);
    WemPositionSet positions() const { return m_positions; }

    QTableWidget *table() const { return m_table; }

public slots:
    void prmAdd();
    void prmDelete();
    void btnOkClicked();
    void btnCancelClicked();
    void dataChanged(int row, int column);

private:
    void fillTable();

    QTableWidget *m_table;
    WemPositionSet m_positions;
    // Set while the table is filled from the list: those changes are no edits.
    bool m_filling = false;
};
