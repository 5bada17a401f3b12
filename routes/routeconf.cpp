/*
 * Shows a route beside the groups it can include, and stores inclusions and exclusions. Each read
 * or write is a job passed to runJob: the job fills record lists of its own through the provider
 * it is handed, and the answer moves them into the member lists and redraws the tables. A table
 * row and the record at the same index of its list belong together, which the click slots rely on.
 * The shown route id and the group serial decide whether a late answer still counts. After a
 * successful inclusion, or any answered exclusion, the shown route is read again.
 */
#include "routes/routeconf.h"

#include "routes/idataprovider.h"
#include "routes/routedevicetable.h"
#include "routes/routesstatements.h"
#include "routes/routestrace.h"

#include <QBrush>
#include <QColor>
#include <QCompleter>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>

namespace {

// Copied devices sort behind the route's own ones.
const int routeConfCopyOrderOffset = 1000;

// A table of names whose hidden first column holds the ids.
QTableWidget *routeConfTable(QWidget *parent, const QStringList &headers)
{
    QTableWidget *table = RouteDeviceTable::makeListTable(parent, headers);
    table->hideColumn(0);
    return table;
}

} // namespace

RouteConf::RouteConf(std::shared_ptr<IDataProvider> provider)
    : UIToDBTable(std::move(provider)),
      m_routes(makeRouteRecords()),
      m_availableGroups(makeRouteRecords()),
      m_routeGroups(makeRouteRecords()),
      m_routeDevices(makeRouteRecords()),
      m_groupDevices(makeRouteRecords())
{
    m_host = new QLabel;
    initUI();
    initConnections();
}

RouteConf::~RouteConf()
{
    // Null when the dialog or tab that held the host has already deleted it. Otherwise deletion
    // waits for the event loop, so a widget of the host that is still handling an event can
    // finish.
    if (m_host)
        m_host->deleteLater();
}

void RouteConf::initUI()
{
    m_grid = new QGridLayout(m_host);
    m_routeEdit = new QLineEdit(m_host);
    m_routeEdit->setFixedSize(220, 28);
    m_grid->addWidget(m_routeEdit, 0, 0, 1, 2, Qt::AlignLeft);
    m_availableTable =
        routeConfTable(m_host, {QStringLiteral("Id"), QStringLiteral("Доступные группы для вкл. в маршрут")});
    m_groupDevicesTable = routeConfTable(m_host, {QStringLiteral("Id"), QStringLiteral("Устройства")});
    m_routeGroupsTable =
        routeConfTable(m_host, {QStringLiteral("Id"), QStringLiteral("Группы в составе маршрута")});
    m_routeDevicesTable = routeConfTable(m_host, {QStringLiteral("Id"), QStringLiteral("Устройства"),
                                                  QStringLiteral("Старт"), QStringLiteral("Стоп"),
                                                  QStringLiteral("Признаки")});
    m_grid->addWidget(m_availableTable, 1, 0);
    m_grid->addWidget(m_groupDevicesTable, 2, 0);
    m_grid->addWidget(m_routeGroupsTable, 1, 1);
    m_grid->addWidget(m_routeDevicesTable, 2, 1);
}

void RouteConf::initConnections()
{
    // Fires on Return and also when the edit loses focus, so showRoute may run again for a name
    // already shown; it then just reads the route once more.
    connect(m_routeEdit, &QLineEdit::editingFinished, this, &RouteConf::showRoute);
    // The double click slots take no index; they find the row through the selection instead.
    connect(m_routeGroupsTable, &QTableWidget::doubleClicked, this, &RouteConf::route_subs_cellDblClicked);
    connect(m_availableTable, &QTableWidget::cellClicked, this, &RouteConf::subs_cellClicked);
    connect(m_availableTable, &QTableWidget::doubleClicked, this, &RouteConf::subs_cellDblClicked);
}

QWidget *RouteConf::widget()
{
    return m_host;
}

