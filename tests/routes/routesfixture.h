/*
 * Builds a Firebird database from the routes schema, opens one connection to it and lets a test
 * write and read rows in plain SQL through that connection. The add helpers insert with bound
 * parameters and then read the greatest id back, so their results chain: ids from addRoot and
 * addMechanism go into addChainRow as owner and device. The reading helpers copy what they need
 * out of the column nodes and release the nodes before they return.
 */
#pragma once

// A fresh routes database for one test case, a connected provider on it, and helpers that
// put rows in: mechanisms, routes and groups, and chain rows.

#include "routes/columnnode.h"
#include "routes/ibppdataprovider.h"
#include "tests/support/fbtestdb.h"

#include <QtTest>

#include <memory>

// Values for the less often used columns of a chain row. All start at zero, so a test sets just
// the fields it is about.
struct RoutesChain
{
    int timestart = 0;
    int timestop = 0;
    int ctrlOnly = 0;
    int armo = 0;
    int transparent = 0;
    int ctrlProd = 0;
    int prod = 0;
    int soleOwner = 0;
    int prodStop = 0;
};

struct RoutesFixture
{
    FbTestDb db{{FbTestDb::routesSchema()}, QStringLiteral("routes.fdb")};
    std::shared_ptr<IBPPDataProvider> provider;

    RoutesFixture()
    {
        // A constructor cannot report failure by a return value, so qFatal ends the test program
        // here instead of letting cases run without a database.
        if (!db.isValid())
            qFatal("routes database: %s", qPrintable(db.errorText()));
        provider = std::make_shared<IBPPDataProvider>(db.host(), db.path(), db.user(), db.password());
        if (!provider->connect())
            qFatal("routes database: no connection");
    }
    // The provider is let go before the members are destroyed, so the fixture's hold on the
    // connection ends while db still exists. A test that keeps its own copy of the pointer
    // prolongs the connection.
    ~RoutesFixture() { provider.reset(); }

    bool run(const QString &sql, const QVariantList &parameters = QVariantList())
    {
        QList<ColumnNode *> none;
        return provider->query(sql, true, none, parameters);
    }
    // The first column of the first row of a select; -1 without a row.
    int number(const QString &sql, const QVariantList &parameters = QVariantList())
    {
        QList<ColumnNode *> rows;
        const bool ok = provider->query(sql, false, rows, parameters);
        // The value is copied before the nodes are released. A failed select gives -1 too, so -1
        // is no proof of an empty result.
        const int value = ok && !rows.isEmpty() ? rows.first()->value.toInt() : -1;
        releaseColumnChains(rows);
        return value;
    }
    QString text(const QString &sql, const QVariantList &parameters = QVariantList())
    {
        QList<ColumnNode *> rows;
        const bool ok = provider->query(sql, false, rows, parameters);
        // Failure and no row both give a null QString.
        const QString value = ok && !rows.isEmpty() ? rows.first()->value.toString() : QString();
        releaseColumnChains(rows);
        return value;
    }

    int addMechanism(const QString &name, int addr, const QString &type = QStringLiteral("MCHB"))
    {
        run(QStringLiteral("insert into devices (name, addr, devtype) values (?, ?, ?)"), {name, addr, type});
        // Relies on ids growing with each insert: the row just added then has the greatest one.
        return number(QStringLiteral("select max(id) from devices"));
    }
    // A route (group false) or a group.
    int addRoot(const QString &name, bool group = false)
    {
        // Both statements take the name as their one parameter, so the same list serves either. A
        // route leaves subroot to the column's default.
        run(group ? QStringLiteral("insert into roots (name, subroot) values (?, 1)")
                  : QStringLiteral("insert into roots (name) values (?)"),
            {name});
        return number(QStringLiteral("select max(id) from roots"));
    }
    int addChainRow(int owner, int device, int ordernum, const RoutesChain &c = RoutesChain())
    {
        // The values are bound by position: the twelve in the list must stay in the order of the
        // twelve columns.
        run(QStringLiteral("insert into rootdevices (root_id, device_id, ordernum, timestart, timestop, fl_ctrlonly, "
                           "fl_armo, fl_transparent, fl_ctrlprod, fl_prod, fl_soleowner, dly_prodstop) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {owner, device, ordernum, c.timestart, c.timestop, c.ctrlOnly, c.armo, c.transparent, c.ctrlProd, c.prod,
             c.soleOwner, c.prodStop});
        return number(QStringLiteral("select max(id) from rootdevices"));
    }
    // ORDERNUM of every chain row of the owner, by row id.
    QList<int> orders(int owner)
    {
        QList<ColumnNode *> rows;
        // Sorting by id keeps each row at its place in the result whatever its order number, so
        // two rows swapped from 0, 1 read as 1, 0. A null order reads as -1.
        provider->query(QStringLiteral("select coalesce(ordernum, -1) from rootdevices where root_id = ? order by id"),
                        false, rows, {owner});
        QList<int> values;
        for (const ColumnNode *r : rows)
            values << r->value.toInt();
        releaseColumnChains(rows);
        return values;
    }
};
