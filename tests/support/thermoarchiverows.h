#pragma once

// The archive rows of tests/thermo/data/thermorows.sql on a thermometry provider, and a
// silo whose BOT module has the suspension Б1 of three sensors: П1 read no second
// sensor (NULL), Б1 has the archive's 0 in T4 to T6.
//
//     ThermoArchiveRows rows;
//     QVERIFY2(rows.open(), qPrintable(rows.thermo.file.errorText()));

#include "tests/support/fbproviderfixture.h"

#include "thermo/dptermodb.h"
#include "thermo/eqtermombbot.h"
#include "thermo/eqtermosk.h"

#include <QDir>

struct ThermoArchiveRows
{
    FbProviderFixture<DpTermoDB> thermo{
        QStringList{FbTestDb::thermoSchema(),
                    QDir(QString::fromLocal8Bit(qgetenv("WEM_TEST_DATA"))).filePath(QStringLiteral("thermorows.sql"))},
        QStringLiteral("thermo.fdb")};
    EqTermoSK silo;

    ThermoArchiveRows()
    {
        auto *module = new EqTermoMbBOT;
        module->setNames({QStringLiteral("Б1")});
        module->setSensCount00(3);
        if (!silo.addChild(module))
            qFatal("ThermoArchiveRows: the module does not fit in the silo");
    }
    bool open() { return thermo.open(&DpTermoDB::setDataBase); }
    DpTermoDB &provider() { return *thermo.provider; }
};
