#pragma once

#include <QWidget>

#include <functional>

class QDialog;

// Cell editor of a row edited in a dialog of its own: one button "Редактировать" that
// runs execExtEditor(). The dialog works on the widget's copy of the value: accepted, the
// copy takes the dialog's value and the widget emits commitData(); anything else emits
// cancel() and keeps the copy.
class PewButtonEditor : public QWidget
{
    Q_OBJECT
public:
    explicit PewButtonEditor(QWidget *parent = nullptr);

signals:
    void commitData();
    void cancel();

public slots:
    virtual void execExtEditor() = 0;

protected:
    // Runs the dialog modally; accepted, takeValue runs, then commitData(); otherwise
    // cancel(). Nothing at all when the view closed this widget while the dialog ran.
    void runDialog(QDialog *dialog, const std::function<void()> &takeValue);
};
