// A copy made by the editor equals its original in every stored property that its class
// copies, for every class of the registry (a class added later is covered by itself); the
// table below lists, by class, what a class's copy leaves out.

#include "admin/visadminsettingseditor.h"
#include "core/classregistry.h"
#include "core/component.h"
#include "core/passwordhash.h"
#include "core/wemlink.h"
#include "core/wemmessagedescription.h"
#include "core/wemparameter.h"
#include "core/wempositionset.h"
#include "editor/projecteditor.h"
#include "tests/editor/unitplant.h"
#include "tests/support/modalscript.h"
#include "tests/support/testcomponents.h"
#include "tests/support/wemtest.h"
#include "editor/comptreemodel.h"
#include "visual/visadminctrl.h"
#include "visual/viseditorsgroup.h"
#include "visual/visgroupctrl.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPoint>
#include <QSize>

#include <memory>

namespace {

// The stored properties that a class's copy does not take from its original, by class
// name: most classes copy a chosen few of their settings, and many (providers, controllers,
// a project's screens) only their children and actions. A class that is not listed copies
// all of its stored properties; what a base class copies its subclasses copy too (a
// settings panel's title, a device's tag name).
const QHash<QString, QStringList> &uncopiedProperties()
{
    // Built once, on the first call, and shared by reference from then on. An entry only lifts the
    // check for a property: nothing fails if the class does copy it after all. Entries go by exact
    // class name, so a subclass does not take over the row of its base and needs its own where it
    // leaves out the same properties.
    static const QHash<QString, QStringList> table = {
        {"WemProject", {"messageStore"}},
        {"EquipmentProject", {"beepTagName"}},
        {"EquipmentGroup", {"beepTagName"}},
        {"EqMDTA", {"valuePointPos", "strAlias"}},
        {"EqZDVA", {"closedName", "openedName"}},
        {"EqZDVT", {"directionNames"}},
        {"EqButton", {"dataProvider"}},
        {"EqTRM20x", {"vOverName", "vBellowName", "iDecPnt"}},
        {"EqCycleVar", {"dataProvider", "tagValue"}},
        {"EqSEQCSet", {"getHost", "getPath", "getUser", "getPassword"}},
        {"EqRouteDevsState", {"tagPath", "tagRoot", "dataProvider", "title", "tagRootId", "tagName", "procsMDTA"}},
        {"VisualProject",
         {"pos", "size", "runInFullScreen", "userInfoProvider", "dontUseMessDB", "userEx", "useUserEx", "logUserEx",
          "place", "cardReader", "additionalScrens"}},
        {"VisPageBox", {"currentPage"}},
        {"VisTabs", {"useScroll", "currentPage"}},
        {"VisReportPage", {"reportsPath"}},
        {"VisUserExAdmin", {"userEx", "cardReader"}},
        {"VisZDVTLabel", {"font"}},
        {"VisButton", {"iValue"}},
        {"VisButtonExt",
         {"font", "textColor", "backgroundColor", "valSelected", "valUnselected", "checkable", "cmdScript",
          "refreshScript", "styleSheet"}},
        {"VisText", {"textFileName", "textFileDir"}},
        {"VisIndicFlow", {"text"}},
        {"VisIndicWeigh", {"text"}},
        {"VisTRM20x", {"decimalPnt", "colorOk", "colorNoCon", "colorOver", "colorBelow", "needPoint", "autoSize"}},
        // The copy takes the size only as the one to show without the automatic size,
        // which it does not take.
        {"VisDynamicPic", {"autoSize", "imageSize", "zeroPoint", "size"}},
        {"VisTermoReport", {"reportsPath", "equipment", "dataBase", "query"}},
        {"VisDbLabel", {"db", "query", "queryUpdate", "queryOptions", "valueEditor", "editorType", "editorOptions"}},
        {"VisSEQCButton", {"iValue", "cmd", "tagPath"}},
        {"VisUniversalCtrl", {"defTextMessage", "defObjName", "textColor", "backgroundColor"}},
        {"VisPQMCtrl", {"messageType", "messageObject", "textColor", "backgroundColor", "privilege"}},
        {"VisProcessCtrl", {"cmdLine", "cmdParams", "winCaption"}},
        {"BunkerStateController", {"dataprovider", "usageButtons", "usedVisBunks"}},
        {"VisSequencedTest", {"usedEqus"}},
        {"VisColoredTable", {"size", "rowcount", "colcount", "prependRows", "tagsInReverse"}},
        {"VisSimpleLine", {"centerH"}},
        {"VisTesterMdlFind", {"pos", "size"}},
        {"VisTesterModules", {"pos", "size", "module"}},
        {"VisTesterMdlRKS", {"size", "pos", "moduleTest", "moduleRks"}},
        {"VisTesterMdlDat", {"size", "pos", "moduleTest", "moduleDat"}},
        {"ComPort", {"enable", "emulation"}},
        {"CpmDIO4", {"adress", "enable", "emulate", "timeOut"}},
        {"CpmRKS3", {"adress", "enable", "emulate", "timeOut"}},
        {"CpmDat3", {"adress", "enable", "emulate", "timeOut"}},
        {"CpmDOUTTester", {"adress", "enable", "emulate", "timeOut"}},
        {"CpmTermo5", {"enable", "emulate", "timeOut"}},
        {"CpmTermoMLN", {"enable", "emulate", "timeOut", "sens00"}},
        {"TnSvrTcpClient", {"hostName", "hostPort", "tagFilter"}},
        {"KvBusClient", {"hostName", "hostPort", "tagFilter"}},
        {"DpFirebirdDB", {"host", "dbMessages", "dbTags", "dbUserName", "dbPassword"}},
        {"DpIBPPDB", {"host", "dbMessages", "dbTags", "dbUserName", "dbPassword"}},
        {"DpFBUserEx", {"host", "dbName", "userName", "password"}},
        {"MessageProcessModul", {"rulesSource", "tagsSource", "messageConfig"}},
        {"DpIBPBunkDB", {"host", "dbPath", "dbUserName", "dbPassword"}},
        {"DpBaseDB", {"title", "host", "db", "dbUserName", "dbPassword"}},
        {"DpTermoArc", {"equipment", "dataBase", "period", "recordCount", "startDelay"}},
        {"DpTermoDB", {"host", "dataBase", "userName", "password"}},
        {"ShowCurrentMessagesList", {"mesModul", "beepVarSet"}},
        {"VisJournalEditor", {"firbirdDB"}},
        {"AcSvetofor", {"X", "Y", "tagStateName"}},
        {"ServicesManager", {"roleForPC", "ruleForStart"}},
        {"ServicesGroup", {"roleForPC", "ruleForStart"}},
        {"CServiceUnit", {"getWinCaption"}},
    };
    return table;
}

// Components for the links to point at.
struct LinkTargets
{
    // The links handed out by otherValue() refer to these two objects, so a LinkTargets has to
    // outlive the components that hold such links.
    TestComponent first;
    TestComponent second;
    LinkTargets()
    {
        // Different names, since shown() prints a link by its name and a fault has to tell one
        // target from the other.
        first.setObjectName(QStringLiteral("first"));
        second.setObjectName(QStringLiteral("second"));
    }
};

// Decides both whether a setter took a value and whether a copy matches. The program's own value
// types are unpacked and compared by content instead of leaving them to QVariant. Links count as
// equal when they lead to the same object, so two links whose object() is null are equal whatever
// names they carry.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.userType() == qMetaTypeId<WemLink>() && b.userType() == qMetaTypeId<WemLink>())
        return a.value<WemLink>().object() == b.value<WemLink>().object();
    if (a.userType() == qMetaTypeId<WemLinkList>() && b.userType() == qMetaTypeId<WemLinkList>()) {
        // Order counts: (second, first) does not equal (first, second). The sizes are compared
        // first, which keeps the index within both lists.
        const WemLinkList x = a.value<WemLinkList>();
        const WemLinkList y = b.value<WemLinkList>();
        if (x.size() != y.size())
            return false;
        for (int i = 0; i < x.size(); ++i) {
            if (x.at(i).object() != y.at(i).object())
                return false;
        }
        return true;
    }
    if (a.userType() == qMetaTypeId<WemParameterList>() && b.userType() == qMetaTypeId<WemParameterList>())
        return a.value<WemParameterList>() == b.value<WemParameterList>();
    if (a.userType() == qMetaTypeId<WemMessageDescriptionList>()
        && b.userType() == qMetaTypeId<WemMessageDescriptionList>())
        return a.value<WemMessageDescriptionList>() == b.value<WemMessageDescriptionList>();
    // Cast down to the plain point list, so that the list's own element by element comparison
    // decides.
    if (a.userType() == qMetaTypeId<WemPositionSet>() && b.userType() == qMetaTypeId<WemPositionSet>())
        return static_cast<QList<QPoint>>(a.value<WemPositionSet>()) == static_cast<QList<QPoint>>(b.value<WemPositionSet>());
    // Also reached when only one side is of a type named above.
    return a == b;
}

