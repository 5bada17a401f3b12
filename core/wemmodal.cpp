/*
 * Runs modal dialogs and menus through one place, where a function set beforehand can answer
 * instead of the user. The helpers for messages, input, files and printing build a dialog, hand it
 * to exec() and read the outcome from it afterwards; execMenu() does the like for menus, with an
 * answerer of its own. Both answerers are shared by the whole program and stay set until replaced;
 * an empty one brings the real windows back.
 */
#include "core/wemmodal.h"

#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

namespace {
// Built on first use, so a call made during static initialisation finds it ready; the reference
// lets setAnswerer() replace the stored function.
WemModal::Answerer &answerer()
{
    static WemModal::Answerer a;
    return a;
}
WemModal::MenuAnswerer &menuAnswerer()
{
    static WemModal::MenuAnswerer a;
    return a;
}
} // namespace

int WemModal::exec(QDialog *dialog)
{
    if (!dialog)
        return QDialog::Rejected;
    if (answerer()) {
        // Copy first: the answerer may replace itself while it runs.
        Answerer a = answerer();
        // The answer may delete the dialog (its parent may go while it is open), as a
        // real window can be destroyed under its own exec(): then it counts as rejected.
        QPointer<QDialog> guard(dialog);
        const int result = a(dialog);
        if (!guard)
            return QDialog::Rejected;
        // This only stores the code: unlike done(), it emits neither accepted() nor finished().
        dialog->setResult(result);
        return result;
    }
    return dialog->exec();
}

QMessageBox::StandardButton WemModal::messageBox(QWidget *parent, QMessageBox::Icon icon,
                                                 const QString &title, const QString &text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton)
{
    WemModalDialog<QMessageBox> box(new QMessageBox(icon, boxTitle(icon, title), text, buttons, parent));
    // The default format would guess, and show a text holding tags such as "<b>" as markup.
    box->setTextFormat(Qt::PlainText);
    if (defaultButton != QMessageBox::NoButton)
        box->setDefaultButton(defaultButton);
    // A box destroyed while its answerer ran gives Rejected, which is 0 and so equals NoButton:
    // callers can get a value outside their own buttons.
    return static_cast<QMessageBox::StandardButton>(exec(box.get()));
}

QString WemModal::boxTitle(QMessageBox::Icon icon, const QString &title)
{
    // A title of blanks only counts as missing; any other is returned untrimmed.
    if (!title.trimmed().isEmpty())
        return title;
    switch (icon) {
    case QMessageBox::Warning:
        return QStringLiteral("Предупреждение");
    case QMessageBox::Critical:
        return QStringLiteral("Внимание");
    case QMessageBox::Question:
        return QStringLiteral("Вопрос");
    default:
        return QStringLiteral("Сообщение");
    }
}

QString WemModal::getText(QWidget *parent, const QString &title, const QString &label,
                          const QString &text, bool *ok)
{
    WemModalDialog<QInputDialog> dialog(new QInputDialog(parent));
    dialog->setWindowTitle(title);
    dialog->setLabelText(label);
    dialog->setInputMode(QInputDialog::TextInput);
    dialog->setTextValue(text);
    const bool accepted = exec(dialog.get()) == QDialog::Accepted;
    if (ok)
        *ok = accepted;
    // The dialog is read only after acceptance, since a rejection may mean that it is gone. An
    // accepted empty text and a cancel look alike here; only ok tells them apart.
    return accepted ? dialog->textValue() : QString();
}

int WemModal::getInt(QWidget *parent, const QString &title, const QString &label, int value,
                     int min, int max, bool *ok)
{
    WemModalDialog<QInputDialog> dialog(new QInputDialog(parent));
    dialog->setWindowTitle(title);
    dialog->setLabelText(label);
    dialog->setInputMode(QInputDialog::IntInput);
    // The range must come before the value: the spin box cuts a value to the range in force, 0 to
    // 99 at first, so 150 set ahead of a range of 0 to 200 would become 99.
    dialog->setIntRange(min, max);
    dialog->setIntValue(value);
    const bool accepted = exec(dialog.get()) == QDialog::Accepted;
    if (ok)
        *ok = accepted;
    // A cancel gives back the value as passed in, even one outside min to max.
    return accepted ? dialog->intValue() : value;
}

QString WemModal::getItem(QWidget *parent, const QString &title, const QString &label,
                          const QStringList &items, int current, bool *ok)
{
    WemModalDialog<QInputDialog> dialog(new QInputDialog(parent));
    dialog->setWindowTitle(title);
    dialog->setLabelText(label);
    dialog->setComboBoxItems(items);
    dialog->setComboBoxEditable(false);
    // An index outside the list, such as -1, preselects nothing of its own, and the combo box
    // stays on its first item.
    if (current >= 0 && current < items.size())
        dialog->setTextValue(items.at(current));
    const bool accepted = exec(dialog.get()) == QDialog::Accepted;
    if (ok)
        *ok = accepted;
    return accepted ? dialog->textValue() : QString();
}

QString WemModal::getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                  const QString &filter)
{
    WemModalDialog<QFileDialog> dialog(new QFileDialog(parent, caption, dir, filter));
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (exec(dialog.get()) != QDialog::Accepted)
        return QString();
    // value(0) gives an empty string for an empty list, so callers have one case to check for "no
    // file".
    return dialog->selectedFiles().value(0);
}

QString WemModal::getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                  const QString &filter)
{
    WemModalDialog<QFileDialog> dialog(new QFileDialog(parent, caption, dir, filter));
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    if (exec(dialog.get()) != QDialog::Accepted)
        return QString();
    return dialog->selectedFiles().value(0);
}

QAction *WemModal::execMenu(QMenu *menu, const QPoint &pos)
{
    if (!menu)
        return nullptr;
    if (menuAnswerer()) {
        // As QMenu::exec does, the chosen action is triggered.
        MenuAnswerer a = menuAnswerer();
        // The answerer gets the menu but not the position; a null answer means that nothing was
        // chosen.
        QAction *chosen = a(menu);
        if (chosen)
            chosen->trigger();
        return chosen;
    }
    return menu->exec(pos);
}

void WemModal::setMenuAnswerer(MenuAnswerer a)
{
    menuAnswerer() = std::move(a);
}

bool WemModal::printDialog(QPrinter *printer, QWidget *parent)
{
    if (!printer)
        return false;
    WemModalDialog<QPrintDialog> dialog(new QPrintDialog(printer, parent));
    // Accepting only puts the user's choices into the printer; the printing itself is left to the
    // caller.
    return exec(dialog.get()) == QDialog::Accepted;
}

void WemModal::setAnswerer(Answerer a)
{
    answerer() = std::move(a);
}

bool WemModal::hasAnswerer()
{
    return static_cast<bool>(answerer());
}
