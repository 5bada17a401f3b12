#pragma once

#include <QDialog>
#include <QVector>

class QHBoxLayout;
class QTableWidget;

// The frame of the list editors whose rows are edited in a dialog of their own: a table
// of one row per list entry (no in-place editing, whole rows selected), under it the
// buttons "Добавить", ["Копировать",] "Удалить", "Вверх", "Вниз", "OK" and "Отмена". The
// dialog works on its own copy of the list; the caller takes it back after "OK".
class ExtListDialog : public QDialog
{
    Q_OBJECT
public:
    QTableWidget *table() const { return m_table; }

public slots:
    virtual void prmAdd() = 0;
    virtual void prmCopy();
    virtual void prmEdit() = 0;
    void prmDelete();
    void prmUp();
    void prmDown();
    void btnOkClicked();
    void btnCancelClicked();

protected:
    // widths: per column, 0 for the one that stretches; a fixed column is never narrower
    // than its heading.
    ExtListDialog(QWidget *parent, const QString &title, const QStringList &headings,
                  const QVector<int> &widths, bool withCopy);

    virtual int itemCount() const = 0;
    virtual QString cellText(int row, int column) const = 0;
    virtual void swapItems(int first, int second) = 0;
    virtual void removeItem(int row) = 0;

    // The table again from the list.
    void fillTable();
    // The current row; -1 when none.
    int currentRow() const;

private:
    void moveCurrent(int step);

    QTableWidget *m_table;
};