// Text for the fault messages only; no check depends on it.
QString shown(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<WemLink>())
        return QStringLiteral("link to \"%1\"").arg(value.value<WemLink>().name());
    if (value.userType() == qMetaTypeId<WemLinkList>()) {
        QStringList names;
        for (const WemLink &link : value.value<WemLinkList>())
            names << link.name();
        return QStringLiteral("links to (%1)").arg(names.join(QLatin1Char(',')));
    }
    // Sizes and points are spelled out here, as QVariant has no text form for them: QSize(321,
    // 234) gives "321 x 234".
    if (value.userType() == QMetaType::QSize)
        return QStringLiteral("%1 x %2").arg(value.toSize().width()).arg(value.toSize().height());
    if (value.userType() == QMetaType::QPoint)
        return QStringLiteral("(%1, %2)").arg(value.toPoint().x()).arg(value.toPoint().y());
    if (value.userType() == QMetaType::QColor)
        return value.value<QColor>().name();
    if (value.userType() == QMetaType::QFont)
        return value.value<QFont>().toString();
    if (value.canConvert<QString>())
        return QStringLiteral("\"%1\"").arg(value.toString());
    if (value.canConvert<QStringList>())
        return QStringLiteral("(%1)").arg(value.toStringList().join(QLatin1Char(',')));
    // With only the type's name to show, a fault still says which property differs, but not how.
    return QString::fromLatin1(value.typeName());
}

