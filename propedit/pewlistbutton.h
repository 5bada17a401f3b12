#pragma once

#include <QWidget>

class QDialog;
class QPushButton;

// Cell editor of a list row: one button "Редактировать" that opens the list's dialog on a
// copy of the widget's list. An accepted dialog's list replaces the widget's and the
// widget emits commitData(); any other end keeps the list and emits cancel().
class PewListButton : public QWidget
{
    Q_OBJECT
public:
    explicit PewListButton(QWidget *parent);

    QPushButton *button() const { return m_button; }

signals:
    void commitData();
    void cancel();

private slots:
    void execExtEditor();

protected:
    // A new dialog loaded with a copy of the list; the caller runs and deletes it.
    virtual QDialog *createDialog() = 0;
    // Takes the list back from the accepted dialog.
    virtual void takeList(QDialog *dialog) = 0;

private:
    QPushButton *m_button;
};
