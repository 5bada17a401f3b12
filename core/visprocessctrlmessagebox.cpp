#include "core/visprocessctrlmessagebox.h"

#include "core/filetext.h"

#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

VisProcessCtrlMessageBox::VisProcessCtrlMessageBox(QWidget *parent)
    : QFrame(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(3);
    QPalette boxPalette = palette();
    boxPalette.setColor(QPalette::Window, Qt::red);
    setPalette(boxPalette);
    setAutoFillBackground(true);
    resize(500, 100);

    // The texts come from the providers (fault texts of the plant's peers): plain text.
    m_titleLabel = new QLabel(this);
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setFont(QFont(QStringLiteral("Courier"), 16, 75));
    QPalette titlePalette = m_titleLabel->palette();
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    m_titleLabel->setPalette(titlePalette);

    m_textLabel = new QLabel(this);
    m_textLabel->setTextFormat(Qt::PlainText);
    m_textLabel->setAlignment(Qt::AlignCenter);
    m_textLabel->setFont(QFont(QStringLiteral("Courier"), 12, 75));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(20);
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_textLabel);
}

QString VisProcessCtrlMessageBox::title() const
{
    return m_titleLabel->text();
}

QString VisProcessCtrlMessageBox::text() const
{
    return m_textLabel->text();
}

void VisProcessCtrlMessageBox::setTitle(QString text)
{
    m_titleLabel->setText(filetext::caption(text));
    // A window of its own (a tool window over the screens): without a title the desktop
    // names it after the program. It is named as it reads, on one line.
    const QString line = text.simplified();
    setWindowTitle(line.isEmpty() ? QStringLiteral("Сообщение") : filetext::cut(line));
    resize(sizeHint());
}

void VisProcessCtrlMessageBox::setText(QString text)
{
    m_textLabel->setText(filetext::caption(text));
    resize(sizeHint());
}