// A value of the property's type other than current; attempt 0, 1, 2, ... give other
// candidates, for setters that refuse or change some. Invalid when there are no more.
QVariant otherValue(const QMetaProperty &property, const QVariant &current, int attempt, LinkTargets &targets)
{
    // Goes into the text candidates below, so that two text properties of one object normally hold
    // different texts and a copy that mixes them up is noticed.
    const QString name = QString::fromLatin1(property.name());
    // Enumerations come before the tests by type, since their candidates must be taken from the
    // declared keys. With keys 0, 1, 2 and a current value of 1 the candidates are 0 and 2, and
    // attempt 2 ends the search.
    if (property.isEnumType()) {
        const QMetaEnum meta = property.enumerator();
        const int now = current.toInt();
        QList<int> values;
        for (int k = 0; k < meta.keyCount(); ++k) {
            if (meta.value(k) != now)
                values << meta.value(k);
        }
        // An enumeration of one value leaves nothing to tell a copy from a fresh object by.
        if (attempt >= values.size())
            return QVariant();
        // A flag is added to the bits already set: 1 with key 2 gives 3. If the bit was set
        // already the result equals the current value, and the caller's loop simply goes on to the
        // next attempt.
        return QVariant(meta.isFlag() ? (now | values.at(attempt)) : values.at(attempt));
    }
    const int type = property.userType();
    if (type == QMetaType::QString) {
        // The plain number and the dotted text are for setters that do not keep the first, free
        // text.
        const QStringList texts{QStringLiteral("копия ") + name, QStringLiteral("7"), QStringLiteral("a.b")};
        return attempt < texts.size() ? QVariant(texts.at(attempt)) : QVariant();
    }
    if (type == QMetaType::Int || type == QMetaType::UInt || type == QMetaType::Long || type == QMetaType::LongLong
        || type == QMetaType::Short || type == QMetaType::UShort || type == QMetaType::ULong
        || type == QMetaType::ULongLong) {
        // The fixed numbers serve setters with a limited range. If the default is 100 and the
        // setter cuts off at 100, the first candidate 103 changes nothing and the next one, 1,
        // does. A candidate may happen to equal the current value; that only costs one more
        // attempt.
        const QList<qlonglong> numbers{current.toLongLong() + 3, 1, 2, 5, 100};
        if (attempt >= numbers.size())
            return QVariant();
        // Held as a 64-bit number first, then converted to the property's own type, so one list
        // serves all the integer types.
        QVariant value(numbers.at(attempt));
        value.convert(type);
        return value;
    }
    if (type == QMetaType::Double || type == QMetaType::Float) {
        // Halves are exact in binary, so 2.5 and 0.5 pass through a float property and back
        // without a rounding difference that sameValue() would take for a change.
        const QList<double> numbers{current.toDouble() + 1.5, 2.5, 0.5};
        if (attempt >= numbers.size())
            return QVariant();
        QVariant value(numbers.at(attempt));
        value.convert(type);
        return value;
    }
    if (type == QMetaType::QSize) {
        // Width and height differ, so a copy that swaps them does not pass.
        const QList<QSize> sizes{QSize(321, 234), QSize(123, 45)};
        return attempt < sizes.size() ? QVariant(sizes.at(attempt)) : QVariant();
    }
    if (type == QMetaType::QPoint) {
        const QList<QPoint> points{QPoint(120, 80), QPoint(13, 17)};
        return attempt < points.size() ? QVariant(points.at(attempt)) : QVariant();
    }
    // The types from here on have a single candidate; a second attempt means that the setter did
    // not keep it.
    if (attempt > 0)
        return QVariant();
    switch (type) {
    case QMetaType::Bool:
        return QVariant(!current.toBool());
    case QMetaType::QChar:
        // The second character is needed only where the default is already the first.
        return QVariant(QChar(current.toChar() == QLatin1Char('#') ? QLatin1Char('$') : QLatin1Char('#')));
    case QMetaType::QStringList:
        return QVariant(QStringList{QStringLiteral("первый ") + name, QStringLiteral("второй")});
    case QMetaType::QColor:
        // A fixed colour: a class whose default is this very colour would be reported as
        // unsettable.
        return QVariant(QColor(12, 34, 56));
    case QMetaType::QFont: {
        // Starts from the default font, so that family and other traits stay valid. pointSize() is
        // -1 for a font sized in pixels, hence the 17; otherwise 9 becomes 14. The weight is
        // switched too, so the font still differs if the setter holds the size fixed.
        QFont font = current.value<QFont>();
        font.setPointSize(font.pointSize() > 0 ? font.pointSize() + 5 : 17);
        font.setBold(!font.bold());
        return QVariant(font);
    }
    default:
        break;
    }
    // The ids of the program's own types are given out at run time, so they cannot be case labels
    // in the switch above.
    if (type == qMetaTypeId<WemLink>())
        return QVariant::fromValue(WemLink(&targets.first));
    // Two links, against the order in which the targets are declared: a copy that keeps only one
    // link, or turns the list round, is caught.
    if (type == qMetaTypeId<WemLinkList>())
        return QVariant::fromValue(WemLinkList{WemLink(&targets.second), WemLink(&targets.first)});
    // Several fields are filled, so that the parameter does not pass for an empty one.
    if (type == qMetaTypeId<WemParameterList>()) {
        WemParameter parameter;
        parameter.name = QStringLiteral("Скорость");
        parameter.tagName = QStringLiteral("Speed");
        parameter.transform = QStringList{QStringLiteral("/10")};
        parameter.decimals = 1;
        return QVariant::fromValue(WemParameterList{parameter});
    }
    if (type == qMetaTypeId<WemMessageDescriptionList>()) {
        WemMessageDescription message;
        message.text = QStringLiteral("Авария");
        message.tagName = QStringLiteral("Alarm");
        message.rule = 2;
        message.value = 5;
        return QVariant::fromValue(WemMessageDescriptionList{message});
    }
    if (type == qMetaTypeId<WemPositionSet>())
        return QVariant::fromValue(WemPositionSet{QPoint(1, 2), QPoint(30, 40)});
    // A property of a type not handled above ends up in Made::unsettable and fails the test by
    // name. A new property type therefore needs a candidate here, and a comparison in sameValue()
    // if QVariant's own does not suit it.
    return QVariant();
}

