/*
 * Makes report objects from their class names by way of a table that pairs each name with a
 * function. Creation and the list of names both read this table, so the two cannot disagree. The
 * factory class only forwards to the free function.
 */
#include "reports/engine/rpclassfactory.h"

#include "reports/engine/report.h"
#include "reports/engine/rpdatafooter.h"
#include "reports/engine/rpdataheader.h"
#include "reports/engine/rpdatasetcsv.h"
#include "reports/engine/rpdatasetext.h"
#include "reports/engine/rpdatasetsql.h"
#include "reports/engine/rpdatasettest.h"
#include "reports/engine/rpdbibpp.h"
#include "reports/engine/rpmaindata.h"
#include "reports/engine/rpmemo.h"
#include "reports/engine/rppage.h"
#include "reports/engine/rppagefooter.h"
#include "reports/engine/rppageheader.h"
#include "reports/engine/rpprmcombobox.h"
#include "reports/engine/rpprmdate.h"
#include "reports/engine/rpprmint.h"
#include "reports/engine/rpprmsqlcombobox.h"
#include "reports/engine/rpprmtime.h"
#include "reports/engine/rpshape.h"

#include <utility>

namespace {

// One instance per class gives all the makers the same signature, so the table can hold plain
// function pointers. The class must derive from QObject and be constructible without arguments.
template<typename T>
QObject *makeReportObject()
{
    return new T;
}

using ReportObjectMaker = QObject *(*)();

// The classes by name, in the order the names are compared.
const std::pair<const char *, ReportObjectMaker> reportObjectMakers[] = {
    {"Report", &makeReportObject<Report>},
    {"RpPage", &makeReportObject<RpPage>},
    {"RpMemo", &makeReportObject<RpMemo>},
    {"RpShape", &makeReportObject<RpShape>},
    {"RpPageHeader", &makeReportObject<RpPageHeader>},
    {"RpPageFooter", &makeReportObject<RpPageFooter>},
    {"RpMainData", &makeReportObject<RpMainData>},
    {"RpDataHeader", &makeReportObject<RpDataHeader>},
    {"RpDataFooter", &makeReportObject<RpDataFooter>},
    {"RpDbIBPP", &makeReportObject<RpDbIBPP>},
    {"RpDataSetCsv", &makeReportObject<RpDataSetCsv>},
    {"RpDataSetExt", &makeReportObject<RpDataSetExt>},
    {"RpDataSetSql", &makeReportObject<RpDataSetSql>},
    {"RpDataSetTest", &makeReportObject<RpDataSetTest>},
    {"RpPrmInt", &makeReportObject<RpPrmInt>},
    {"RpPrmDate", &makeReportObject<RpPrmDate>},
    {"RpPrmTime", &makeReportObject<RpPrmTime>},
    {"RpPrmComboBox", &makeReportObject<RpPrmComboBox>},
    {"RpPrmSqlComboBox", &makeReportObject<RpPrmSqlComboBox>},
};

} // namespace

QObject *createReportObject(const QString &className)
{
    // The table is searched from the top and the first equal name wins. A new class needs its
    // header and a row there, nothing in this loop.
    for (const auto &maker : reportObjectMakers) {
        if (className == QLatin1String(maker.first))
            return maker.second();
    }
    return nullptr;
}

// The names come in table order, not sorted.
QStringList reportObjectClassNames()
{
    QStringList names;
    for (const auto &maker : reportObjectMakers)
        names << QString::fromLatin1(maker.first);
    return names;
}

QObject *RpClassFactory::create(const QString &className)
{
    // An unknown name gives nullptr here too.
    return createReportObject(className);
}
