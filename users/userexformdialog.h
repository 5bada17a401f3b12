#pragma once

#include <QDialog>
#include <QString>

class QGridLayout;
class QLabel;

// The shape shared by the small record dialogs of the user administration: rows of a
// label and its field, then "Применить" and "Отмена"; 300 pixels wide and exactly as high
// as its rows need. The dialogs hold values only: they check nothing and never touch the
// store.
class UserExFormDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int dialogWidth = 300;

protected:
    UserExFormDialog(const QString &title, QWidget *parent);

    // Puts the label and its field into a grid row; the label is returned.
    QLabel *addRow(int row, const QString &label, QWidget *field);
    // Adds the button row and fixes the size; called once, after the rows.
    void finishLayout();
    // Hides the rows of these widgets (labels and fields) and makes the dialog as high as
    // the rows left need.
    void hideRows(const QList<QWidget *> &widgets);

private:
    QGridLayout *m_grid = nullptr;
};
