#pragma once

#include "routes/uitodbtable.h"

#include <QLabel>
#include <QPointer>

#include <functional>

class QCompleter;
class QGridLayout;
class QLineEdit;
class QTableWidget;

// The route composition table: the operator names a route in the line edit and sees the
// groups included in it and its chain of devices beside all the route groups with their
// devices. A double click on a group includes it (its devices are copied behind the
// route's own, order number + 1000); a double click on an included group excludes it
// again with the copied devices. Each inclusion or exclusion is stored whole or not at
// all.
class RouteConf : public UIToDBTable
{
    Q_OBJECT
public:
    explicit RouteConf(std::shared_ptr<IDataProvider> provider);
    ~RouteConf() override;

    void initUI() override;
    void initConnections() override;
    bool loadData() override;
    QWidget *widget() override;

    // Shows the route that the line edit names (the first of that name, ignoring case);
    // nothing changes when none has it.
    void showRoute();
    // The id of the route shown; 0 before one was shown.
    int shownRouteId() const { return m_shownRouteId; }

    // "|" followed by the letters of a device's flags.
    static QString flagsText(const StructRoots &device);

    QLineEdit *routeEdit() const { return m_routeEdit; }
    QTableWidget *availableGroupsTable() const { return m_availableTable; }
    QTableWidget *groupDevicesTable() const { return m_groupDevicesTable; }
    QTableWidget *routeGroupsTable() const { return m_routeGroupsTable; }
    QTableWidget *routeDevicesTable() const { return m_routeDevicesTable; }
    const RouteRecordList &routeDevices() const { return *m_routeDevices; }
    const RouteRecordList &routeGroups() const { return *m_routeGroups; }

public slots:
    void subs_cellClicked(int irow, int icol);
    void subs_cellDblClicked();
    void route_subs_cellDblClicked();
    // Includes the group with that id in the shown route.
    void add_subroute(int &idx);
    // Excludes the inclusion idx (a SUBROOTS id) of the group subroot_id from the route
    // root_id, with the devices the inclusion copied.
    void del_subroute(uint &idx, uint &root_id, uint &subroot_id);

private:
    // Reads again the groups and devices of the route shown.
    void refreshShownRoute();
    // Shows the group's devices when they come, then follows.
    void loadGroupDevices(int groupId, std::function<void()> then);
    void fillNames(QTableWidget *table, const RouteRecordList &records);
    void fillRouteDevices();
    static int selectedRow(const QTableWidget *table);

    // Belongs to the dialog or tab it is placed in, which may delete it first.
    QPointer<QLabel> m_host;
    QGridLayout *m_grid = nullptr;
    QLineEdit *m_routeEdit = nullptr;
    QCompleter *m_completer = nullptr;
    QTableWidget *m_availableTable = nullptr;
    QTableWidget *m_groupDevicesTable = nullptr;
    QTableWidget *m_routeGroupsTable = nullptr;
    QTableWidget *m_routeDevicesTable = nullptr;

    RouteRecords m_routes;
    RouteRecords m_availableGroups;
    RouteRecords m_routeGroups;
    RouteRecords m_routeDevices;
    RouteRecords m_groupDevices;
    int m_shownRouteId = 0;
    // Counts the reads of a group's devices: only the latest one's answer shows.
    quint64 m_groupSerial = 0;
};
