/*
 * Keeps one process-wide list of component meta-objects, sorted by the place of their class name
 * in a fixed table, and makes components from it by name. Registration finds the rank of a class
 * and inserts it there, so listing is a plain copy and a lookup is a scan from the front. Creation
 * builds on that lookup and then on Qt's meta-object constructor call. registerComponentClasses()
 * has to run before names can be found; it also registers the value types that properties use.
 */
#include "core/classregistry.h"

#include "core/component.h"
#include "core/wemlink.h"
#include "core/wemmessagedescription.h"
#include "core/wemparameter.h"
#include "core/wempositionset.h"
#include "propedit/enumpropertytext.h"

#include <QHash>
#include <QMetaType>
#include <cstring>

namespace {

// The creatable classes in their canonical order: the editor's class pickers list them
// so, whatever order the subsystem folders register in.
const char *const canonicalClassNames[] = {
    "WemProject", "EquipmentProject", "EquipmentGroup", "EquipmentUnit", "EqMCHB", "EqMDTA",
    "EqZDVA", "EqZDVT", "EqTelega", "EqFreqDlt", "EqButton", "EqVarSet", "EqParameters",
    "EqMessages", "EqTRM20x", "EqCycleVar", "EqDA301", "EqSEQCSet", "EqRouteDevsState",
    "EqRFIDReader", "EqTPDV", "EqTermoSK", "EqTermoMbST5", "EqTermoMbBOT", "EqTermoPdv",
    "VisualProject", "VisPageBox", "VisTabs", "VisTabPage", "VisPanel", "VisLayoutPage",
    "WemInfoPanel", "WemToolsPanel", "WemCtrlButton", "VisToolLabel", "VisReportPage",
    "VisUserExAdmin", "WemUnit", "VisMCHA", "VisMdta", "VisTPdv", "VisZDVA", "VisZDVT",
    "VisZDVTLabel", "VisMchLabel", "VisMchImage", "VisSvgSU", "VisButton", "VisButtonExt",
    "VisLabel", "VisText", "VisLevel", "VisRadioButton", "VisTelega", "VisTelegaCtrl",
    "VisDLT", "VisComboBox", "VisCheckBox", "VisIndicator", "VisIndicFlow", "VisIndicWeigh",
    "VisIndicValue", "VisTRM20x", "VisDynamicPic", "VisDA301", "VisBunker", "VisMsgCase",
    "VisTermoSK", "VisTermoPdv", "VisTermoReport", "VisDbLabel", "VisSEQCButton",
    "VisRouteDevsState", "VisGroupCtrl", "VisAdminCtrl", "VisStartRouteCtrl",
    "VisStopRouteCtrl", "VisUniversalCtrl", "VisPQMCtrl", "VisProcessCtrl",
    "VisGraphController", "VisChangeRouteCtrl", "VisTagHistoryController",
    "BunkerStateController", "VisGroupTest", "VisSequencedTest", "VisEditorsGroup",
    "VisUnitEditor", "VisParametersEditor", "VisTelegaCtrlEditor", "VisTermoSKEditor",
    "VisAdminSettingsEditor", "VisAETnSvr", "VisAEKvBusClient", "VisAEBaseDB",
    "VisAEFirebirdDB", "VisAEIBPPDB", "VisAEFbUserEx", "VisAEApplication",
    "VisAEVisualProject", "VisAETagTbl", "VisAECompsProbl", "VisAEExtProgram",
    "VisAEManagerPrc", "VisAETrends", "VisAETagsList", "VisAEComPorts", "VisAEUsers",
    "VisAEUserEx", "VisAEReportPage", "VisAETermoST5", "VisAESEQCEditor", "VisColoredTable",
    "VisAEAddressEditor", "VisSimpleLine", "VisRouteLine", "VisTesterMdlFind",
    "VisTesterModules", "VisTesterMdlRKS", "VisTesterMdlDat", "VisWorkPlaceGroup",
    "VisWorkPlace", "DataProvidersGroup", "ComPort", "CpmDIO4", "CpmRKS3", "CpmDat3",
    "CpmDOUTTester", "CpmTermo5", "CpmTermoMLN", "TnSvrTcpClient", "KvBusClient",
    "DpFirebirdDB", "DpIBPPDB", "DpFBUserEx", "MessageProcessModul", "DpIBPBunkDB",
    "DpBaseDB", "DpTermoArc", "DpTermoDB", "ShowCurrentMessagesList", "VisJournalEditor",
    "AcSvetofor", "ServicesManager", "ServicesGroup", "CServiceUnit", "ExtProcess",
};
const int canonicalClassCount = int(sizeof canonicalClassNames / sizeof canonicalClassNames[0]);
// Checks the length alone: adding or removing a name means changing this number too.
static_assert(sizeof canonicalClassNames / sizeof canonicalClassNames[0] == 147, "every creatable class once");

// Rank of a class name in the canonical order; classes outside it rank after all.
int canonicalRank(const char *className)
{
    // Built at the first call and kept. The keys are QByteArray, so names compare by content and
    // not by pointer.
    static const QHash<QByteArray, int> ranks = [] {
        QHash<QByteArray, int> table;
        for (int i = 0; i < canonicalClassCount; ++i)
            table.insert(QByteArray(canonicalClassNames[i]), i);
        return table;
    }();
    // The rank is the index in the table: "WemProject" gives 0, "EquipmentProject" 1. A name
    // outside the table gives 147, one past the last index, and so sorts behind the listed ones.
    return ranks.value(QByteArray(className), canonicalClassCount);
}

struct Registry
{
    // The meta-object is borrowed, never deleted here; the rank is stored so that an insertion
    // need not look up the names again.
    struct Entry
    {
        const QMetaObject *meta;
        int rank;
    };
    QList<Entry> entries; // sorted by rank; equal ranks in registration order
    // Kept apart from the list being empty, because registerComponentClass() may add entries
    // before the folders have been asked.
    bool filled = false;
};

// Made at first use, so a registration during static initialisation would already find it
// constructed.
Registry &registry()
{
    static Registry instance;
    return instance;
}

// Registers T under the given name with Qt and passes the resulting type id on with the same name
// to the property-type table.
template<typename T>
void registerValueType(const char *name)
{
    registerUserPropertyType(QString::fromLatin1(name), qRegisterMetaType<T>(name));
}

// QList types are walkable by themselves once registered; WemPositionSet derives from
// QList<QPoint>, which Qt does not recognise as a container, so it gets the conversion here.
void registerPositionSetAsSequence()
{
    const int from = qMetaTypeId<WemPositionSet>();
    const int to = qMetaTypeId<QtMetaTypePrivate::QSequentialIterableImpl>();
    // registerComponentClasses() may run more than once, and Qt warns about a converter registered
    // twice.
    if (!QMetaType::hasRegisteredConverterFunction(from, to))
        QMetaType::registerConverter<WemPositionSet, QtMetaTypePrivate::QSequentialIterableImpl>(
            QtMetaTypePrivate::QSequentialIterableConvertFunctor<WemPositionSet>());
}

} // namespace