// The stored properties a copy could carry: every one but the name, which the paste gives.
QList<QMetaProperty> copiedKinds(const QMetaObject *meta)
{
    // propertyCount() takes in the inherited properties, so each class is checked for those of its
    // bases as well.
    QList<QMetaProperty> properties;
    for (int p = 0; p < meta->propertyCount(); ++p) {
        const QMetaProperty property = meta->property(p);
        if (property.isStored() && property.isWritable() && qstrcmp(property.name(), "objectName") != 0)
            properties << property;
    }
    return properties;
}

// What madeWithOtherValues() hands back. The component is null when the registry could not make
// one, and outcome then holds what createComponent() reported.
struct Made
{
    std::unique_ptr<Component> component;
    ComponentCreation outcome = ComponentCreation::Created;
    QStringList unsettable; // stored properties that no value of the test moves off their default
};

// A component of the class whose every stored property (but its name) holds a value
// other than a fresh one's. Twice over: a property may take a value only once another
// allows it (a size once the automatic size is off).
Made madeWithOtherValues(const QMetaObject *meta, const Component *fresh, LinkTargets &targets)
{
    Made made;
    made.component.reset(createComponent(meta->className(), &made.outcome));
    if (!made.component)
        return made;
    Component *c = made.component.get();
    // Set by hand, as copiedKinds() leaves the name out of the loop below.
    c->setObjectName(QStringLiteral("original"));
    const QList<QMetaProperty> properties = copiedKinds(meta);
    // The second pass touches only what still equals the default, whether because the setter
    // refused it at first or because a later write put it back.
    for (int pass = 0; pass < 2; ++pass) {
        for (const QMetaProperty &property : properties) {
            // The default is read from the untouched object, not from c, where writing one
            // property may already have changed another.
            const QVariant unset = property.read(fresh);
            // The value read back decides, not the result of write(). For a default of 0 and a
            // setter that refuses anything above 2, attempt 0 writes 3 and changes nothing,
            // attempt 1 writes 1 and the loop ends. A property that already differs is not written
            // at all. The loop is finite because otherValue() runs out of candidates.
            for (int attempt = 0; sameValue(property.read(c), unset); ++attempt) {
                const QVariant value = otherValue(property, unset, attempt, targets);
                if (!value.isValid())
                    break;
                property.write(c, value);
            }
        }
    }
    // Checked only after both passes, since any write may have moved an earlier property back to
    // its default.
    for (const QMetaProperty &property : properties) {
        if (sameValue(property.read(c), property.read(fresh)))
            made.unsettable << QString::fromLatin1(property.name());
    }
    return made;
}

