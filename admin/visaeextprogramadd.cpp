#include "admin/visaeextprogramadd.h"

#include "core/wemmodal.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

VisAEExtProgramAdd::VisAEExtProgramAdd(QWidget *parent)
    : QDialog(parent)
    , m_fileEdit(new QLineEdit(this))
    , m_captionEdit(new QLineEdit(this))
    // "ОK": a Cyrillic О and a Latin K, as the station has always shown it.
    , m_ok(new QPushButton(QStringLiteral("ОK"), this))
    , m_cancel(new QPushButton(QStringLiteral("Отмена"), this))
    , m_choose(new QPushButton(QStringLiteral("..."), this))
{
    setModal(true);
    setWindowTitle(QStringLiteral("Редактор внешних приложений"));
    auto *grid = new QGridLayout;
    grid->setSpacing(3);
    grid->addWidget(new QLabel(QStringLiteral("Укажите файл"), this), 0, 0, 1, 3);
    grid->addWidget(m_fileEdit, 1, 0, 1, 3);
    grid->addWidget(m_choose, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Укажите заголовк окна"), this), 2, 0, 1, 3);
    grid->addWidget(m_captionEdit, 3, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(5, 5, 5, 5);
    buttons->setSpacing(5);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // 300 x 140 as it has always been, grown where the station's font needs more for the
    // captions to show whole.
    setFixedSize(QSize(300, 140).expandedTo(sizeHint()));
    // The file is chosen, not typed: the edit shows the choice.
    m_fileEdit->setReadOnly(true);
    m_ok->setEnabled(false);
    connect(m_fileEdit, &QLineEdit::textChanged, this, [this](const QString &text) { m_ok->setEnabled(!text.isEmpty()); });
    connect(m_ok, &QPushButton::clicked, this, &VisAEExtProgramAdd::accptPressed);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_choose, &QPushButton::clicked, this, &VisAEExtProgramAdd::selectApp);
}

void VisAEExtProgramAdd::splitPath(const QString &path, QString &directory, QString &name, QString &extension)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    directory = path.left(slash + 1);
    const QString file = path.mid(slash + 1);
    // Only a dot of the file name starts an extension: a program without one (the rule
    // here) keeps its whole name, and a dot in a folder name is no extension.
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    name = dot < 0 ? file : file.left(dot);
    extension = dot < 0 ? QString() : file.mid(dot);
}

void VisAEExtProgramAdd::selectApp()
{
    QPointer<VisAEExtProgramAdd> self(this);
    const QString path = WemModal::getOpenFileName(this, tr("Open Exe"), m_directory, tr(" (*)"));
    if (!self)
        return;
    takeFile(path);
}

void VisAEExtProgramAdd::takeFile(const QString &path)
{
    m_fileEdit->setText(path);
    m_caption = m_captionEdit->text();
    splitPath(path, m_directory, m_name, m_extension);
    if (m_captionEdit->text().isEmpty())
        m_captionEdit->setText(m_name);
}

void VisAEExtProgramAdd::accptPressed()
{
    if (m_fileEdit->text().isEmpty())
        return;
    m_caption = m_captionEdit->text().isEmpty() ? m_name : m_captionEdit->text();
    accept();
}
