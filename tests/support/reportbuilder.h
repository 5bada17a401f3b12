#pragma once

// Report templates built in code for the tests and the benchmark: memos, shapes, bands,
// and the listing the station's reports mostly are (a page header with the title, a page
// footer with "Страница n из N", one data band over a data set with a data header and a
// SUM footer). Lengths in centimetres; on an A4 page of 2 cm margins and 1 cm bands the
// first page holds 22 rows, every further page 23.

#include "reports/engine/report.h"
#include "reports/engine/rpdatafooter.h"
#include "reports/engine/rpdataheader.h"
#include "reports/engine/rpmaindata.h"
#include "reports/engine/rpmemo.h"
#include "reports/engine/rppage.h"
#include "reports/engine/rppagefix.h"
#include "reports/engine/rppagefooter.h"
#include "reports/engine/rppageheader.h"
#include "reports/engine/rpmemofix.h"
#include "reports/engine/rpshape.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace reportbuild {

inline RpMemo *memo(const QString &name, const QString &text, QPointF pos = {0, 0}, QSizeF size = {4, 1})
{
    auto *memo = new RpMemo;
    memo->setObjectName(name);
    memo->setData(text.split(QLatin1Char('\n')));
    memo->setPos(pos);
    memo->setSize(size);
    return memo;
}

inline RpShape *shape(const QString &name, RpShape::Option style, QPointF pos, QSizeF size)
{
    auto *shape = new RpShape;
    shape->setObjectName(name);
    shape->setShapeStyle(style);
    shape->setPos(pos);
    shape->setSize(size);
    return shape;
}

template <class Band>
Band *band(const QString &name, double height, const QList<RpGraphicObject *> &objects = {})
{
    auto *band = new Band;
    band->setObjectName(name);
    band->setHeight(height);
    for (RpGraphicObject *object : objects)
        band->addChild(object);
    return band;
}

struct Listing
{
    QString title = QStringLiteral("Отчёт");
    QString dataSet = QStringLiteral("Rows");
    // The row band's memo text and the field the footer sums.
    QString rowText = QStringLiteral("[Rows.Name]");
    QString sumField = QStringLiteral("Weight");
    double rowHeight = 1.0;
    bool twoPasses = true;
};

// A report with the listing's page; its data set, databases and parameters are the
// caller's to add.
inline Report *listing(const Listing &spec = Listing())
{
    auto *report = new Report;
    report->setNeedTwoPasses(spec.twoPasses);
    auto *page = new RpPage;
    page->setObjectName(QStringLiteral("Лист"));
    page->addChild(band<RpPageHeader>(QStringLiteral("PageHeader"), 1.0, {memo(QStringLiteral("Title"), spec.title, {0, 0}, {17, 1})}));
    page->addChild(band<RpPageFooter>(QStringLiteral("PageFooter"), 1.0,
                                      {memo(QStringLiteral("PageNumber"), QStringLiteral("Страница [PAGE] из [PAGECOUNT]"),
                                            {0, 0}, {17, 1})}));
    auto *rows = band<RpMainData>(QStringLiteral("RowBand"), spec.rowHeight,
                                  {memo(QStringLiteral("RowText"), spec.rowText, {0, 0}, {17, spec.rowHeight})});
    rows->setDataSetName(spec.dataSet);
    rows->addChild(band<RpDataHeader>(QStringLiteral("DataHeader"), 1.0,
                                      {memo(QStringLiteral("Columns"), QStringLiteral("Наименование"), {0, 0}, {17, 1})}));
    rows->addChild(band<RpDataFooter>(
        QStringLiteral("DataFooter"), 1.0,
        {memo(QStringLiteral("Total"), QStringLiteral("Итого: [SUM(%1.%2, %1)]").arg(spec.dataSet, spec.sumField), {0, 0},
              {17, 1})}));
    page->addChild(rows);
    report->addChild(page);
    return report;
}

// The texts of a generated page's memos, in the order they were laid out.
inline QStringList pageTexts(RpPageFix *page)
{
    QStringList texts;
    for (RpGraphicObjectFix *object : page->objects()) {
        if (auto *memo = qobject_cast<RpMemoFix *>(object))
            texts << memo->text().join(QLatin1Char('\n'));
    }
    return texts;
}

// Every page's texts, pages separated by "|".
inline QStringList reportTexts(Report *report)
{
    QStringList texts;
    for (int i = 0; i < report->pageCount(); ++i) {
        if (i > 0)
            texts << QStringLiteral("|");
        texts << pageTexts(report->page(i));
    }
    return texts;
}

} // namespace reportbuild
