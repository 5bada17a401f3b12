/*
 * Shows three route tables as tabs over one shared database provider. attach() asks the FbAttacher
 * for a connection, whose outcome arrives in a callback: the provider adopts the database, and
 * attached() loads the current tab. After that, changing tabs or showing the page loads a table
 * through reload(), which does nothing while there is no connection. The tables report back by
 * signals, which end in the status line.
 */
#include "admin/visaeseqcedtwdg.h"

#include "core/classlogger.h"
#include "core/filetext.h"
#include "providers/db/fbattacher.h"
#include "routes/ibppdataprovider.h"
#include "routes/routeconf.h"
#include "routes/routesall.h"
#include "routes/routesui.h"
#include "routes/subrouteconf.h"

#include <QStatusBar>
#include <QTabWidget>

#include <initializer_list>

VisAESEQCEdtWdg::VisAESEQCEdtWdg(QWidget *parent, const QString &host, const QString &path, const QString &user,
                                 const QString &password)
    : QFrame(parent)
{
    m_shell = std::make_unique<RoutesUI>(this);
    // The three tables share this one provider, so a single adopted connection serves them all.
    m_provider = std::make_shared<IBPPDataProvider>(host, path, user, password);
    m_routes = std::make_shared<RoutesAll>(m_provider);
    m_composition = std::make_shared<RouteConf>(m_provider);
    m_groups = std::make_shared<SubRouteConf>(m_provider);
    // The order of the tabs must match the case numbers in reload(): 0 routes, 1 route
    // composition, 2 groups.
    m_shell->tabWidget->addTab(m_routes->widget(), QStringLiteral("Маршруты"));
    m_shell->tabWidget->addTab(m_composition->widget(), QStringLiteral("Редактор Маршрутов"));
    m_shell->tabWidget->addTab(m_groups->widget(), QStringLiteral("Редактор групп"));
    // Connected after the tabs are added, so the change of current tab caused by adding the first
    // one does not call the slot.
    connect(m_shell->tabWidget, &QTabWidget::currentChanged, this, &VisAESEQCEdtWdg::tab_changed);
    const std::initializer_list<UIToDBTable *> tables{m_routes.get(), m_composition.get(), m_groups.get()};
    for (UIToDBTable *table : tables) {
        connect(table, &UIToDBTable::notAnswered, this, &VisAESEQCEdtWdg::showStatus);
        connect(table, &UIToDBTable::loaded, this, [this](bool ok) {
            showStatus(ok ? QStringLiteral("База маршрутов подключена")
                          : QStringLiteral("Таблица не прочитана из базы маршрутов"));
        });
    }

    m_attacher = new FbAttacher(
        this, [this] { attach(); },
        [this](FbAttacher::Outcome &outcome) {
            // The database must be adopted before attached() runs, because the reload there first
            // checks isAttached().
            if (outcome.connected)
                m_provider->adopt(outcome.database);
            attached(outcome.connected, outcome.error);
        });
    m_attacher->switchOn();
    // The first attempt is made directly, without waiting for the attacher to call back.
    attach();
}

VisAESEQCEdtWdg::~VisAESEQCEdtWdg()
{
    // Comes first because the attacher's callbacks use the provider and the tables, which are
    // released below.
    m_attacher->switchOff();
    // The tables hold the provider too: they go first, the connection with the last.
    m_groups.reset();
    m_composition.reset();
    m_routes.reset();
    m_provider.reset();
}

bool VisAESEQCEdtWdg::isAttached() const
{
    // Also false once the provider itself has been released.
    return m_provider && m_provider->isConnected();
}

QString VisAESEQCEdtWdg::statusText() const
{
    return m_shell->statusbar->currentMessage();
}

void VisAESEQCEdtWdg::attach()
{
    // Repeated calls do nothing while the database is connected or the attacher is not idle.
    if (isAttached() || !m_attacher->isIdle())
        return;
    // The progress text appears only when the attacher accepted the attempt.
    if (m_attacher->start(0, m_provider->unattached()))
        showStatus(QStringLiteral("Подключение к базе маршрутов %1...").arg(filetext::cut(m_provider->databasePath())));
}

void VisAESEQCEdtWdg::attached(bool connected, const QString &error)
{
    if (!connected) {
        logWarning(QStringLiteral("База маршрутов %1 не подключена: %2")
                       .arg(filetext::cut(m_provider->databasePath()), error),
                   WEM_SENDER);
        showStatus(QStringLiteral("База маршрутов не подключена: %1").arg(error));
        return;
    }
    showStatus(QStringLiteral("База маршрутов подключена"));
    // Only the current tab is loaded; the others load when they are selected. With index 1, for
    // example, just the route composition is read.
    reload(m_shell->tabWidget->currentIndex());
}

void VisAESEQCEdtWdg::reload(int index)
{
    if (!isAttached())
        return;
    UIToDBTable *table = nullptr;
    switch (index) {
    case 0:
        table = m_routes.get();
        break;
    case 1:
        table = m_composition.get();
        break;
    case 2:
        table = m_groups.get();
        break;
    // An index of -1, which a tab widget gives when it has no current tab, also ends here.
    default:
        return;
    }
    // The table fills itself when the database answers, and says so when it does not.
    table->loadData();
}

void VisAESEQCEdtWdg::tab_changed(int index)
{
    reload(index);
}

void VisAESEQCEdtWdg::showStatus(const QString &text)
{
    // The database's answer may quote what the project names.
    m_shell->statusbar->showMessage(filetext::caption(text));
}

void VisAESEQCEdtWdg::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // Each showing of the page reads the routes table afresh, provided the database is connected.
    reload(0);
}

void VisAESEQCEdtWdg::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The shell has no layout of its own: the tabs fill the page above the status line.
    const QRect area = rect();
    // The status line gets its preferred height and the tabs the rest: on a page 600 high with a
    // status line of 20, the tabs take 580 and the line starts at 580.
    const int status = m_shell->statusbar->sizeHint().height();
    m_shell->centralwidget->setGeometry(area);
    // The bound keeps the height from going negative on a very low page: 10 minus 20 gives 0, not
    // -10.
    m_shell->tabWidget->setGeometry(0, 0, area.width(), qMax(0, area.height() - status));
    m_shell->statusbar->setGeometry(0, qMax(0, area.height() - status), area.width(), status);
}
