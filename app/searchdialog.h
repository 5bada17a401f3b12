#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// The one-line find dialog of the editor's tools: Enter hands the text back, Escape
// leaves the text of an earlier run as it was. There are no buttons.
class SearchDialog : public QDialog
{
    Q_OBJECT
public:
    // The title is "Поиск " followed by the subject ("Устройств" in the editor).
    SearchDialog(QWidget *parent, const QString &subject);

    // Filled when the dialog is accepted; read by the caller afterwards.
    QString acceptedText() const { return m_acceptedText; }
    QLineEdit *textLine() const { return m_line; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLineEdit *m_line;
    QString m_acceptedText;
};
