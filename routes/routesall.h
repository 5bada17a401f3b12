#pragma once

#include "routes/devaddui.h"
#include "routes/uitodbtable.h"

#include <QHash>
#include <QLabel>
#include <QPointer>

#include <functional>

class ButtonPanel;
class QCompleter;
class QGridLayout;
class QTableWidget;

// The main route table: the routes, the groups included in the chosen route and its own
// chain of devices with their flags and delays. It creates, renames and deletes routes
// and adds, changes, removes and writes back the devices of a route, one device at a
// time through the device editor. The route set uses it as its route chooser; there a
// user without the right to edit chains only chooses (setEditable(false)).
class RoutesAll : public UIToDBTable
{
    Q_OBJECT
public:
    explicit RoutesAll(std::shared_ptr<IDataProvider> provider);
    ~RoutesAll() override;

    void initUI() override;
    void initConnections() override;
    bool loadData() override;
    QWidget *widget() override;

    // Off: every editing button, widget and the device editor are out of reach; the table
    // only chooses a route.
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }

    // The chosen route's name and its devices in their order; an empty list when no
    // route was chosen or its devices could not be read.
    RouteRecords currentRoute(QString &routeName) const;
    // The id of the chosen route; 0 without one.
    int currentRouteId() const { return m_currentRouteId; }
    int currentDeviceRow() const { return m_curDevRow; }

    QTableWidget *routesTable() const { return m_routesTable; }
    QTableWidget *groupsTable() const { return m_groupsTable; }
    QTableWidget *devicesTable() const { return m_devicesTable; }
    ButtonPanel *routeButtons() const { return m_routeButtons; }
    ButtonPanel *deviceButtons() const { return m_deviceButtons; }
    // The device editor while it is open.
    DevAddUI *deviceEditor() const { return m_editor; }
    const RouteRecordList &routes() const { return *m_routes; }
    const RouteRecordList &devices() const { return *m_devices; }

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void all_devs_cur_cell(int irow = 0, int icol = 0, int iprevrow = 0, int iprevcol = 0);
    void cursorPos_at_LineEdit(int oldPos, int newPos);
    void event_at_LineEdit(QEvent *evnt);
    void routes_cellClicked(int irow, int icol);
    void avl_routes_cellChanged(int irow, int icol, int iprevRow, int iprevCol);
    void avl_routes_cellDblClicked(int irow, int icol);
    void add_devs_init();
    void dev_visual_add(int iOrderNum);
    void dev_visual_rem(int iOrderNum);
    void dev_cellChanged(QString strNew);
    void dev_props_update(int irow, StructRoots *strRoot);
    void devs_fromUI_update();
    void dev_add();
    void dev_del();
    void route_add();
    void route_del();
    void route_update();
    void tab_idx_changed(int idx);
    void call_select();

private:
    // The row whose name editor is the object; -1.
    int rowOfNameEditor(const QObject *editor) const;
    void fillRoutes();
    void fillDevices();
    void makeDeviceCurrent(int row);
    // Reads the routes again; then follows with whether they were read.
    void loadRoutes(std::function<void(bool loaded)> then);
    // Chooses the route of the row; its groups and devices show when they come, then
    // follows.
    void chooseRoute(int irow, int icol, std::function<void()> then);
    void reloadCurrentRoute(std::function<void()> then);
    // After the route of the row went: the route now in its place, or the one before.
    void chooseAfterDelete(int row);
    // The mechanism list and its completer, read at the first need.
    void ensureMechanisms();
    int mechanismIndex(const QString &name) const;
    int selectedRouteRow() const;

    // Belongs to the dialog or tab it is placed in, which may delete it first.
    QPointer<QLabel> m_host;
    QGridLayout *m_grid = nullptr;
    QWidget *m_routeButtonsHost = nullptr;
    QWidget *m_deviceButtonsHost = nullptr;
    ButtonPanel *m_routeButtons = nullptr;
    ButtonPanel *m_deviceButtons = nullptr;
    QTableWidget *m_routesTable = nullptr;
    QTableWidget *m_groupsTable = nullptr;
    QTableWidget *m_devicesTable = nullptr;

    RouteRecords m_routes;
    RouteRecords m_groups;
    RouteRecords m_devices;
    RouteRecords m_mechanisms;
    // The devices as stored, by id: what Apply compares the widgets with.
    QHash<int, StructRoots> m_storedDevices;

    int m_curRouteRow = -1;
    int m_curRouteCol = 0;
    int m_curDevRow = -1;
    int m_curDevCol = 0;
    int m_currentRouteId = 0;
    // Counts the choices of a route: only the latest one's answer shows.
    quint64 m_chooseSerial = 0;
    QString m_currentRouteName;
    // The name the device editor reported last, and the row it belongs to: the first
    // device update after the report (-2 until then). It also names a device being added.
    QString m_pendingName;
    int m_pendingRow = -1;
    QPointer<DevAddUI> m_editor;
    QCompleter *m_completer = nullptr;
    bool m_mechanismsTried = false;
    bool m_editable = true;
};