bool RouteConf::loadData()
{
    // Lists made for this read alone and shared by both lambdas. The job must not touch m_routes
    // or m_availableGroups, which the screen may be using while it runs.
    RouteRecords routes = makeRouteRecords();
    RouteRecords groups = makeRouteRecords();
    // One flag per list, so that a list that was read is shown even when the other one failed.
    auto routesRead = std::make_shared<bool>(false);
    auto groupsRead = std::make_shared<bool>(false);
    runJob(
        [routes, groups, routesRead, groupsRead](IDataProvider &db) {
            *routesRead = loadRouteRecords(&db, *routes, RoutesSql::RouteList);
            *groupsRead = loadRouteRecords(&db, *groups, RoutesSql::GroupList);
            return *routesRead && *groupsRead;
        },
        [this, routes, groups, routesRead, groupsRead](bool answered, bool ok) {
            if (!answered)
                return;
            QStringList names;
            if (*routesRead) {
                takeRouteRecords(*m_routes, *routes);
                for (const StructRoots *route : qAsConst(*m_routes))
                    names << route->Name;
            }
            auto *completer = new QCompleter(names, this);
            completer->setCaseSensitivity(Qt::CaseInsensitive);
            completer->setCompletionMode(QCompleter::PopupCompletion);
            m_routeEdit->setCompleter(completer);
            // The completer's parent is this object and not the line edit, so setCompleter does
            // not delete the former one. It goes only after the edit has been given the new one.
            delete m_completer;
            m_completer = completer;
            if (*groupsRead) {
                takeRouteRecords(*m_availableGroups, *groups);
                fillNames(m_availableTable, *m_availableGroups);
            }
            emit loaded(ok);
        });
    // Tells only that there was a provider to ask. Whether the lists were read comes later,
    // through the loaded signal.
    return m_provider != nullptr;
}

void RouteConf::fillNames(QTableWidget *table, const RouteRecordList &records)
{
    // Listeners of the table hear nothing of the rows that are dropped and built anew.
    const QSignalBlocker blocker(table);
    table->setRowCount(0);
    for (int i = 0; i < records.size(); ++i) {
        table->insertRow(i);
        table->setItem(i, 0, new QTableWidgetItem(QString::number(records.at(i)->id)));
        table->setItem(i, 1, RouteDeviceTable::readOnlyItem(records.at(i)->Name));
    }
}

// The parts follow a fixed order. With FL_CTRLONLY 1, fl_transparent 2, fl_prod 1 and dly_prodstop
// 5, the other flags being 0, the text is "|KПрРПд5"; a device without flags gives just "|".
QString RouteConf::flagsText(const StructRoots &device)
{
    QString text = QStringLiteral("|");
    if (device.FL_CTRLONLY != 0)
        text += QLatin1Char('K');
    if (device.fl_armo != 0)
        text += QLatin1Char('H');
    switch (device.fl_transparent) {
    case 1:
        text += QStringLiteral("ПрЗ");
        break;
    case 2:
        text += QStringLiteral("ПрР");
        break;
    case 3:
        text += QStringLiteral("Пр");
        break;
    default:
        break;
    }
    if (device.fl_ctrlprod != 0)
        text += QStringLiteral("Кп");
    if (device.fl_prod != 0) {
        text += QStringLiteral("Пд");
        // The stop delay is written only behind its flag: with fl_prod 0 a stored delay does not
        // appear, and a delay of 0 leaves the bare letters.
        if (device.dly_prodstop != 0)
            text += QString::number(device.dly_prodstop);
    }
    if (device.fl_soleowner != 0)
        text += QStringLiteral("И");
    return text;
}

void RouteConf::fillRouteDevices()
{
    const QSignalBlocker blocker(m_routeDevicesTable);
    m_routeDevicesTable->setRowCount(0);
    for (int i = 0; i < m_routeDevices->size(); ++i) {
        const StructRoots *device = m_routeDevices->at(i);
        m_routeDevicesTable->insertRow(i);
        m_routeDevicesTable->setItem(i, 0, new QTableWidgetItem(QString::number(device->id)));
        m_routeDevicesTable->setItem(i, 1, RouteDeviceTable::readOnlyItem(device->Name));
        // The delays are shown only: this table stores nothing from them.
        int column = 2;
        // Column 2 takes timestart and column 3 timestop. The range clamps what is shown, so a
        // stored 120 appears as 99 while the record keeps 120.
        for (int value : {device->timestart, device->timestop}) {
            auto *spin = new QSpinBox;
            spin->setRange(0, 99);
            spin->setValue(value);
            spin->setReadOnly(true);
            spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
            m_routeDevicesTable->setCellWidget(i, column++, spin);
        }
        m_routeDevicesTable->setItem(i, 4, RouteDeviceTable::readOnlyItem(flagsText(*device)));
    }
}

