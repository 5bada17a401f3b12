#pragma once

#include <QWidget>

class QLineEdit;

// Cell editor of a picture name: the name in a line edit and a "..." button that picks a
// file in the images folder and turns it into the name the visual expects. The name is
// committed when the cell's editing ends, as any in-place editor's text is: the focus
// lives in the line edit, so its leaving the editor emits commitData() (the file dialog
// and the line edit's own menu do not count).
class PewImageName : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged USER true)
public:
    explicit PewImageName(int imageKind, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);

    // The name stored for a chosen file under the kind's rule; empty when the file does
    // not fit the rule (a state picture without "_<n>" before its extension) or the
    // name would lead out of the images folder. *reason then says why.
    static QString nameForFile(const QString &path, int imageKind, QString *reason = nullptr);

signals:
    void textChanged(const QString &text);
    void commitData();

public slots:
    void execExtEditor();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_edit;
    int m_imageKind;
    // A file dialog or its warning is open: the focus it takes is not the user leaving.
    bool m_choosing = false;
};
