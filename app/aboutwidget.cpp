/*
 * Builds a dialog of two tabs, one with the program's details and one with a history text read
 * from a resource. All of it is put together in the constructor; the static functions work without
 * a dialog.
 */
#include "app/aboutwidget.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextCursor>
#include <QVBoxLayout>

QString AboutWidget::versionText()
{
    return QStringLiteral("1.0.13");
}

QString AboutWidget::readHistory(const QString &resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QByteArray bytes = file.readAll();
    // Text ends at the first zero byte: the bytes of "abc", a zero and "def" give "abc". Without a
    // zero the whole file is kept.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromUtf8(bytes);
}

AboutWidget::AboutWidget(QWidget *parent)
    : QDialog(parent)
    , m_tabs(new QTabWidget(this))
    , m_history(new QTextBrowser)
{
    auto *icon = new QLabel;
    icon->setPixmap(QPixmap(QStringLiteral(":/images/appicon.ico")));
    auto *name = new QLabel(QStringLiteral("WEM"));
    QFont nameFont = name->font();
    nameFont.setPointSize(12);
    nameFont.setWeight(75);
    name->setFont(nameFont);
    auto *description = new QLabel(QStringLiteral("Система визуализации данных\n"));
    // The date and time are those of this file's compilation, so a build that does not recompile
    // it keeps the earlier stamp.
    auto *version = new QLabel(QStringLiteral("Версия: ") + versionText() + QStringLiteral("\nСобрано: ")
                               + QStringLiteral(__DATE__) + QStringLiteral(" в ") + QStringLiteral(__TIME__)
                               + QStringLiteral("\n"));
    auto *maker = new QLabel(QStringLiteral("Разработчики WEM\n"));
    auto *close = new QPushButton(QStringLiteral("Закрыть"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop | Qt::AlignHCenter);
    grid->addWidget(name, 0, 1, Qt::AlignHCenter);
    grid->addWidget(description, 1, 1, Qt::AlignHCenter);
    grid->addWidget(version, 2, 1);
    grid->addWidget(maker, 3, 1);
    grid->addWidget(close, 4, 1, Qt::AlignRight | Qt::AlignBottom);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(4, 1);

    m_history->append(readHistory(QStringLiteral(":/text/changes")));
    // Puts the view at the first line, wherever appending left it.
    m_history->moveCursor(QTextCursor::Start);

    m_tabs->addTab(page, QStringLiteral("О программе..."));
    // The tab widget takes ownership of the page and the browser, which were made without a
    // parent.
    m_tabs->addTab(m_history, QStringLiteral("Изменения"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
    setWindowTitle(QStringLiteral("О программе WEM"));
    // The height comes from the finished layout, so this has to stay after the tabs are added.
    setFixedSize(400, sizeHint().height());
}