QStringList classNames()
{
    QStringList names;
    for (const QMetaObject *meta : componentClasses())
        names << QString::fromLatin1(meta->className());
    return names;
}

} // namespace

class TestComponentCopies : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the data functions, so the registry is filled by the time
    // classNames() reads it.
    void initTestCase() { registerComponentClasses(); }

    // One row for each registered class, so a class that fails does not hide the others.
    void copyHoldsWhatItsClassCopies_data()
    {
        QTest::addColumn<QString>("className");
        for (const QString &name : classNames())
            QTest::newRow(qPrintable(name)) << name;
    }

    void copyHoldsWhatItsClassCopies()
    {
        QFETCH(QString, className);
        const QMetaObject *meta = findComponentClass(className.toLatin1().constData());
        QVERIFY(meta);
        // Declared before the components, and so destroyed after them: their links point into it.
        LinkTargets targets;
        ComponentCreation outcome = ComponentCreation::Created;
        // Stays unwritten throughout; it is the measure of what counts as a default.
        std::unique_ptr<Component> fresh(createComponent(meta->className(), &outcome));
        if (!fresh) {
            // An abstract class of the registry: the editor makes none of it, so no copy.
            QCOMPARE(outcome, ComponentCreation::CreationFailed);
            QSKIP("the registry makes no object of this class");
        }
        Made original = madeWithOtherValues(meta, fresh.get(), targets);
        QVERIFY(original.component);
        // The clone has no parent here, so the test owns it and deletes it.
        std::unique_ptr<Component> copy(ProjectEditor::cloneComponent(original.component.get()));
        QVERIFY(copy);
        // The very same class, not a base of it: the properties read below are those of meta.
        QCOMPARE(copy->metaObject(), meta);

        // An unlisted class gives an empty list, so all of its properties are checked.
        const QStringList uncopied = uncopiedProperties().value(className);
        // Collected rather than stopped at the first, so that one run names every property the
        // class's copy misses.
        QStringList faults;
        for (const QMetaProperty &property : copiedKinds(meta)) {
            const QString name = QString::fromLatin1(property.name());
            if (uncopied.contains(name))
                continue;
            const QVariant had = property.read(original.component.get());
            const QVariant got = property.read(copy.get());
            // A single-valued enumeration has nothing else to hold.
            const bool onlyValue = property.isEnumType() && property.enumerator().keyCount() < 2;
            // A property stuck at its default proves nothing: original and copy would agree even
            // if the copy never took it. It is therefore a fault in itself, unless the enumeration
            // has no second value.
            if (original.unsettable.contains(name) && !onlyValue)
                faults << QStringLiteral("%1: no value of the test moves it off its default").arg(name);
            else if (!sameValue(got, had))
                faults << QStringLiteral("%1: the copy holds %2, the original %3").arg(name, shown(got), shown(had));
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1String("; "))));
    }

    // Every row of the table names a class of the registry and stored properties of it.
    void uncopiedTableNamesStoredProperties()
    {
        // Without this check a row left behind by a renamed class or property would go unnoticed,
        // as the copy test only looks names up.
        const QHash<QString, QStringList> &table = uncopiedProperties();
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            const QMetaObject *meta = findComponentClass(it.key().toLatin1().constData());
            QVERIFY2(meta, qPrintable(it.key()));
            for (const QString &name : it.value()) {
                // Inherited properties are found too. The index is -1 for an unknown name, so it
                // is tested before the property is fetched.
                const int index = meta->indexOfProperty(name.toLatin1().constData());
                QVERIFY2(index >= 0 && meta->property(index).isStored(), qPrintable(it.key() + QLatin1Char('.') + name));
            }
        }
    }

    // Copied and pasted in the editor, a settings panel keeps its title, and a panel that
    // edits another object the link to it.
    void pastedPanelKeepsTitleAndLink_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("link");
        // An empty link column means that only the title is checked.
        for (const char *name : {"VisAECompsProbl", "VisAEExtProgram", "VisAEUsers", "VisAEApplication", "VisAETnSvr"})
            QTest::newRow(name) << QString::fromLatin1(name) << QString();
        // The second column names the property that holds the link.
        QTest::newRow("VisAEVisualProject") << "VisAEVisualProject" << "visualProject";
        QTest::newRow("VisAEFbUserEx") << "VisAEFbUserEx" << "userExDB";
    }

    void pastedPanelKeepsTitleAndLink()
    {
        QFETCH(QString, className);
        QFETCH(QString, link);
        unitplant::EditedPlant e(QStringLiteral("panels"));
        QVERIFY(e.loaded);
        Component *screens = e.at(QStringLiteral("Screens"));
        auto *group = new VisEditorsGroup;
        QVERIFY(e.editor.insertComponent(group, screens));
        auto *admin = new VisAdminSettingsEditor;
        QVERIFY(e.editor.insertComponent(admin, group));
        Component *panel = createComponent(className.toLatin1().constData());
        QVERIFY(panel);
        // Title and link are set before the panel enters the project, so the copy is taken from a
        // panel already complete.
        panel->setProperty("title", QStringLiteral("Настройки места"));
        // Any component serves as the one the panel edits.
        if (!link.isEmpty())
            QVERIFY(panel->setProperty(link.toLatin1().constData(), QVariant::fromValue(WemLink(screens))));
        QVERIFY(e.editor.insertComponent(panel, admin));

        // Copy and paste both act on the selection: first the panel as the source, then its parent
        // as the place to paste into.
        e.editor.selectComponent(panel);
        e.editor.componentCopy();
        e.editor.selectComponent(admin);
        // The answer has to be waiting before the paste, which opens its dialog from inside the
        // call.
        ModalScript modals;
        modals.answer(QDialog::Rejected); // the names as the copy was made
        e.editor.componentPaste();
        // Exactly one dialog: none would leave the answer unused, and a second would not have been
        // provided for.
        QCOMPARE(modals.seen().size(), 1);
        // The paste leaves the new component current. It must differ from the panel, or the
        // comparisons below would compare the panel with itself.
        Component *copy = e.editor.currentComponent();
        QVERIFY(copy && copy != panel);
        QCOMPARE(copy->metaObject(), panel->metaObject());
        QCOMPARE(copy->parent(), admin);
        QCOMPARE(copy->property("title").toString(), QStringLiteral("Настройки места"));
        if (!link.isEmpty())
            QCOMPARE(copy->property(link.toLatin1().constData()).value<WemLink>().object(), screens);
    }

    // However the editor copies an administration guard, alone or within its group, the
    // copy asks for the original's password, not the station's default.
    void copiedGuardKeepsItsPassword_data()
    {
        // The path selects the branch of the test that makes the copy; what is checked afterwards
        // is the same for all four.
        QTest::addColumn<QString>("path");
        QTest::newRow("copy and paste of the guard") << "guard";
        QTest::newRow("copy and paste of its group") << "group";
        QTest::newRow("the tree's copy of its group") << "tree";
        QTest::newRow("a clone of its group") << "clone";
    }

    void copiedGuardKeepsItsPassword()
    {
        QFETCH(QString, path);
        unitplant::EditedPlant e(QStringLiteral("guards"));
        QVERIFY(e.loaded);
        Component *screens = e.at(QStringLiteral("Screens"));
        auto *group = new VisGroupCtrl;
        QVERIFY(e.editor.insertComponent(group, screens));
        auto *guard = new VisAdminCtrl;
        // Kept in a variable, since the copy is compared with this exact stored text and not with
        // the password itself.
        const QString hash = PasswordHash::hash(QStringLiteral("смена-7"));
        guard->setAdminPassword(hash);
        QVERIFY(e.editor.insertComponent(guard, group));

        Component *copy = nullptr;
        if (path == "tree") {
            // A new group is handed over together with the one to copy from, so the guard looked
            // for below has to come from this call.
            auto *made = new VisGroupCtrl;
            QVERIFY(e.editor.model()->addComponent(made, screens, group));
            copy = made;
        } else if (path == "clone") {
            // The clone comes back outside the project, so it is put under the screens by hand.
            copy = ProjectEditor::cloneComponent(group);
            QVERIFY(screens->addChild(copy));
        } else {
            // The cast gives both arms of the conditional a common type; pointers to two unrelated
            // classes would not compile.
            e.editor.selectComponent(path == "guard" ? static_cast<Component *>(guard) : group);
            e.editor.componentCopy();
            // The copy goes where its original sits: a guard into the group, a group under the
            // screens.
            e.editor.selectComponent(path == "guard" ? static_cast<Component *>(group) : screens);
            ModalScript modals;
            modals.answer(QDialog::Rejected); // the names as the copy was made
            copy = e.editor.componentPaste();
        }
        QVERIFY(copy && copy != group && copy != guard);
        // In the guard's own row the copy is the guard; in the others it is the first child of the
        // copied group, whose original holds nothing else. A child of another class gives null and
        // fails the next check.
        auto *copiedGuard = path == "guard" ? qobject_cast<VisAdminCtrl *>(copy)
                                            : qobject_cast<VisAdminCtrl *>(copy->child(0));
        QVERIFY(copiedGuard);
        QCOMPARE(copiedGuard->adminPassword(), hash);
        // The stored hash alone would not show which password the copy goes by, so the effective
        // one is compared too.
        QCOMPARE(copiedGuard->effectivePassword(), hash);
        // Copying must leave the original as it was.
        QCOMPARE(guard->adminPassword(), hash);
    }
};

WEM_TEST_MAIN(TestComponentCopies)
#include "tst_componentcopies.moc"
