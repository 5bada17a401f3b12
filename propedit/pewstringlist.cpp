#include "propedit/pewstringlist.h"

#include "core/wemmodal.h"
#include "propedit/texteditor.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

PewStringList::PewStringList(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    auto *button = new QPushButton(QStringLiteral("Редактировать"), this);
    connect(button, &QPushButton::clicked, this, &PewStringList::execExtEditor);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(button);
}

void PewStringList::setList(const QStringList &lines)
{
    m_lines = lines;
}

void PewStringList::execExtEditor()
{
    TextEditor editor;
    editor.setText(m_lines);
    // The view may close this cell editor while the dialog runs.
    QPointer<PewStringList> self(this);
    const int result = WemModal::exec(&editor);
    if (!self)
        return;
    if (result == QDialog::Accepted) {
        m_lines = editor.text();
        emit commitData();
    } else {
        emit cancel();
    }
}
