// The module address table: the channels of one I/O module and the units whose settings
// rows use them, found at any depth of the equipment, read when the page is shown and
// when the address changes.

#include "tests/admin/channelplant.h"
#include "tests/admin/adminpanelcheck.h"
#include "tests/support/screenfit.h"
#include "tests/support/wemtest.h"

#include "admin/visadminsettingseditor.h"
#include "admin/visaeaddresseditor.h"
#include "admin/visaeaddreditorwdg.h"
#include "core/classregistry.h"
#include "core/processcontroller.h"
#include "equipment/eqdynamicparameter.h"
#include "equipment/eqdynamicparameters.h"
#include "equipment/eqmchb.h"
#include "equipment/equipmentgroup.h"
#include "equipment/equipmentproject.h"
#include "equipment/equipmentunit.h"
#include "visual/viseditorsgroup.h"

#include <QSpinBox>
#include <QTableWidget>

#include <memory>

namespace {

QMap<int, QString> usedRows(VisAEAddrEditorwdg *page)
{
    QMap<int, QString> rows;
    for (int r = 0; r < page->table()->rowCount(); ++r) {
        const QString text = page->table()->item(r, 1)->text();
        if (!text.isEmpty())
            rows.insert(page->table()->item(r, 0)->text().toInt(), text);
    }
    return rows;
}

} // namespace

class TestVisAEAddressEditor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerComponentClasses(); }

    void showsTheUnitsOnEachChannelOfTheAddress()
    {
        ChannelPlant plant;
        VisAEAddrEditorwdg page;
        page.setup(&plant.project, nullptr);
        plant.wire("K1", 3, 5, 3, 70);
        plant.wire("K2", 3, 5, 4, 1);
        page.addressBox()->setValue(3);
        page.show();
        QCOMPARE(page.table()->rowCount(), 65);
        QCOMPARE(page.table()->item(0, 0)->text(), QString("00"));
        QCOMPARE(page.table()->item(63, 0)->text(), QString("63"));
        // Channel 5 is used twice: the later unit in tree order stays.
        QMap<int, QString> expected;
        expected.insert(5, "Нория 2 : Канал управления 1");
        expected.insert(70, "Нория 1 : Канал управления 2");
        QCOMPARE(usedRows(&page), expected);
        QCOMPARE(page.records().size(), 3);
        QVERIFY(!page.records().first().heading.isEmpty());

        // Another address; then one that nobody uses.
        page.addressBox()->setValue(4);
        expected.clear();
        expected.insert(1, "Нория 2 : Канал управления 2");
        QCOMPARE(usedRows(&page), expected);
        QCOMPARE(page.table()->rowCount(), 64);
        page.addressBox()->setValue(200);
        QCOMPARE(page.addressBox()->value(), 200);
        QVERIFY(usedRows(&page).isEmpty());

        // Showing the page again reads the values again.
        plant.wire("K2", 200, 9, 200, 10);
        page.hide();
        page.show();
        QCOMPARE(usedRows(&page).keys(), QList<int>({9, 10}));
    }

    void withoutAProjectOnlyTheChannelNumbersShow()
    {
        VisAEAddressEditor panel;
        std::unique_ptr<QWidget> widget(panel.createWidget());
        auto *page = qobject_cast<VisAEAddrEditorwdg *>(widget.get());
        QVERIFY(page);
        page->show();
        QCOMPARE(page->table()->rowCount(), 64);
        QVERIFY(usedRows(page).isEmpty());
        QCOMPARE(page->table()->horizontalHeaderItem(1)->text(), QString("Устройство"));
    }

    void thePanelIsMadeByNameOnlyUnderTheAdministration()
    {
        QCOMPARE(adminPanelFault("VisAEAddressEditor"), QString());
    }
};

WEM_TEST_MAIN(TestVisAEAddressEditor)
#include "tst_visaeaddresseditor.moc"
