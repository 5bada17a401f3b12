#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QDialog;
class QMenu;
class QPoint;
class QPrinter;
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
    // The title of a message box: the one given, else the name of its kind; a window left
    // untitled would be titled by the desktop with the program's name.
    static QString boxTitle(QMessageBox::Icon icon, const QString &title);
    // Text input; ok tells whether the user accepted.
    static QString getText(QWidget *parent, const QString &title, const QString &label,
                           const QString &text = QString(), bool *ok = nullptr);
    static int getInt(QWidget *parent, const QString &title, const QString &label, int value,
                      int min, int max, bool *ok = nullptr);
    static QString getItem(QWidget *parent, const QString &title, const QString &label,
                           const QStringList &items, int current = 0, bool *ok = nullptr);

    // The name of a file to write, from the program's own file dialog (not the desktop's,
    // so that a test can answer it); empty when the user cancels. A dir that ends in a
    // file name proposes that name. A test answers the
    // QFileDialog with its selectFile().
    static QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                   const QString &filter);
    // The name of an existing file to read, from the program's own file dialog; empty
    // when the user cancels. A test answers the QFileDialog with its selectFile().
    static QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                   const QString &filter);
    // A popup menu at a screen position; the action chosen, null when none. A test's menu
    // answerer is handed the filled menu instead and returns one of its actions.
    static QAction *execMenu(QMenu *menu, const QPoint &pos);
    using MenuAnswerer = std::function<QAction *(QMenu *menu)>;
    static void setMenuAnswerer(MenuAnswerer answerer);

    // The print dialog over the printer; true when the user chose to print. The printer
    // keeps what the user set in it.
    static bool printDialog(QPrinter *printer, QWidget *parent);

    // The answerer replaces exec() until it is cleared with an empty one: a test's
    // answers, or the program's own when it is told to end and nobody is there.
    static void setAnswerer(Answerer answerer);
    static bool hasAnswerer();
};

// Holds a dialog made on the heap for one modal run. While the dialog runs, the window
// that owns it may be closed and deleted, and takes the dialog with it; the holder then
// lets go, where a dialog on the stack would be deleted a second time. WemModal::exec
// counts a dialog deleted under it as rejected, so after an accepted run it still lives.
template <typename D>
class WemModalDialog
{
public:
    explicit WemModalDialog(D *dialog) : m_dialog(dialog) {}
    ~WemModalDialog() { delete m_dialog.data(); }
    WemModalDialog(const WemModalDialog &) = delete;
    WemModalDialog &operator=(const WemModalDialog &) = delete;

    D *get() const { return m_dialog.data(); }
    D *operator->() const { return m_dialog.data(); }

private:
    QPointer<D> m_dialog;
};
