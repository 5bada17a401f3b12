#pragma once

#include "routes/structroots.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <memory>

class IDataProvider;
class QWidget;

// Base of the route tables. Each is a non-visual object that builds its widgets into a
// host widget of its own (widget()), to be placed in a tab page or a dialog, and shows
// lists of records that it loads through the shared provider. A table does not load
// anything when it is made: its owner calls loadData when it becomes visible.
class UIToDBTable : public QObject
{
    Q_OBJECT
public:
    explicit UIToDBTable(std::shared_ptr<IDataProvider> provider);
    ~UIToDBTable() override;

    virtual void initUI() = 0;
    virtual void initConnections() = 0;
    // Runs the table's first statements and fills its widgets.
    virtual bool loadData() = 0;
    virtual QWidget *widget() = 0;

    // Asks for a route or group name, prefilled with the default text; empty when the
    // operator cancels or leaves the field empty.
    static QString askRouteName(const QString &defaultText);

    std::shared_ptr<IDataProvider> provider() const { return m_provider; }

protected:
    // Runs the select and, on success, replaces the target's records with one per row
    // (owner id, when not 0, in root_id); on failure the target stays as it was.
    bool loadRecords(RouteRecordList &target, const char *sql, const QVariantList &parameters = QVariantList(),
                     int ownerId = 0);
    // Runs an insert, update or delete.
    bool execute(const char *sql, const QVariantList &parameters);

    std::shared_ptr<IDataProvider> m_provider;
};

// The record loader on a provider, for the route set as for the tables.
bool loadRouteRecords(IDataProvider *provider, RouteRecordList &target, const char *sql,
                      const QVariantList &parameters = QVariantList(), int ownerId = 0);
