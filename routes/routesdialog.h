#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QVBoxLayout;

// The modal dialog in which the operator picks the route to load into a slot: "OK" and
// "CANCEL" above the routes table that the caller adds below them, and between them a
// line that says what is wrong with the routes database.
class RoutesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit RoutesDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~RoutesDialog() override;

    QVBoxLayout *verticalLayout() const { return m_layout; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    QString statusText() const;

public slots:
    // Plain text: it may carry a server's or a database's words.
    void showStatus(const QString &text);

    void sl_accept();
    void sl_cancel();

private:
    QVBoxLayout *m_layout = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QLabel *m_status = nullptr;
};
