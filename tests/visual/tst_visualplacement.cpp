/*
 * Checks the placement rules of the visual classes against a table that maps each child class to
 * the parents that take it. One test holds the table and the class registry to the same set of
 * names, in both directions. The other builds a fresh parent and child for every ordered pair of
 * names, asks whether they fit, then really adds the child and compares both answers with the
 * table. A new visual class therefore needs a table line before these tests pass, and a changed
 * rule has to be changed here as well.
 */
#include "core/classregistry.h"
#include "tests/support/wemtest.h"
#include "visual/visbase.h"
#include "visual/visbaseeditor.h"

#include <QMap>
#include <QSet>
#include <memory>

namespace {

// Where each visual class may go: the parents, among the registered visuals, that take
// it and that it takes. Everything else refuses.
const QMap<QString, QStringList> &acceptedParents()
{
    // The lists build on each other, so the order of these statics matters: anyContainer copies
    // structural when it is initialised, which has to happen first.
    static const QStringList structural{"VisualProject", "VisTabs", "VisLayoutPage", "VisPageBox", "WemToolsPanel"};
    static const QStringList anyContainer = structural + QStringList{"VisTabPage", "VisPanel"};
    static const QStringList unit{"WemUnit"};
    // The tab sets and page boxes take pages only.
    static const QStringList element{"VisualProject", "VisLayoutPage", "VisTabPage", "VisPanel", "WemToolsPanel"};
    // The key is the child and the value lists its parents, not the other way round. An empty
    // list, as for VisualProject, means that no visual in the table takes the class.
    static const QMap<QString, QStringList> table{
        {"VisualProject", {}},
        {"VisTabs", structural},
        {"VisPageBox", structural},
        {"VisLayoutPage", anyContainer},
        {"VisTabPage", {"VisTabs"}},
        {"WemUnit", {"VisTabPage", "VisPanel"}},
        {"VisMCHA", unit},
        {"VisMdta", unit},
        {"VisMchLabel", unit},
        {"VisTRM20x", unit},
        {"VisDA301", unit},
        {"VisMchImage", unit},
        {"VisSvgSU", unit},
        {"VisZDVTLabel", unit},
        {"VisZDVA", unit},
        {"VisZDVT", unit},
        {"VisTelega", unit},
        {"VisTelegaCtrl", unit},
        {"VisDLT", unit},
        {"VisTelegaCtrlEditor", {"VisEditorsGroup"}},
        {"VisTermoSK", {"VisTabPage", "VisPanel"}},
        {"VisTermoSKEditor", {"VisEditorsGroup"}},
        {"VisWorkPlaceGroup", {"VisualProject"}},
        {"VisWorkPlace", {"VisWorkPlaceGroup"}},
        {"VisEditorsGroup", {"VisualProject"}},
        {"VisUnitEditor", {"VisEditorsGroup"}},
        {"ShowCurrentMessagesList", {"VisEditorsGroup"}},
        {"VisJournalEditor", {"VisEditorsGroup"}},
        {"VisGroupCtrl", {"VisualProject"}},
        {"VisGraphController", {"VisGroupCtrl"}},
        {"VisTagHistoryController", {"VisGroupCtrl"}},
        {"WemCtrlButton", {"VisualProject", "VisLayoutPage", "VisTabPage", "VisPanel", "WemToolsPanel"}},
        {"VisPanel", anyContainer},
        {"WemToolsPanel", structural},
        {"WemInfoPanel", structural},
        // The module finder and testers go into any container that takes a plain visual.
        {"VisTesterMdlFind", {"VisualProject", "VisLayoutPage", "VisTabPage", "VisPanel", "WemToolsPanel"}},
        {"VisTesterMdlDat", {"VisualProject", "VisLayoutPage", "VisTabPage", "VisPanel", "WemToolsPanel"}},
        {"VisTesterMdlRKS", {"VisualProject", "VisLayoutPage", "VisTabPage", "VisPanel", "WemToolsPanel"}},
        {"VisTesterModules", {"VisualProject", "VisLayoutPage", "VisTabPage", "VisPanel", "WemToolsPanel"}},
        // Any container whose own rule takes a visual.
        {"VisUserExAdmin", {"VisualProject", "VisLayoutPage", "WemToolsPanel", "VisTabPage", "VisPanel"}},
        {"VisReportPage", {"VisualProject", "VisLayoutPage", "WemToolsPanel", "VisTabPage", "VisPanel"}},
        {"VisAdminSettingsEditor", {"VisEditorsGroup"}},
        {"VisLabel", element},
        {"VisIndicator", element},
        {"VisIndicFlow", element},
        {"VisIndicWeigh", element},
        {"VisIndicValue", element},
        {"VisMsgCase", element},
        {"VisSEQCButton", element},
        {"VisParametersEditor", {"VisEditorsGroup"}},
        {"VisButton", element},
        {"VisButtonExt", element},
        {"VisLevel", element},
        {"VisRadioButton", element},
        {"VisCheckBox", element},
        {"VisComboBox", element},
        {"VisToolLabel", {"WemToolsPanel"}},
        {"VisGroupTest", {"VisualProject"}},
        {"VisSequencedTest", {"VisGroupTest"}},
        {"VisStartRouteCtrl", {"VisGroupCtrl"}},
        {"VisStopRouteCtrl", {"VisGroupCtrl"}},
        {"VisChangeRouteCtrl", {"VisGroupCtrl"}},
        {"VisUniversalCtrl", {"VisGroupCtrl"}},
        {"VisAdminCtrl", {"VisGroupCtrl"}},
        {"VisPQMCtrl", {"VisGroupCtrl"}},
        {"VisProcessCtrl", {"VisGroupCtrl"}},
        {"VisTPdv", unit},
        {"VisTermoPdv", unit},
        {"VisTermoReport", {"VisualProject", "VisLayoutPage", "WemToolsPanel", "VisTabPage", "VisPanel"}},
        {"VisRouteLine", element},
        {"VisColoredTable", element},
        {"VisDynamicPic", element},
        {"VisDbLabel", element},
        // Only free pages: a structural container lays its children out itself.
        {"VisSimpleLine", {"VisTabPage", "VisPanel"}},
        {"VisText", element},
        {"VisRouteDevsState", element},
        {"VisBunker", unit},
        {"BunkerStateController", {"VisGroupCtrl"}},
    };
    // The table is built on the first call and shared afterwards, so the returned reference stays
    // valid for the whole run.
    return table;
}

// Collects the names of the registered classes that derive from VisBase or VisBaseEditor; other
// registered components have no place in the table and are left out.
QStringList registeredVisuals()
{
    registerComponentClasses();
    QStringList names;
    for (const QMetaObject *meta : componentClasses()) {
        // The control panels have no widget, but their placement is the editor's too.
        if (meta->inherits(&VisBase::staticMetaObject) || meta->inherits(&VisBaseEditor::staticMetaObject))
            names << QString::fromLatin1(meta->className());
    }
    return names;
}

} // namespace

