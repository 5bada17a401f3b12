#pragma once

#include "propedit/pewbuttoneditor.h"

#include <QStringList>

// Cell editor of a string-list row: its button opens the text editor on a working copy
// of the lines.
class PewStringList : public PewButtonEditor
{
    Q_OBJECT
public:
    explicit PewStringList(QWidget *parent = nullptr);

    void setList(const QStringList &lines);
    QStringList list() const { return m_lines; }

public slots:
    void execExtEditor() override;

private:
    QStringList m_lines;
};
