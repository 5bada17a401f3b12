#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;

// Modal editor of a list of lines: a plain text box, "Ok" and "Отмена". Every text
// editor of the process opens at the size the last one had (800 x 600 at first; not
// kept across runs), centred on the desktop.
class TextEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TextEditor(QWidget *parent = nullptr);

    void setText(const QStringList &lines);
    // The box's text split at line breaks, empty lines kept; an empty box is an empty
    // list, so an untouched empty list comes back as it went in.
    QStringList text() const;

    // The size the next text editor opens with.
    static QSize rememberedSize();

public slots:
    void btnOkClicked();
    void btnCancelClicked();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QPlainTextEdit *m_text;
};
