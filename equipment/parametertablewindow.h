#pragma once

#include <QDialog>
#include <QStringList>

class EqParameters;
class QTableWidget;
class QTextEdit;

// The window of a parameter set's table: a row per parameter (headings grey and bold
// across both columns, values indented with their live text in the second column) and,
// when asked for, the texts of the active messages above it; "Закрыть" below. The
// parameter table panel shows it by itself, the indicators' pop-up with the messages.
// 600 x 400, modal.
class ParameterTableWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ParameterTableWindow(QWidget *parent = nullptr);

    QTableWidget *table() const { return m_table; }
    QTextEdit *messagesView() const { return m_messages; }

    // The rows of the set's parameters; without a set the table is emptied and hidden.
    void fill(EqParameters *parameters);
    // The value texts of the parameter rows; a row is shown while its parameter is
    // online. Headings and empty rows stay as they are.
    void refreshValues(EqParameters *parameters);
    void setMessagesShown(bool shown);
    // The texts one per line; none gives "Активных сообщений нет!".
    void setMessages(const QStringList &texts);
    static QString noMessagesText() { return QStringLiteral("Активных сообщений нет!"); }

    // How many characters of a name, a value or a message the window shows; a longer one
    // is shown to there and "…". The project's texts run to a line or two, and one of a
    // megabyte without blanks held the GUI thread for a minute as the window opened.
    static constexpr int maxShownText = 4000;
    // The text as the window shows it.
    static QString shownText(const QString &text);

signals:
    // A double click on a row.
    void rowActivated(int row);
    // The "Закрыть" button.
    void closeRequested();

private:
    QTableWidget *m_table;
    QTextEdit *m_messages;
};
