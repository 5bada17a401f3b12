/*
 * Edits a list of strings as plain text, one string per line, in a modal dialog. The caller sets
 * the lines, runs the dialog and reads text() if it was accepted; Cancel does not restore the old
 * text. The last window size is shared by all editors of the process.
 */
#include "propedit/texteditor.h"

#include "core/wemfunctions.h"
#include "propedit/editorfonts.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QSize &textEditorLastSize()
{
    static QSize size(800, 600);
    return size;
}

} // namespace

TextEditor::TextEditor(QWidget *parent)
    : QDialog(parent)
    , m_text(new QPlainTextEdit(QStringLiteral("???"), this))
{
    m_text->setFont(textEditorFont());
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto *ok = new QPushButton(QStringLiteral("Ok"), this);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    connect(ok, &QPushButton::clicked, this, &TextEditor::btnOkClicked);
    connect(cancel, &QPushButton::clicked, this, &TextEditor::btnCancelClicked);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    layout->addWidget(m_text);
    layout->addLayout(buttons);

    setWindowTitle(QStringLiteral("Редактор текста"));
}

void TextEditor::setText(const QStringList &lines)
{
    m_text->setPlainText(lines.join(QLatin1Char('\n')));
}

QStringList TextEditor::text() const
{
    const QString text = m_text->toPlainText();
    // Splitting an empty text would give one empty string, so this case is handled apart. A list
    // of one empty line therefore comes back as an empty list, while "a", "b" and a final empty
    // line come back as three.
    if (text.isEmpty())
        return QStringList();
    return text.split(QLatin1Char('\n'));
}

QSize TextEditor::rememberedSize()
{
    return textEditorLastSize();
}

void TextEditor::btnOkClicked()
{
    accept();
}

void TextEditor::btnCancelClicked()
{
    reject();
}

void TextEditor::showEvent(QShowEvent *event)
{
    // Sizing comes before centring, which is meant for the remembered size.
    resize(textEditorLastSize());
    centerWidgetOnDesktop(this, 0);
    QDialog::showEvent(event);
}

void TextEditor::hideEvent(QHideEvent *event)
{
    // Runs for OK and Cancel alike, so the size is kept even when the text is dropped.
    textEditorLastSize() = size();
    QDialog::hideEvent(event);
}
