#pragma once

#include "routes/devaddui.h"
#include "routes/uitodbtable.h"

#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QStringList>

#include <functional>

class ButtonPanel;
class QCompleter;
class QGridLayout;
class QTableWidget;

// The route groups table: the groups (reusable chains that the composition table puts
// into routes) and the devices of the chosen group with their flags and delays. It adds
// and deletes groups, adds devices through the device editor, deletes them, and writes
// the edited flags, delays and order back.
class SubRouteConf : public UIToDBTable
{
    Q_OBJECT
public:
    explicit SubRouteConf(std::shared_ptr<IDataProvider> provider);
    ~SubRouteConf() override;

    void initUI() override;
    void initConnections() override;
    bool loadData() override;
    QWidget *widget() override;

    // The DEVICES id of the mechanism the pending name names (ignoring case), its position
    // in the catalogue in index; -1 without one. A found name is used up.
    int validate_curDevName(int &index);

    int currentGroupRow() const { return m_curGroupRow; }
    int currentDeviceRow() const { return m_curDevRow; }
    QTableWidget *groupsTable() const { return m_groupsTable; }
    QTableWidget *devicesTable() const { return m_devicesTable; }
    ButtonPanel *groupButtons() const { return m_groupButtons; }
    ButtonPanel *deviceButtons() const { return m_deviceButtons; }
    DevAddUI *deviceEditor() const { return m_editor; }
    const RouteRecordList &groups() const { return *m_groups; }
    const RouteRecordList &devices() const { return *m_devices; }
    QStringList catalogueNames() const { return m_catalogueNames; }

public slots:
    void all_devs_cur_cell(int irow = 0, int icol = 0, int iprevrow = 0, int iprevcol = 0);
    void subs_cellClicked(int irow, int icol);
    void dev_cellClicked(int irow, int icol);
    void dev_cellChanged(QString name);
    void add_devs_init();
    void dev_visual_add(int position);
    void dev_visual_rem(int position);
    void devs_props_update(int row, const StructRoots *device);
    void devs_fromUI_update();
    void dev_add();
    void dev_del();
    void add_subroute();
    void del_subroute();
    void refr_subroute();
    void acc_subroute();

private:
    void fillGroups();
    void fillDevices();
    void makeDeviceCurrent(int row);
    // Reads the groups and the mechanism catalogue; then follows once they came.
    void loadGroups(std::function<void()> then);
    // Chooses the group of the row; its devices show when they come, then follows.
    void selectGroup(int row, std::function<void()> then);

    // Belongs to the dialog or tab it is placed in, which may delete it first.
    QPointer<QLabel> m_host;
    QGridLayout *m_grid = nullptr;
    QWidget *m_groupButtonsHost = nullptr;
    QWidget *m_deviceButtonsHost = nullptr;
    ButtonPanel *m_groupButtons = nullptr;
    ButtonPanel *m_deviceButtons = nullptr;
    QTableWidget *m_groupsTable = nullptr;
    QTableWidget *m_devicesTable = nullptr;
    QCompleter *m_completer = nullptr;
    QStringList m_catalogueNames;

    RouteRecords m_catalogue;
    RouteRecords m_groups;
    RouteRecords m_devices;
    QHash<int, StructRoots> m_storedDevices;

    int m_curGroupRow = -1;
    int m_curGroupCol = 0;
    int m_curDevRow = -1;
    int m_curDevCol = 0;
    QString m_pendingName;
    QPointer<DevAddUI> m_editor;
    // Counts the choices of a group: only the latest one's answer shows.
    quint64 m_selectSerial = 0;
};
