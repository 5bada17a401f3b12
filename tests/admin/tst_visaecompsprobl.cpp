// The problems page: every component of the project asked in the order of the tree, the
// table filled on showing and on "Обновить", and emptied once nothing is wrong any more.

#include "tests/admin/adminpanelcheck.h"
#include "tests/support/faketagprovider.h"
#include "tests/support/testcomponents.h"
#include "tests/support/wemtest.h"

#include "admin/visadminsettingseditor.h"
#include "admin/visaecompsprobl.h"
#include "admin/visaecompsproblwdg.h"
#include "app/visualproject.h"
#include "app/wemproject.h"
#include "core/classregistry.h"
#include "core/processcontroller.h"
#include "equipment/eqmchb.h"
#include "equipment/equipmentgroup.h"
#include "equipment/equipmentproject.h"
#include "equipment/equipmentunit.h"
#include "visual/viseditorsgroup.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

#include <memory>

namespace {

// A component that reports what the test gives it.
class ProblemStub : public TestComponent
{
public:
    QList<ComponentProblem> reported;
    QList<ComponentProblem> problems(int kind) override
    {
        return kind == 0 ? reported : QList<ComponentProblem>();
    }
};

ProblemStub *stub(Component *parent, const QString &name, int count = 1)
{
    auto *made = new ProblemStub;
    made->setObjectName(name);
    for (int i = 0; i < count; ++i)
        made->reported.append({name, QStringLiteral("tag%1").arg(i), QStringLiteral("ошибка"), QStringLiteral("скрыто")});
    if (!parent->addChild(made))
        qFatal("stub %s not placed", qPrintable(name));
    return made;
}

// A project with the administration component and the problems panel, and an equipment
// tree of two folders (one nested) whose machines have no provider.
struct ProblemsProject
{
    FakeTagProvider provider;
    ProcessController controller;
    WemProject project;
    VisAECompsProbl *panel = new VisAECompsProbl;
    EquipmentGroup *line = new EquipmentGroup;
    EquipmentGroup *silos = new EquipmentGroup;

    ProblemsProject()
    {
        project.setObjectName("Plant");
        auto *screens = new VisualProject;
        screens->setObjectName("Screens");
        project.addChild(screens);
        auto *editors = new VisEditorsGroup;
        screens->addChild(editors);
        auto *admin = new VisAdminSettingsEditor;
        editors->addChild(admin);
        admin->addChild(panel);
        auto *equipment = new EquipmentProject;
        equipment->setObjectName("Eq");
        project.addChild(equipment);
        line->setObjectName("Line");
        equipment->addChild(line);
        addMachines(line, "U1", {"K1", "K2"});
        silos->setObjectName("Silos");
        auto *inner = new EquipmentGroup;
        inner->setObjectName("Inner");
        line->addChild(inner);
        addMachines(inner, "U2", {"K3"});
        equipment->addChild(silos);
        addMachines(silos, "U3", {"K4"});
    }
    ~ProblemsProject() { controller.stop(); }
    // The folder's machines take the provider when they start, and then miss nothing.
    void mend(EquipmentGroup *group)
    {
        group->setDataProvider(WemLink(&provider));
        group->start(&controller);
    }
    static void addMachines(EquipmentGroup *group, const QString &unitName, const QStringList &names)
    {
        auto *unit = new EquipmentUnit;
        unit->setObjectName(unitName);
        group->addChild(unit);
        for (const QString &name : names) {
            auto *machine = new EqMCHB;
            machine->setObjectName(name);
            machine->setProperty("tagName", name);
            unit->addChild(machine);
        }
    }
};

QStringList devices(const QTableWidget *table)
{
    QStringList rows;
    for (int r = 0; r < table->rowCount(); ++r)
        rows << table->item(r, 0)->text().trimmed();
    return rows;
}

} // namespace

