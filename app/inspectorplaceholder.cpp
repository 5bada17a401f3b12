/*
 * Shows a small window with the project's path and two buttons. The run button merely relays its
 * click as the runProject signal; whoever listens does the running and can take the path from
 * projectFile().
 */
#include "app/inspectorplaceholder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

InspectorPlaceholder::InspectorPlaceholder(QWidget *parent)
    : QWidget(parent)
    , m_text(new QLabel(this))
    , m_run(new QPushButton(QStringLiteral("Запустить проект"), this))
    , m_close(new QPushButton(QStringLiteral("Закрыть"), this))
{
    setWindowTitle(QStringLiteral("Инспектор проекта"));
    // The path comes from the command line or "wem.ini".
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_run);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addLayout(buttons);
    connect(m_run, &QPushButton::clicked, this, &InspectorPlaceholder::runProject);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    // Goes through the setter with no path, so that the text and the disabled run button agree
    // from the start.
    setProjectFile(QString());
    resize(480, 160);
}

void InspectorPlaceholder::setProjectFile(const QString &path)
{
    m_projectFile = path;
    m_text->setText(QStringLiteral("Инспектор проекта ещё не построен.\nПроект: %1")
                        .arg(path.isEmpty() ? QStringLiteral("не задан") : path));
    // Without a path there is nothing to run, so the signal cannot be raised by a click.
    m_run->setEnabled(!path.isEmpty());
}
