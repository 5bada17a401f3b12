#pragma once

#include <QFrame>

#include <memory>

class FbAttacher;
class IBPPDataProvider;
class RouteConf;
class RoutesAll;
class RoutesUI;
class SubRouteConf;
class UIToDBTable;

// The route editor inside the administration dialog: the editor's shell with the routes,
// the route composition and the groups on three tabs, all on one connection to the routes
// database. The database is attached off the GUI thread with a timeout, so a server that
// does not answer leaves the tabs empty and says so in the status line; while it is not
// attached, it is tried again now and then. A tab reloads its table each time it is
// shown, the routes also each time the page is shown; the tables' statements run off the
// GUI thread too, and a server that falls silent later is said in the status line.
class VisAESEQCEdtWdg : public QFrame
{
    Q_OBJECT
public:
    VisAESEQCEdtWdg(QWidget *parent, const QString &host, const QString &path, const QString &user,
                    const QString &password);
    ~VisAESEQCEdtWdg() override;

    RoutesUI *shell() const { return m_shell.get(); }
    RoutesAll *routesTable() const { return m_routes.get(); }
    RouteConf *compositionTable() const { return m_composition.get(); }
    SubRouteConf *groupTable() const { return m_groups.get(); }
    bool isAttached() const;
    // The text of the status line.
    QString statusText() const;

public slots:
    void tab_changed(int index);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void attach();
    void attached(bool connected, const QString &error);
    // Reloads the table of the tab while the database is attached.
    void reload(int index);
    void showStatus(const QString &text);

    std::unique_ptr<RoutesUI> m_shell;
    std::shared_ptr<IBPPDataProvider> m_provider;
    std::shared_ptr<RoutesAll> m_routes;
    std::shared_ptr<RouteConf> m_composition;
    std::shared_ptr<SubRouteConf> m_groups;
    FbAttacher *m_attacher;
};
