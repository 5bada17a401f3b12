#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QWidget;

// Every modal window of the program runs through here: our own dialogs, the message
// dialogs, plain message boxes and input dialogs. In the program exec() just runs the
// dialog. A test installs an answerer instead: it is handed the fully built dialog
// (title, texts and fields can be read, fields filled in) and returns the result the
// dialog would have ended with; the dialog is never shown and nobody has to click.
class WemModal
{
public:
    using Answerer = std::function<int(QDialog *dialog)>;

    // Runs the dialog modally (or hands it to the answerer) and returns its result.
    static int exec(QDialog *dialog);

    // Plain message box; returns the button pressed.
    static QMessageBox::StandardButton messageBox(QWidget *parent, QMessageBox::Icon icon,
                                                  const QString &title, const QString &text,
                                                  QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    // Text input; ok tells whether the user accepted.
    static QString getText(QWidget *parent, const QString &title, const QString &label,
                           const QString &text = QString(), bool *ok = nullptr);
    static int getInt(QWidget *parent, const QString &title, const QString &label, int value,
                      int min, int max, bool *ok = nullptr);
    static QString getItem(QWidget *parent, const QString &title, const QString &label,
                           const QStringList &items, int current = 0, bool *ok = nullptr);

    // Test control: the answerer replaces exec() until it is cleared with an empty one.
    static void setAnswerer(Answerer answerer);
    static bool hasAnswerer();
};