void RouteConf::showRoute()
{
    const int at = findRouteRecordByName(*m_routes, m_routeEdit->text());
    if (at < 0)
        return;
    // Set before the read is handed over: an answer still on its way for the former route then no
    // longer matches and is dropped.
    m_shownRouteId = m_routes->at(at)->id;
    refreshShownRoute();
}

void RouteConf::refreshShownRoute()
{
    const int routeId = m_shownRouteId;
    if (routeId == 0)
        return;
    RouteRecords groups = makeRouteRecords();
    RouteRecords devices = makeRouteRecords();
    auto groupsRead = std::make_shared<bool>(false);
    runJob(
        [groups, devices, groupsRead, routeId](IDataProvider &db) {
            *groupsRead = loadRouteRecords(&db, *groups, RoutesSql::GroupsOfRoute, {routeId});
            return loadRouteRecords(&db, *devices, RoutesSql::ChainWithAddresses, {routeId});
        },
        [this, groups, devices, groupsRead, routeId](bool answered, bool ok) {
            // Another route was shown meanwhile: its own answer comes.
            if (!answered || routeId != m_shownRouteId)
                return;
            if (*groupsRead) {
                takeRouteRecords(*m_routeGroups, *groups);
                const QSignalBlocker blocker(m_routeGroupsTable);
                m_routeGroupsTable->setRowCount(0);
                for (int i = 0; i < m_routeGroups->size(); ++i) {
                    m_routeGroupsTable->insertRow(i);
                    m_routeGroupsTable->setItem(i, 0, new QTableWidgetItem(QString::number(m_routeGroups->at(i)->id)));
                    m_routeGroupsTable->setItem(i, 1, RouteDeviceTable::readOnlyItem(m_routeGroups->at(i)->Name));
                }
            }
            if (ok) {
                takeRouteRecords(*m_routeDevices, *devices);
                fillRouteDevices();
            }
        });
}

void RouteConf::subs_cellClicked(int irow, int icol)
{
    Q_UNUSED(icol)
    if (irow < 0 || irow >= m_availableGroups->size())
        return;
    // A single click only shows the devices, so nothing follows the read.
    loadGroupDevices(m_availableGroups->at(irow)->id, {});
}

void RouteConf::loadGroupDevices(int groupId, std::function<void()> then)
{
    RouteRecords devices = makeRouteRecords();
    // Two quick clicks take the serials 1 and 2. When the answer to the first arrives,
    // m_groupSerial is already 2, so its devices are not shown and its follow-up does not run.
    const quint64 serial = ++m_groupSerial;
    runJob(
        [devices, groupId](IDataProvider &db) {
            return loadRouteRecords(&db, *devices, RoutesSql::ChainOfGroup, {groupId}, groupId);
        },
        [this, devices, serial, then](bool, bool ok) {
            if (!ok || serial != m_groupSerial)
                return;
            takeRouteRecords(*m_groupDevices, *devices);
            fillNames(m_groupDevicesTable, *m_groupDevices);
            // Runs after m_groupDevices holds the new records, which the check in
            // subs_cellDblClicked needs.
            if (then)
                then();
        });
}

int RouteConf::selectedRow(const QTableWidget *table)
{
    // Only rows selected over their whole width count, which fits the row selection that
    // makeListTable sets. Without exactly one such row the answer is -1.
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.first().row() : -1;
}

void RouteConf::subs_cellDblClicked()
{
    const int row = selectedRow(m_availableTable);
    if (row < 0 || row >= m_availableGroups->size())
        return;
    const int groupId = m_availableGroups->at(row)->id;
    // The devices are read anew, since the click that starts a double click may still be waiting
    // for its answer. This read takes a later serial and so replaces that one.
    loadGroupDevices(groupId, [this, row, groupId] {
        for (const StructRoots *groupDevice : qAsConst(*m_groupDevices)) {
            // One device name shared with the shown route is enough to refuse the whole group; its
            // row turns yellow and nothing is written.
            if (findRouteRecordByName(*m_routeDevices, groupDevice->Name) >= 0) {
                if (QTableWidgetItem *name = m_availableTable->item(row, 1))
                    name->setBackground(QBrush(QColor(QStringLiteral("#F4FA58"))));
                RoutesTrace::out(QStringLiteral("Can`t append already existed device "));
                return;
            }
        }
        // add_subroute takes a reference to a changeable int, and the captured groupId is const
        // inside this lambda.
        int id = groupId;
        add_subroute(id);
    });
}

