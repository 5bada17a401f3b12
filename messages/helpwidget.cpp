/*
 * Shows one help page in a small window that stays on top, with a close button below the text. The
 * constructor loads the page, puts an error text in its place when the file is missing, and then
 * names the window after what was loaded. showHelpPage wraps this for callers: it builds the path,
 * settles who frees the window, places it and returns without waiting for it to close.
 */
#include "messages/helpwidget.h"

#include "core/filetext.h"
#include "core/wemfunctions.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

HelpWidget::HelpWidget(const QString &path, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
    , m_browser(new QTextBrowser(this))
    , m_closeButton(new QPushButton(QStringLiteral("Закрыть"), this))
{
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(5, 5, 5, 5);
    buttons->setSpacing(5);
    buttons->addStretch();
    buttons->addWidget(m_closeButton);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(m_browser);
    box->addLayout(buttons);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpWidget::updateTitle);

    const QUrl url(path, QUrl::TolerantMode);
    m_browser->setSource(url);
    // A page that is not there would leave the window empty: it says what it looked for.
    const QString missing = missingPage(url);
    if (!missing.isEmpty())
        m_browser->setPlainText(QStringLiteral("Ошибка! Сраница помощи не найдена.\n%1").arg(missing));
    m_browser->zoomIn(4);
    // Needed besides the sourceChanged connection: setPlainText changes the document without
    // emitting that signal.
    updateTitle();
}

QString HelpWidget::missingPage(const QUrl &url)
{
    // QFileInfo reads resources under a ":" prefix, so qrc:/help/a.htm is looked up as
    // :/help/a.htm. A page with another scheme is not checked at all.
    QString file;
    if (url.isLocalFile())
        file = url.toLocalFile();
    else if (url.scheme() == QLatin1String("qrc"))
        file = QLatin1Char(':') + url.path();
    else if (url.scheme().isEmpty())
        file = url.path();
    else
        return QString();
    // A relative path, such as the one showHelpPage builds, is resolved against the working
    // directory of the process.
    const QFileInfo page(file);
    return page.isFile() ? QString() : QDir::cleanPath(page.absoluteFilePath());
}

void HelpWidget::updateTitle()
{
    // A page without a title of its own, or one not found, is named by its file.
    const QString title = m_browser->documentTitle();
    setWindowTitle(
        QStringLiteral("Справка: %1").arg(filetext::cut(title.isEmpty() ? m_browser->source().fileName() : title)));
}

HelpWidget *HelpWidget::showHelpPage(const QString &page, QWidget *parent, int width, int height)
{
    auto *help = new HelpWidget(QStringLiteral("../Help_WEM/") + page, parent);
    // Nothing else would ever free a window without a parent.
    if (!parent)
        help->setAttribute(Qt::WA_DeleteOnClose);
    help->resize(width, height);
    if (parent)
        placeWidgetOver(help, parent, 0);
    else
        centerWidgetOnDesktop(help, 0);
    help->show();
    return help;
}