// Refuses null and also a class that does not derive from Component; neither changes the list.
bool registerComponentClass(const QMetaObject *meta)
{
    if (!meta || !meta->inherits(&Component::staticMetaObject))
        return false;
    const int rank = canonicalRank(meta->className());
    QList<Registry::Entry> &entries = registry().entries;
    int at = entries.size();
    // Walks back past strictly higher ranks. With ranks 0, 5, 147 and a new 5 it stops at position
    // 2, behind the 5 already there, which keeps equal ranks in registration order.
    while (at > 0 && entries.at(at - 1).rank > rank)
        --at;
    entries.insert(at, {meta, rank});
    return true;
}

QList<const QMetaObject *> componentClasses()
{
    QList<const QMetaObject *> classes;
    for (const Registry::Entry &entry : qAsConst(registry().entries))
        classes.append(entry.meta);
    return classes;
}

const QMetaObject *findComponentClass(const char *className)
{
    if (!className)
        return nullptr;
    // A scan from the front, so of two entries with one name the earlier registered is found.
    for (const Registry::Entry &entry : qAsConst(registry().entries)) {
        if (std::strcmp(entry.meta->className(), className) == 0)
            return entry.meta;
    }
    return nullptr;
}

void registerComponentClasses()
{
    Registry &r = registry();
    if (!r.filled) {
        // Set before the calls below, so that a call back into this function from one of them
        // would not start the filling again.
        r.filled = true;
        // One call per subsystem folder goes here, e.g. registerEquipmentClasses();
        registerAppClasses();
        registerEquipmentClasses();
        registerVisualClasses();
        registerDbClasses();
        registerUsersClasses();
        registerCommClasses();
        registerMessagesClasses();
        registerRoutesClasses();
        registerAdminClasses();
        registerReportsClasses();
        registerThermoClasses();
    }

    // Outside the condition, hence repeated on each call; for a type it already knows,
    // qRegisterMetaType returns the same id.
    registerValueType<WemLink>("WemLink");
    registerValueType<WemLinkList>("WemLinkList");
    registerValueType<WemParameterList>("WemParameterList");
    registerValueType<WemMessageDescriptionList>("WemMessageDescriptionList");
    registerValueType<WemPositionSet>("WemPositionSet");
    registerPositionSetAsSequence();
}

// Both parts go together: with the flag left set, the next registerComponentClasses() would leave
// the list empty. The value types stay registered.
void clearComponentClasses()
{
    registry().entries.clear();
    registry().filled = false;
}

Component *createComponent(const char *className, ComponentCreation *outcome)
{
    // Stands in when the caller wants no outcome, so the code below can write the result without
    // testing for null.
    ComponentCreation unused;
    ComponentCreation &result = outcome ? *outcome : unused;
    const QMetaObject *meta = findComponentClass(className);
    if (!meta) {
        result = ComponentCreation::UnknownClass;
        return nullptr;
    }
    // Null when the class has no invokable constructor that takes no arguments.
    QObject *made = meta->newInstance();
    auto *component = qobject_cast<Component *>(made);
    if (!component) {
        // Reached with null, where delete does nothing, or with an object that is no Component and
        // would otherwise leak.
        delete made;
        result = ComponentCreation::CreationFailed;
        return nullptr;
    }
    result = ComponentCreation::Created;
    return component;
}