void RouteConf::add_subroute(int &idx)
{
    if (m_shownRouteId == 0)
        return;
    // Copied now, because another route may be shown by the time the job runs.
    const int routeId = m_shownRouteId;
    const int groupId = idx;
    runJob(
        [routeId, groupId](IDataProvider &db) {
            RouteRecords devices = makeRouteRecords();
            // Every return before the commit leaves the unit open, so its destructor takes back
            // the inclusion and the devices copied so far.
            RoutesWork work(&db);
            if (!work.isOpen())
                return false;
            if (!executeRouteStatement(&db, RoutesSql::IncludeGroup, {routeId, groupId}))
                return false;
            if (!loadRouteRecords(&db, *devices, RoutesSql::ChainOfGroup, {groupId}, groupId))
                return false;
            for (const StructRoots *d : qAsConst(*devices)) {
                // A device with order number 3 in the group is copied with 1003. del_subroute adds
                // the same offset to find the copies again, so the two must change together.
                const bool ok = executeRouteStatement(
                    &db, RoutesSql::CopyDeviceWithOrder,
                    {routeId, d->device_id, d->timestart, d->timestop, d->ordernum + routeConfCopyOrderOffset,
                     d->FL_CTRLONLY, d->fl_armo, d->fl_transparent, d->fl_ctrlprod, d->fl_prod, d->fl_soleowner,
                     d->dly_prodstop});
                if (!ok) {
                    RoutesTrace::err(QStringLiteral("subs devices were not inserted"));
                    return false;
                }
            }
            return work.commit();
        },
        [this](bool, bool ok) {
            if (ok)
                refreshShownRoute();
        });
}

void RouteConf::route_subs_cellDblClicked()
{
    const int row = selectedRow(m_routeGroupsTable);
    if (row < 0 || row >= m_routeGroups->size())
        return;
    // Here id names the inclusion, root_id the route and subroot_id the included group. The ids
    // are put into variables because del_subroute takes them by reference.
    const StructRoots inclusion = *m_routeGroups->at(row);
    uint idx = uint(inclusion.id);
    uint rootId = uint(inclusion.root_id);
    uint subrootId = uint(inclusion.subroot_id);
    del_subroute(idx, rootId, subrootId);
}

void RouteConf::del_subroute(uint &idx, uint &root_id, uint &subroot_id)
{
    const int inclusion = int(idx);
    const int routeId = int(root_id);
    const int groupId = int(subroot_id);
    runJob(
        [inclusion, routeId, groupId](IDataProvider &db) {
            RouteRecords devices = makeRouteRecords();
            RoutesWork work(&db);
            // The order of the conditions matters: without an open unit no statement runs, and the
            // group's devices are read only once the inclusion has been removed.
            bool ok = work.isOpen() && executeRouteStatement(&db, RoutesSql::ExcludeGroup, {inclusion})
                      && loadRouteRecords(&db, *devices, RoutesSql::ChainOfGroup, {groupId}, groupId);
            for (int i = 0; ok && i < devices->size(); ++i) {
                const StructRoots *d = devices->at(i);
                // Addresses the copy by its shifted number: the group's device 3 is looked for as
                // 1003, the number add_subroute gave it.
                ok = executeRouteStatement(&db, RoutesSql::RemoveDeviceOfOwner,
                                           {routeId, d->device_id, d->ordernum + routeConfCopyOrderOffset});
                if (!ok)
                    RoutesTrace::err(QStringLiteral("device wasn`t deleted ") + d->Name);
            }
            // After a failure commit is not called, and the end of the scope rolls back the
            // exclusion as well.
            return ok && work.commit();
        },
        [this](bool answered, bool) {
            // Reads the route again even when the job failed, unlike after an inclusion, so that
            // the tables show what the database holds.
            if (answered)
                refreshShownRoute();
        });
}
