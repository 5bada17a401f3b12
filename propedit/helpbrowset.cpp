/*
 * Shows HTML help in a single window that is created on demand and reused. showPage makes the
 * window if there is none, sets its folder and then loads the page, in that order because loadPage
 * builds the path from m_folder. The window is held in a QPointer, so once it is deleted
 * instance() gives null again and the next showPage makes a new one.
 */
#include "propedit/helpbrowset.h"

#include "app/mainwindow.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebSettings>
#include <QWebView>

namespace {

QPointer<HelpBrowset> &single()
{
    static QPointer<HelpBrowset> window;
    return window;
}

// The window's widgets and its web engine need the application object: the window goes
// before it, when the event loop ends or else when the application is destroyed.
void deleteSingle()
{
    // May run twice, from aboutToQuit and from the post routine; the QPointer is null the second
    // time, and deleting null does nothing.
    delete single().data();
}

const QString builtInPage = QStringLiteral("qrc:/text/help_info.html");

} // namespace

HelpBrowset::HelpBrowset(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Справка"));
    m_view = new QWebView(this);
    // Our help pages are UTF-8, also those that do not say so.
    m_view->settings()->setDefaultTextEncoding(QStringLiteral("UTF-8"));
    m_home = new QPushButton(tr("&Home"), this);
    m_back = new QPushButton(tr("&<<"), this);
    m_forward = new QPushButton(tr("&>>"), this);
    m_close = new QPushButton(QStringLiteral("&Закрыть"), this);
    m_close->setShortcut(QKeySequence(tr("Esc")));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_home);
    buttons->addWidget(m_back);
    buttons->addWidget(m_forward);
    buttons->addStretch();
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_view);

    connect(m_home, &QPushButton::clicked, this, &HelpBrowset::goHome);
    connect(m_back, &QPushButton::clicked, m_view, &QWebView::back);
    connect(m_forward, &QPushButton::clicked, m_view, &QWebView::forward);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_view, &QWebView::urlChanged, this, &HelpBrowset::updateWindowTittle);
}

HelpBrowset *HelpBrowset::instance()
{
    return single();
}

void HelpBrowset::showPage(const QString &page, const QString &fragment, const QString &folder)
{
    if (!single()) {
        single() = new HelpBrowset;
        single()->resize(640, 800);
        static bool cleanupSet = false;
        if (!cleanupSet) {
            // The post routine is global and registered once, whereas the aboutToQuit connection
            // below belongs to one window and is made again for each new one.
            cleanupSet = true;
            qAddPostRoutine(deleteSingle);
        }
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, single(), &deleteSingle);
    }
    HelpBrowset *window = single();
    window->m_folder = folder.isEmpty() ? helpPath : folder;
    window->loadPage(page, fragment);
    window->show();
    window->raise();
    window->activateWindow();
}

void HelpBrowset::loadPage(const QString &page, const QString &fragment)
{
    // Folder and page are joined as they are, so the folder must end with its separator. An empty
    // page names the folder itself, which is no file, and so leads to the index.
    QString path = m_folder + page;
    if (!QFileInfo(path).isFile())
        path = helpPath + QStringLiteral("index.html");
    if (!QFileInfo(path).isFile()) {
        m_view->load(QUrl(builtInPage));
        return;
    }
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    // The fragment is put on the URL, not the path: "#part" in the path would be looked for as
    // part of the file name.
    if (!fragment.isEmpty())
        url.setFragment(fragment);
    m_view->load(url);
}

void HelpBrowset::loadPage(const QString &page)
{
    loadPage(page, QString());
}

void HelpBrowset::goHome()
{
    // Home also leaves the folder given to showPage, so the index comes from the help folder and
    // not from that one.
    m_folder = helpPath;
    loadPage(QStringLiteral("index.html"), QString());
}

void HelpBrowset::updateWindowTittle()
{
    // The window keeps its title whatever page it shows.
}
