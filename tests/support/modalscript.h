#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QDialog;
class QMenu;

// Answers the modal windows a test expects, in order, and records every one it saw.
// While a ModalScript lives it is the answerer of WemModal; when it goes, the default
// answerer (which fails the test) comes back.
//
//   ModalScript modals;
//   modals.answer(2);                                  // "Да" of a query
//   modals.answer([](QDialog *d) { ...; return 1; });  // inspect or fill, then answer
//   ...code under test...
//   QCOMPARE(modals.seen().size(), 1);
class ModalScript
{
public:
    struct Seen
    {
        QString className;  // class of the dialog
        QString title;      // window title
        QString text;       // the texts of its labels, joined with "\n"
    };

    ModalScript();
    ~ModalScript();
    ModalScript(const ModalScript &) = delete;
    ModalScript &operator=(const ModalScript &) = delete;

    ModalScript &answer(int result);
    ModalScript &answer(std::function<int(QDialog *)> handler);
    // Answers a file dialog with this file chosen (accepted); any other window fails.
    ModalScript &answerFile(const QString &path);
    // Answers the next popup menu by choosing the action of that text ("" closes it
    // choosing nothing); the menu's entries are recorded in seenMenus().
    ModalScript &answerMenu(const QString &actionText);

    // The entries of every popup menu seen, separators as "-", submenus by their title.
    const QList<QStringList> &seenMenus() const { return m_menus; }

    const QList<Seen> &seen() const { return m_seen; }
    // Answers queued but not used yet.
    int pending() const { return m_answers.size(); }

    // The texts a user would read in a dialog: window title aside, every label's text.
    static QString dialogText(QDialog *dialog);

private:
    int handle(QDialog *dialog);
    QAction *handleMenu(QMenu *menu);
    QList<std::function<int(QDialog *)>> m_answers;
    QList<Seen> m_seen;
    QStringList m_menuAnswers;
    QList<QStringList> m_menus;
};