class TestVisualPlacement : public QObject
{
    Q_OBJECT
private slots:
    // A visual class registered without its line in the table would go untested.
    void everyRegisteredVisualHasItsRule()
    {
        // Two passes are needed: the first finds a registered class without a rule, the second a
        // rule whose class is not registered, for example after a rename. QVERIFY2 leaves the test
        // at the first mismatch, so a single name is reported per run.
        const QStringList registered = registeredVisuals();
        for (const QString &name : registered)
            QVERIFY2(acceptedParents().contains(name), qPrintable(name + " is not in the placement table"));
        for (const QString &name : acceptedParents().keys())
            QVERIFY2(registered.contains(name), qPrintable(name + " is not registered"));
    }

    // Makes one row for every ordered pair, so n classes give n * n rows, including a class inside
    // itself. VisTabPage in VisTabs is expected to be accepted, since the list of VisTabPage holds
    // VisTabs. The reverse pair is refused, since structural, the list of VisTabs, has no
    // VisTabPage. VisTabs in VisTabs is accepted, because structural names VisTabs itself.
    void placement_data()
    {
        QTest::addColumn<QString>("parentClass");
        QTest::addColumn<QString>("childClass");
        QTest::addColumn<bool>("accepted");
        const QStringList names = acceptedParents().keys();
        for (const QString &parent : names) {
            for (const QString &child : names) {
                QTest::addRow("%s in %s", qPrintable(child), qPrintable(parent))
                    << parent << child << acceptedParents().value(child).contains(parent);
            }
        }
    }

    void placement()
    {
        QFETCH(QString, parentClass);
        QFETCH(QString, childClass);
        QFETCH(bool, accepted);
        registerComponentClasses();
        // The parent is held by a smart pointer but the child is not: once addChild accepts the
        // child it belongs to the parent, and a second owner would delete it twice.
        std::unique_ptr<Component> parent(createComponent(parentClass.toLatin1().constData()));
        Component *child = createComponent(childClass.toLatin1().constData());
        QVERIFY(parent);
        QVERIFY(child);

        // The editor asks first (mode 1), the add asks again for real.
        QCOMPARE(parent->canAddChild(child) && child->canBeChildOf(parent.get(), 1), accepted);
        // addChild returns the child itself on success, so comparing the pointers tells acceptance
        // from refusal.
        QCOMPARE(parent->addChild(child) == child, accepted);
        QCOMPARE(child->parent() == parent.get(), accepted);
        // A refused add must leave the parent empty, and an accepted one must add exactly one
        // entry.
        QCOMPARE(parent->childCount(), accepted ? 1 : 0);
        if (!accepted)
            delete child;
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
WEM_TEST_MAIN(TestVisualPlacement)
#include "tst_visualplacement.moc"
