#pragma once

#include <QStringList>
#include <QWidget>

// Cell editor of a string-list row: one button "Редактировать" that opens the text
// editor on a working copy of the lines. "Ok" takes the dialog's lines and emits
// commitData(); anything else emits cancel() and keeps the lines.
class PewStringList : public QWidget
{
    Q_OBJECT
public:
    explicit PewStringList(QWidget *parent = nullptr);

    void setList(const QStringList &lines);
    QStringList list() const { return m_lines; }

signals:
    void commitData();
    void cancel();

public slots:
    void execExtEditor();

private:
    QStringList m_lines;
};
