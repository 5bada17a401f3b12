#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// A one-line text entry with "OK" and "Отмена".
class VisInputDialog : public QDialog
{
    Q_OBJECT
public:
    explicit VisInputDialog(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;

    // Runs the entry modally as a child of parent. ok (when given) tells whether it was
    // accepted; a rejected entry gives an empty text.
    static QString inputText(QWidget *parent, const QString &title, const QString &text,
                             bool *ok = nullptr);

public slots:
    void clickedOk();
    void clickedCancel();

private:
    QLineEdit *m_line = nullptr;
};
