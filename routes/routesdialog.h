#pragma once

#include <QDialog>

class QPushButton;
class QVBoxLayout;

// The modal dialog in which the operator picks the route to load into a slot: "OK" and
// "CANCEL" above the routes table that the caller adds below them.
class RoutesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit RoutesDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~RoutesDialog() override;

    QVBoxLayout *verticalLayout() const { return m_layout; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

public slots:
    void sl_accept();
    void sl_cancel();

private:
    QVBoxLayout *m_layout = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