class TstVisAECompsProbl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerComponentClasses(); }

    void panelIsMadeByNameAndItsPageFits() { QCOMPARE(adminPanelFault("VisAECompsProbl"), QString()); }

    // The machines' own reports, gathered from the project down through the folders in
    // the order of the tree, in the three columns the page shows.
    void machinesWithoutAProviderAreListedInTreeOrder()
    {
        ProblemsProject plant;
        std::unique_ptr<QWidget> page(plant.panel->createWidget());
        QCOMPARE(plant.panel->project(), &plant.project);
        auto *problems = qobject_cast<VisAECompsProblwdg *>(page.get());
        QTableWidget *table = problems->table();
        QCOMPARE(table->rowCount(), 0);
        page->show();
        QCOMPARE(devices(table), QStringList({"Plant/Eq/Line/U1/K1", "Plant/Eq/Line/U1/K2", "Plant/Eq/Line/Inner/U2/K3",
                                              "Plant/Eq/Silos/U3/K4"}));
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("    "));
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("    не указан DataProvider"));
        QVERIFY(!(table->item(0, 0)->flags() & Qt::ItemIsEditable));
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Устройство"));
        QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Ошибка"));
        QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("Описание"));
        QVERIFY(table->horizontalHeaderItem(2)->flags() & Qt::ItemIsEnabled);
        QVERIFY(!(table->horizontalHeaderItem(2)->flags() & (Qt::ItemIsSelectable | Qt::ItemIsEditable)));
        QVERIFY(table->horizontalHeaderItem(0)->font().bold());
    }

    // A parent's problems come before its children's, siblings in child order, however
    // deep; the project's own are not asked; the fourth text is not shown.
    void parentsComeBeforeTheirChildrenAtAnyDepth()
    {
        WemProject project;
        auto *a = stub(&project, "A");
        auto *a1 = stub(a, "A1", 2);
        auto *deep = stub(stub(stub(a1, "A1x"), "A1xy"), "A1xyz");
        Q_UNUSED(deep)
        stub(a, "A2");
        stub(&project, "B", 0);
        stub(project.child(1), "B1");
        VisAECompsProblwdg page;
        page.setup(&project, nullptr);
        page.loadProblems();
        QCOMPARE(devices(page.table()), QStringList({"A", "A1", "A1", "A1x", "A1xy", "A1xyz", "A2", "B1"}));
        QCOMPARE(page.table()->item(2, 1)->text(), QStringLiteral("    tag1"));
        for (int r = 0; r < page.table()->rowCount(); ++r)
            for (int c = 0; c < 3; ++c)
                QVERIFY(!page.table()->item(r, c)->text().contains(QStringLiteral("скрыто")));
    }

    // Gathered anew on "Обновить" and on each showing; a gathering that finds nothing
    // empties the table, so problems since mended do not stay on screen.
    void refreshAndShowingGatherAnewAndNothingFoundEmptiesTheTable()
    {
        ProblemsProject plant;
        std::unique_ptr<QWidget> page(plant.panel->createWidget());
        QTableWidget *table = qobject_cast<VisAECompsProblwdg *>(page.get())->table();
        page->show();
        QCOMPARE(table->rowCount(), 4);
        plant.mend(plant.silos);
        QCOMPARE(table->rowCount(), 4);
        clickButton(page.get(), QStringLiteral("Обновить"));
        QCOMPARE(table->rowCount(), 3);
        plant.mend(plant.line);
        page->hide();
        QCOMPARE(table->rowCount(), 3);
        page->show();
        QCOMPARE(table->rowCount(), 0);
        stub(&plant.project, "Extra");
        clickButton(page.get(), QStringLiteral("Обновить"));
        QCOMPARE(devices(table), QStringList{"Extra"});
    }

    void saveChangesNothing()
    {
        ProblemsProject plant;
        std::unique_ptr<QWidget> page(plant.panel->createWidget());
        QTableWidget *table = qobject_cast<VisAECompsProblwdg *>(page.get())->table();
        page->show();
        const QStringList before = devices(table);
        plant.mend(plant.line);
        clickButton(page.get(), QStringLiteral("Сохранить"));
        QCOMPARE(devices(table), before);
    }

    void withoutAProjectTheTableStaysEmpty()
    {
        VisAdminSettingsEditor admin;
        auto *panel = new VisAECompsProbl;
        QVERIFY(admin.addChild(panel));
        std::unique_ptr<QWidget> page(panel->createWidget());
        QCOMPARE(panel->project(), nullptr);
        page->show();
        clickButton(page.get(), QStringLiteral("Обновить"));
        QCOMPARE(qobject_cast<VisAECompsProblwdg *>(page.get())->table()->rowCount(), 0);
    }
};

WEM_TEST_MAIN(TstVisAECompsProbl)
#include "tst_visaecompsprobl.moc"
