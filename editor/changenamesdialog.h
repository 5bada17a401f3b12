#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QObject;
class QPushButton;

// Asks for a text to search for in the names of a pasted copy and the text to put in its
// place ("Искать" / "Заменить на"). The fields keep their texts between runs.
class ChangeNamesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ChangeNamesDialog(QWidget *parent = nullptr);

    QString findText() const;
    QString replaceText() const;
    QLineEdit *findEdit() const { return m_find; }
    QLineEdit *replaceEdit() const { return m_replace; }
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QLineEdit *m_find;
    QLineEdit *m_replace;
    QPushButton *m_apply;
    QPushButton *m_cancel;
};

// Replaces findText by replaceText (case-sensitive) in the object's name, or in baseName
// when that is given, and with recursive in every name below it first, each name then made
// unique among its siblings under the rename's rule. An empty findText, or a replaceText
// that no name may hold (a "/", a line break), changes nothing. Only object names change.
void replaceInComponentNames(QObject *object, const QString &baseName, const QString &findText,
                             const QString &replaceText, bool recursive);
