#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QListWidget;

// A list to choose an entry from, with "+" to type a new one instead.
class VisSelectFromListDialog : public QDialog
{
    Q_OBJECT
public:
    explicit VisSelectFromListDialog(QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }
    QString selectedText() const { return m_selectedText; }
    // The result was typed in as a new entry rather than chosen from the list.
    bool isAdded() const { return m_added; }

    // Offers the entries, the first one equal to current (ignoring case) preselected.
    // Accepted: ok (when given) true, added (when given) whether the text was typed in,
    // and the text; rejected: ok false and an empty text.
    static QString selectFromList(const QStringList &list, const QString &current, const QString &title,
                                  bool *added = nullptr, bool *ok = nullptr);

public slots:
    void clickedAdd();
    void clickedOk();
    void clickedCancel();

private:
    QListWidget *m_list = nullptr;
    QString m_selectedText;
    bool m_added = false;
};
