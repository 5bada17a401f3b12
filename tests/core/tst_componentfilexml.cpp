/*
 * Runs as a Qt Test program that loads component trees from XML, saves them again, and checks the
 * property values, file bytes, log entries and message boxes that result. A slot ending in _data
 * fills the rows that the slot of the same name fetches one at a time. The helpers above the class
 * build small input files in the working folder, flatten a tree to text, and place an object on
 * shown screens. Loading takes two steps, in this order: load() builds the tree and sets plain
 * values, then resolveLinks() on the same reader connects links and actions. Several tests reuse
 * file names in the working folder, so a file is written anew before it is read.
 */
#include "tests/support/classlogspy.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/modalscript.h"
#include "tests/support/testallproperties.h"
#include "tests/support/logcapture.h"
#include "tests/support/longnamequote.h"
#include "tests/support/threadcputime.h"
#include "tests/support/wemtest.h"

#include "core/classregistry.h"
#include "core/componentclipboardxml.h"
#include "core/componentfilexml.h"
#include "core/filetext.h"
#include "core/wemaction.h"
#include "core/wemsystemlogger.h"
#include "visual/visbase.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QFile>
#include <QMap>
#include <QMetaProperty>
#include <QPointer>
#include <QRegularExpression>
#include <cerrno>
#include <functional>
#include <memory>

namespace {

// The environment variable WEM_TEST_DATA replaces the folder compiled in, so a built test can run
// against data kept elsewhere. Its value is taken as it stands: a variable that is set but empty
// does not fall back to the default, and the path then starts at "/projectfiles/".
QString dataFile(const QString &name)
{
    return qEnvironmentVariable("WEM_TEST_DATA", QStringLiteral(WEM_TEST_DATA_DIR)) + QStringLiteral("/projectfiles/") + name;
}

// A file that cannot be opened gives an empty array, the same as an empty file. Two missing files
// would therefore compare equal, which is why the tests check the result of save() before they
// compare what was written.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY returns from this helper only: the test is marked failed, but its caller goes on.
// Truncate matters because names are reused, as the tail of a longer older file would otherwise
// stay behind the new text. The QFile is closed as it goes out of scope, so the bytes are in the
// file when the caller opens it.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A file in the working folder holding a root element with the given content.
QString rootFile(const QString &name, const QByteArray &content, const QByteArray &rootClass = "TestAllProperties")
{
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<object class=\"" + rootClass
                           + "\" name=\"Root\">\n" + content + "\n</object>\n";
    // The path is handed back so that a call can stand directly as the argument of load().
    writeBytes(name, xml);
    return name;
}

// Links are compared as the full name of their target, since two loads give two trees with
// different pointers. A link that points at nothing reads "(none)", which keeps its place visible
// in a joined list.
QString linkTarget(const QVariant &value)
{
    const WemLink link = value.value<WemLink>();
    return link.object() ? link.object()->fullName() : QStringLiteral("(none)");
}

// Turns a property's value into text that two trees can be compared by. The enumeration check
// comes first so that a value without a key still shows as its number, for instance -1. A
// default-constructed QMetaProperty may be passed for a value that is no enumeration: it answers
// false there, and the type of the variant alone decides.
QString valueText(const QMetaProperty &property, const QVariant &value)
{
    const int type = value.userType();
    if (property.isEnumType())
        return QString::number(value.toInt());
    if (type == qMetaTypeId<WemLink>())
        return linkTarget(value);
    // Entries are joined in order, and an entry without a target stays in the text as "(none)", so
    // a list that lost an entry differs from one whose entry found nothing.
    if (type == qMetaTypeId<WemLinkList>()) {
        QStringList targets;
        for (const WemLink &link : value.value<WemLinkList>())
            targets << linkTarget(QVariant::fromValue(link));
        return targets.join(QLatin1Char(','));
    }
    if (type == qMetaTypeId<WemParameterList>()) {
        QStringList texts;
        // A null name and an empty one both print as nothing, so the second field says which it
        // is: "null" or "set". The six texts go into one arg() call, which replaces them at once,
        // so a percent sign inside one value is not taken for the place of the next.
        for (const WemParameter &p : value.value<WemParameterList>())
            texts << QStringLiteral("{%1|%2|%3|%4|%5|%6}")
                         .arg(p.name, p.name.isNull() ? "null" : "set", p.tagName, p.transform.join('/'),
                              p.values.join('/'), QString::number(p.decimals));
        return texts.join(QLatin1Char(','));
    }
    if (type == qMetaTypeId<WemMessageDescriptionList>()) {
        QStringList texts;
        for (const WemMessageDescription &d : value.value<WemMessageDescriptionList>())
            texts << QStringLiteral("{%1|%2|%3|%4}").arg(d.text, d.tagName).arg(d.rule).arg(d.value);
        return texts.join(QLatin1Char(','));
    }
    if (type == qMetaTypeId<WemPositionSet>()) {
        QStringList texts;
        for (const QPoint &p : value.value<WemPositionSet>())
            texts << QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
        return texts.join(QLatin1Char(','));
    }
    // Only built-in types can be case labels here. The ids of the project's own types come from
    // qMetaTypeId at run time and are no constants, so those types are compared one by one above.
    switch (type) {
    case QMetaType::QFont: {
        const QFont f = value.value<QFont>();
        // For a font sized in pixels Qt gives a point size of -1, so such a font shows as
        // "family/-1/weight/italic" and the pixel count is not part of the text. Tests that care
        // about the pixel size ask the font itself.
        return QStringLiteral("%1/%2/%3/%4").arg(f.family()).arg(f.pointSize()).arg(f.weight()).arg(f.italic());
    }
    case QMetaType::QColor:
        // The form with alpha is needed to tell a translucent colour from an opaque one: red with
        // alpha 128 reads "#80ff0000", where the short form would drop the 80.
        return value.value<QColor>().name(QColor::HexArgb);
    case QMetaType::QStringList:
        // An empty list and a list of one empty string both read "[]", while two empty strings
        // read "[|]". The first two share one stored form as well, as the rows of
        // storedFormExceptions show.
        return QStringLiteral("[") + value.toStringList().join(QLatin1Char('|')) + QStringLiteral("]");
    case QMetaType::QSize:
        return QStringLiteral("%1x%2").arg(value.toSize().width()).arg(value.toSize().height());
    case QMetaType::QPoint:
        return QStringLiteral("%1;%2").arg(value.toPoint().x()).arg(value.toPoint().y());
    case QMetaType::QChar:
        // The number of the code unit is printed because a null or a control character would not
        // show in the text; a null character gives 0.
        return QString::number(value.toChar().unicode());
    default:
        // A type that QVariant cannot turn into a string ends here as empty text, and then two
        // different values look alike. A new kind of stored property needs a branch of its own
        // above for dumps to tell its values apart.
        return value.toString();
    }
}

// Everything a load sets, one line per component, property and action.
void dumpTree(Component *component, QStringList &lines)
{
    // Walks the tree parent first, then its properties, its actions and its children in order. The
    // full name on the first line of each component carries its place, so the flat list needs no
    // indentation to show depth, and a moved or swapped child changes the text.
    lines << component->fullName() + QStringLiteral(" [") + component->metaObject()->className() + QLatin1Char(']');
    const QMetaObject *meta = component->metaObject();
    // Counting from 0 takes in the properties of the base classes too, objectName among them.
    // isStored is asked with the component itself, because a class may decide by object whether a
    // value is stored; values that are not stored are no part of what a file has to bring back.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.isStored(component))
            lines << QStringLiteral("  %1=%2").arg(property.name(), valueText(property, property.read(component)));
    }
    for (int i = 0; i < component->actionCount(); ++i) {
        WemAction *action = component->action(i);
        // The receiver is written by full name, as its pointer differs between two loads of one
        // file. An action whose receiver is missing shows "(none)" instead of being passed over,
        // so a lost connection makes two dumps differ.
        lines << QStringLiteral("  action %1 %2 -> %3")
                     .arg(action->signal(), action->slot(),
                          action->receiver() ? Component::fullName(action->receiver()) : QStringLiteral("(none)"));
    }
    for (int i = 0; i < component->childCount(); ++i)
        dumpTree(component->child(i), lines);
}

QStringList dumpTree(Component *component)
{
    QStringList lines;
    dumpTree(component, lines);
    return lines;
}

// A root whose link list holds `entries` entries: into one parent of as many children
// (flat), or spread over 40 groups of 50 children that the entries go round.
QString linkListFile(const QString &name, int entries, bool flat)
{
    // The list stands in the file before the objects it names, so no entry can find its target
    // while it is being read. In the spread form entry i goes to group i / 50 % 40 and child i %
    // 50: entry 7999 gives 159 % 40 = 39 and 49, hence "/G39/C49", and entry 2000 comes round to
    // "/G0/C0" again.
    QByteArray content = "<property propname=\"links\">\n";
    for (int i = 0; i < entries; ++i) {
        const QByteArray path = flat ? "/C" + QByteArray::number(i)
                                     : "/G" + QByteArray::number(i / 50 % 40) + "/C" + QByteArray::number(i % 50);
        content += "<link>" + path + "</link>\n";
    }
    content += "</property>\n";
    if (flat) {
        for (int i = 0; i < entries; ++i)
            content += "<object class=\"TestComponent\" name=\"C" + QByteArray::number(i) + "\"/>\n";
    } else {
        // The spread form writes all 40 groups of 50 children whatever the number of entries, 2040
        // objects in total, so more entries mean more look-ups in a tree of the same size.
        for (int g = 0; g < 40; ++g) {
            content += "<object class=\"TestComponent\" name=\"G" + QByteArray::number(g) + "\">\n";
            for (int c = 0; c < 50; ++c)
                content += "<object class=\"TestComponent\" name=\"C" + QByteArray::number(c) + "\"/>\n";
            content += "</object>\n";
        }
    }
    return rootFile(name, content);
}

// Loads into a root the caller has made and connects its links, as one yes or no. The reader has
// no logger here, so a test that needs the warnings, or the state between the two steps, uses a
// ComponentFileXml of its own.
bool loadResolved(const QString &path, Component *root)
{
    ComponentFileXml xml;
    if (!xml.load(path, root))
        return false;
    return xml.resolveLinks();
}

// One object of a class, placed and shown as a project places and shows it: read with
// the screens around it from a project file, each object added to its parent before its
// properties are read, and the screens' window shown as a run shows it. The object stands
// in the first place that takes its class: a free page of a tab set (the scheme's
// visuals), a unit on such a page (the pictures of its devices), the screens' root, the
// tool panel, the groups of panels, of controls, of work places and of tests. The screens'
// root itself stands under the project.
struct ShownObject
{
    // Owns the whole tree; "placed" is a plain pointer into it, good until the next load or the
    // end of this object. "window" is a QPointer because the widget goes away with the tree and
    // must then read as null. "failure" stays empty as long as nothing but the choice of place
    // went wrong.
    std::unique_ptr<Component> project;
    Component *placed = nullptr;
    QPointer<QWidget> window;
    LogCapture log;
    QString failure;

    ShownObject() = default;
    ShownObject(const ShownObject &) = delete;
    ShownObject &operator=(const ShownObject &) = delete;
    // The body runs before the members are destroyed, so the window is hidden while the tree
    // behind it still stands.
    ~ShownObject()
    {
        if (window)
            window->hide();
    }

    // `content` goes into the object's element.
    bool load(const QByteArray &className, const QByteArray &content)
    {
        // Each entry lists the classes of the elements around the object, outermost first, and the
        // entries are tried in this order. The empty one puts the object straight under the
        // screens' root. A class that several places would take lands in the first of them, so
        // changing the order changes where it is measured.
        static const QList<QByteArrayList> places{{"VisTabs", "VisTabPage"}, {"VisTabs", "VisTabPage", "WemUnit"},
                                                  {}, {"WemToolsPanel"}, {"VisEditorsGroup"}, {"VisGroupCtrl"},
                                                  {"VisWorkPlaceGroup"}, {"VisGroupTest"}};
        for (const QByteArrayList &place : places) {
            // Three outcomes are told apart: true ends the search, false with an empty "failure"
            // means this place did not take the class and the next is tried, and false with a text
            // means the file or the window itself failed, which no other place would help.
            // VisualProject gets no place, because it is the screens' root itself.
            if (loadAt(className, className == "VisualProject" ? QByteArrayList() : place, content))
                return true;
            if (!failure.isEmpty())
                return false;
        }
        failure = QStringLiteral("no place on the screens takes a %1").arg(QLatin1String(className));
        return false;
    }

    // Holds only after load() has returned true, since "placed" is null until an object was found
    // in the tree.
    QVariant value(const QByteArray &property) const { return placed->property(property.constData()); }

private:
    bool loadAt(const QByteArray &className, const QByteArrayList &place, const QByteArray &content)
    {
        if (window)
            window->hide();
        // Cleared before the old project is destroyed, as it points into that tree. The log is
        // emptied as well: refusals logged at places tried earlier must not count among the
        // entries of the place that took the object.
        placed = nullptr;
        project.reset(createComponent("WemProject"));
        log.entries.clear();
        const bool isScreens = className == "VisualProject";
        QByteArray file = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<object class=\"WemProject\" name=\"Plant\">\n"
                          "<object class=\"VisualProject\" name=\"Screens\">\n";
        if (isScreens) {
            file += content;
        } else {
            // The enclosing elements are opened in the order of the list and closed by the same
            // count. For the place of two classes the file nests WemProject, VisualProject,
            // VisTabs, VisTabPage and then the object, each level named so that the objects can be
            // found again.
            for (int i = 0; i < place.size(); ++i)
                file += "<object class=\"" + place.at(i) + "\" name=\"Place" + QByteArray::number(i) + "\">\n";
            file += "<object class=\"" + className + "\" name=\"Placed\">" + content + "</object>\n";
            for (int i = 0; i < place.size(); ++i)
                file += "</object>\n";
        }
        file += "</object>\n</object>\n";
        writeBytes(QStringLiteral("placed.xml"), file);
        ComponentFileXml reader;
        reader.setLogger(&log.logger);
        // Links have to be resolved before the screens are shown, so that the object stands as it
        // would in a project that is fully read. A failure here puts the whole file into the text,
        // since it is overwritten by the next try.
        if (!reader.load(QStringLiteral("placed.xml"), project.get()) || !reader.resolveLinks()) {
            failure = QStringLiteral("the file does not load:\n") + QString::fromUtf8(file);
            return false;
        }
        auto *screens = project->findChild<VisBase *>(QStringLiteral("Screens"));
        // A child that its parent refuses is left out while the load itself succeeds. Its absence
        // from the tree is therefore the sign that this place does not take the class, and
        // "failure" is left empty so that load() goes on to the next one.
        placed = isScreens ? screens : project->findChild<Component *>(QStringLiteral("Placed"));
        if (!placed)
            return false;
        window = screens ? screens->widget() : nullptr;
        if (!window) {
            failure = QStringLiteral("the screens have no window");
            return false;
        }
        window->show();
        // Sizes are read only once the window is on the screen, because Qt carries out layouts
        // when a window is shown. The wait gives up after its time limit and then counts as a
        // failure, not as a place that refuses the class.
        if (!QTest::qWaitForWindowExposed(window)) {
            failure = QStringLiteral("the screens' window is not shown");
            return false;
        }
        return true;
    }
};

using Setup = std::function<void(TestAllProperties *root, Component *outside)>;
using Check = std::function<bool(TestAllProperties *reloaded)>;

} // namespace

// Lets QVariant carry the two function types, which addColumn and QFETCH need to hand lambdas from
// a data slot to its test. The macro specialises a Qt template and so has to stand outside the
// unnamed namespace, before the first use in the class.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Check)

class TestComponentFileXml : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once before the other slots, their _data slots included. The class names
    // in the files and the walks over componentClasses() both depend on the test classes being
    // registered by then.
    void initTestCase()
    {
        registerTestClasses();
    }

    // Goes round twice: the golden file is loaded and saved, and the result must equal it; that
    // copy is loaded and saved again. The dumps show that both trees hold the same values, and the
    // last comparison shows that saving has settled, so a further round changes no byte. The depth
    // of -1 writes the tree to its end.
    void loadSaveLoadKeepsEveryPropertyType()
    {
        const QString golden = dataFile(QStringLiteral("allproperties.xml"));
        TestAllProperties first;
        QVERIFY(loadResolved(golden, &first));

        ComponentFileXml writer;
        QVERIFY(writer.save(QStringLiteral("first.xml"), &first, -1));
        QCOMPARE(QString::fromUtf8(readBytes(QStringLiteral("first.xml"))), QString::fromUtf8(readBytes(golden)));

        TestAllProperties second;
        QVERIFY(loadResolved(QStringLiteral("first.xml"), &second));
        QCOMPARE(dumpTree(&second), dumpTree(&first));

        QVERIFY(writer.save(QStringLiteral("second.xml"), &second, -1));
        QCOMPARE(readBytes(QStringLiteral("second.xml")), readBytes(QStringLiteral("first.xml")));
    }

    // Checks the golden file against values written out here. The round trip compares loads with
    // each other, so a value read wrongly in the same way each time would pass there; these
    // literals catch it. Whoever changes allproperties.xml has to change them too.
    void loadSetsTheStoredValues()
    {
        TestAllProperties root;
        QVERIFY(loadResolved(dataFile(QStringLiteral("allproperties.xml")), &root));
        // The tree is reached by position: the root's first child holds a component whose first
        // child is the label, and the second child is the equipment with the variables inside. The
        // casts also prove that the objects were created as the classes named in the file.
        auto *screens = qobject_cast<TestPropertyBase *>(root.child(0));
        QVERIFY(screens);
        auto *label = qobject_cast<TestAllProperties *>(screens->child(0)->child(0));
        QVERIFY(label);
        Component *equipment = root.child(1);
        Component *vars = equipment->child(0);

        QCOMPARE(root.objectName(), QStringLiteral("Root"));
        QCOMPARE(root.baseNote, QStringLiteral("база"));
        QCOMPARE(root.flag, true);
        QCOMPARE(root.number, -42);
        // 4000000000 lies above the int maximum of 2147483647 and below the uint maximum, so it
        // shows that the value is not read through a signed int.
        QCOMPARE(root.count, 4000000000u);
        QCOMPARE(root.ratio, 0.25f);
        QCOMPARE(root.measure, 3.14159265358979);
        QCOMPARE(root.title, QStringLiteral("Текст <с> & \"кавычками\" и 'апострофом'\nи второй строкой"));
        QCOMPARE(root.mark, QChar(0x0416));
        QCOMPARE(root.lines, (QStringList{"первая", "вторая", "", "четвёртая"}));
        QCOMPARE(root.colour, QColor(255, 128, 0));
        QCOMPARE(root.font.family(), QStringLiteral("Arial"));
        QCOMPARE(root.font.pointSize(), 10);
        QCOMPARE(root.font.weight(), int(QFont::Bold));
        QVERIFY(root.font.italic());
        QCOMPARE(root.point, QPoint(-5, 17));
        QCOMPARE(root.size, QSize(120, 24));
        QCOMPARE(root.angle, TestAllProperties::Angle90);
        QCOMPARE(int(root.options), int(TestAllProperties::Bold | TestAllProperties::Blinking));
        QCOMPARE(int(root.alignment), int(Qt::AlignLeft | Qt::AlignVCenter));
        QCOMPARE(root.link().object(), label);
        QCOMPARE(root.links.size(), 3);
        QCOMPARE(root.links.at(0).object(), screens);
        // An entry without a target stays in the list, so the third keeps its index 2. Code that
        // goes by position in a link list depends on this.
        QCOMPARE(root.links.at(1).object(), nullptr);
        QCOMPARE(root.links.at(2).object(), vars);
        QCOMPARE(root.parameters.size(), 3);
        QCOMPARE(root.parameters.at(0).name, QStringLiteral("Температура"));
        QCOMPARE(root.parameters.at(0).transform, (QStringList{"/10", "+0.5"}));
        QCOMPARE(root.parameters.at(0).values, (QStringList{"выкл", "вкл"}));
        QCOMPARE(root.parameters.at(0).decimals, 1);
        // A null name and a name that is set are two states of a parameter, and the file keeps
        // them apart; comparing the texts alone would not tell one from the other.
        QVERIFY(!root.parameters.at(1).name.isNull());
        QVERIFY(root.parameters.at(2).name.isNull());
        QCOMPARE(root.messages.size(), 2);
        QCOMPARE(root.messages.at(0).text, QStringLiteral("Авария & останов"));
        QCOMPARE(root.messages.at(0).rule, 2);
        QCOMPARE(root.messages.at(0).value, 4);
        QCOMPARE(root.positions, (WemPositionSet{QPoint(10, 20), QPoint(30, 40)}));
        QCOMPARE(root.actionCount(), 2);
        QCOMPARE(root.action(0)->receiver(), label);
        QCOMPARE(root.action(1)->signal(), QStringLiteral("valueChanged(int)"));
        QCOMPARE(root.action(1)->receiver(), equipment);

        QCOMPARE(label->title, QString(""));
        QVERIFY(label->mark.isNull());
        QCOMPARE(label->measure, 1e20);
        QCOMPARE(label->colour, QColor(255, 0, 0, 128));
        QCOMPARE(label->font.family(), QStringLiteral("Courier"));
        QCOMPARE(label->font.weight(), int(QFont::Normal));
        QVERIFY(!label->font.italic());
        QCOMPARE(label->size, QSize(-1, -1));
        QCOMPARE(int(label->options), 0);
        QCOMPARE(int(label->alignment), int(Qt::AlignRight));
        QCOMPARE(label->link().object(), vars);
        QCOMPARE(label->action(0)->receiver(), screens->child(0));
    }

    // Shows what holds between the two steps: after load() the link is empty, the link list has no
    // entries and no action exists, although the file names them. Code that needs them has to wait
    // for resolveLinks() on the same reader.
    void linksAndActionsWaitForResolveLinks()
    {
        TestAllProperties root;
        ComponentFileXml reader;
        QVERIFY(reader.load(dataFile(QStringLiteral("allproperties.xml")), &root));
        QCOMPARE(root.link().object(), nullptr);
        QVERIFY(root.links.isEmpty());
        QCOMPARE(root.actionCount(), 0);

        QVERIFY(reader.resolveLinks());
        QVERIFY(root.link().object());
        QCOMPARE(root.links.size(), 3);
        QCOMPARE(root.actionCount(), 2);
    }

    // One reader gathers the links of both files and connects them at the end. The path
    // "/../B/Target" starts at the first object, goes up to Project and down into B, which does
    // not exist until b.xml is read. Resolving after the first file would find nothing.
    void linksOfOneReaderReachIntoLaterFiles()
    {
        TestComponent parent;
        parent.setObjectName(QStringLiteral("Project"));
        auto *first = new TestAllProperties;
        auto *second = new TestAllProperties;
        QVERIFY(parent.addChild(first));
        QVERIFY(parent.addChild(second));
        rootFile(QStringLiteral("a.xml"), "<property propname=\"link\">/../B/Target</property>");
        writeBytes(QStringLiteral("b.xml"), "<?xml version=\"1.0\"?>\n<object class=\"TestAllProperties\" name=\"B\">"
                                            "<object class=\"TestComponent\" name=\"Target\"/></object>");

        ComponentFileXml reader;
        QVERIFY(reader.load(QStringLiteral("a.xml"), first));
        // Loading gave the object the name stored in a.xml, "Root". It is renamed after the load,
        // because a name set before would be replaced by the file's.
        first->setObjectName(QStringLiteral("A"));
        QVERIFY(reader.load(QStringLiteral("b.xml"), second));
        reader.resolveLinks();
        QVERIFY(first->link().object());
        QCOMPARE(first->link().object(), second->child(0));
    }

    // Each row has three parts: "setup" changes a fresh object, "written" is a piece of text the
    // saved file must contain, and "check" looks at a second object loaded from that file. Where
    // the file holds no value, that second object shows its class's own default.
    void storedFormExceptions_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("written");
        QTest::addColumn<Check>("check");

        // An empty list and a list of one empty string are both written as an empty element, and
        // reading that sets nothing. The reloaded object therefore keeps what it starts with, the
        // list {"default"}.
        QTest::newRow("string list of one empty string")
            << Setup([](TestAllProperties *r, Component *) { r->lines = QStringList{QString()}; })
            << QStringLiteral("<property propname=\"lines\"></property>")
            << Check([](TestAllProperties *r) { return r->lines == QStringList{"default"}; });
        QTest::newRow("empty string list")
            << Setup([](TestAllProperties *r, Component *) { r->lines.clear(); })
            << QStringLiteral("<property propname=\"lines\"></property>")
            << Check([](TestAllProperties *r) { return r->lines == QStringList{"default"}; });
        // Older readers skip the pixel size and keep their default point size.
        QTest::newRow("font sized in pixels")
            << Setup([](TestAllProperties *r, Component *) { r->font.setPixelSize(13); })
            << QStringLiteral("<size>-1</size>\n        <pixelSize>13</pixelSize>")
            << Check([](TestAllProperties *r) { return r->font.pixelSize() == 13 && r->font.pointSize() == -1; });
        // The closing tag is part of the expected text on purpose: it proves that nothing follows
        // the size, so no pixelSize element was written for a font sized in points.
        QTest::newRow("font sized in points has no pixel size")
            << Setup([](TestAllProperties *r, Component *) { r->font.setPointSize(11); })
            << QStringLiteral("<size>11</size>\n    </property>")
            << Check([](TestAllProperties *r) { return r->font.pointSize() == 11; });
        QTest::newRow("float as the shortest text that reads back")
            << Setup([](TestAllProperties *r, Component *) { r->ratio = 0.1f; })
            << QStringLiteral("<property propname=\"ratio\">0.1</property>")
            << Check([](TestAllProperties *r) { return r->ratio == 0.1f; });
        // Eight digits are needed here: 0.3333333 would read back as a neighbouring float, while
        // 0.33333334 gives exactly the value of 1.0f / 3. The row above stops at 0.1 because one
        // digit is already enough.
        QTest::newRow("float that needs every digit")
            << Setup([](TestAllProperties *r, Component *) { r->ratio = 1.0f / 3; })
            << QStringLiteral("<property propname=\"ratio\">0.33333334</property>")
            << Check([](TestAllProperties *r) { return r->ratio == 1.0f / 3; });
        QTest::newRow("large float")
            << Setup([](TestAllProperties *r, Component *) { r->ratio = 3e38f; })
            << QStringLiteral("<property propname=\"ratio\">3e+38</property>")
            << Check([](TestAllProperties *r) { return r->ratio == 3e38f; });
        QTest::newRow("double as the shortest text that reads back")
            << Setup([](TestAllProperties *r, Component *) { r->measure = 0.1; })
            << QStringLiteral("<property propname=\"measure\">0.1</property>")
            << Check([](TestAllProperties *r) { return r->measure == 0.1; });
        // The same rule for double: 16 digits bring back the exact value of 1.0 / 3, and 15 would
        // give another number.
        QTest::newRow("double that needs every digit")
            << Setup([](TestAllProperties *r, Component *) { r->measure = 1.0 / 3; })
            << QStringLiteral("<property propname=\"measure\">0.3333333333333333</property>")
            << Check([](TestAllProperties *r) { return r->measure == 1.0 / 3; });
        // 45 has no key in the enumeration, so the element is written empty. The number itself is
        // lost: the reloaded object holds -1, not 45.
        QTest::newRow("enumeration value without key")
            << Setup([](TestAllProperties *r, Component *) { r->angle = TestAllProperties::Angle(45); })
            << QStringLiteral("<property propname=\"angle\"></property>")
            << Check([](TestAllProperties *r) { return int(r->angle) == -1; });
        // A link to its own object is written empty and comes back empty. The row for an action on
        // its own sender differs: there the target is written as "/" and is kept.
        QTest::newRow("link to itself")
            << Setup([](TestAllProperties *r, Component *) { r->setLink(WemLink(r)); })
            << QStringLiteral("<property propname=\"link\"></property>")
            << Check([](TestAllProperties *r) { return !r->link().object(); });
        QTest::newRow("link out of the tree")
            << Setup([](TestAllProperties *r, Component *outside) { r->setLink(WemLink(outside)); })
            << QStringLiteral("<property propname=\"link\"></property>")
            << Check([](TestAllProperties *r) { return !r->link().object(); });
        // The target is destroyed after the link was set and before the file is saved, so the link
        // has to notice this by itself. The writer then meets an empty link, not a pointer to
        // freed memory.
        QTest::newRow("link to a destroyed component")
            << Setup([](TestAllProperties *r, Component *) {
                   auto *gone = new TestComponent;
                   r->addChild(gone);
                   r->setLink(WemLink(gone));
                   delete gone;
               })
            << QStringLiteral("<property propname=\"link\"></property>")
            << Check([](TestAllProperties *r) { return !r->link().object(); });
        QTest::newRow("null character")
            << Setup([](TestAllProperties *r, Component *) { r->mark = QChar(); })
            << QStringLiteral("<property propname=\"mark\"></property>")
            << Check([](TestAllProperties *r) { return r->mark.isNull(); });
        QTest::newRow("parameter with defaults")
            << Setup([](TestAllProperties *r, Component *) { r->parameters = {WemParameter()}; })
            << QStringLiteral("<property propname=\"parameters\">\n        <parameter/>\n    </property>")
            << Check([](TestAllProperties *r) { return r->parameters == WemParameterList{WemParameter()}; });
        // The action is still written, with an empty target, and is dropped on reading, when its
        // receiver cannot be found. The test loads through loadResolved, so a dropped action of
        // this kind must not make resolveLinks() fail.
        QTest::newRow("action whose receiver is gone")
            << Setup([](TestAllProperties *r, Component *) {
                   auto *gone = new TestComponent;
                   auto *action = new WemAction;
                   action->setSignal(QStringLiteral("ping()"));
                   action->setSlot(QStringLiteral("onPing()"));
                   action->setReceiver(gone);
                   r->addAction(action);
                   delete gone;
               })
            << QStringLiteral("<target></target>")
            << Check([](TestAllProperties *r) { return r->actionCount() == 0; });
        // The path "/" names the sender itself. It brings the action back with its slot and with
        // the new object as receiver, so actions may point at their own component where links may
        // not.
        QTest::newRow("action on its own sender")
            << Setup([](TestAllProperties *r, Component *) {
                   auto *action = new WemAction;
                   action->setSignal(QStringLiteral("ping()"));
                   action->setSlot(QStringLiteral("onPing()"));
                   action->setReceiver(r);
                   r->addAction(action);
               })
            << QStringLiteral("<target>/</target>")
            << Check([](TestAllProperties *r) {
                   return r->actionCount() == 1 && r->action(0)->receiver() == r
                          && r->action(0)->slot() == QStringLiteral("onPing()");
               });
    }

    // A font value no one set (the default a class member starts with) is no value of the
    // object's own; visuals tell the same of a font their widget only inherits.
    void onlyAFontTheObjectSetsIsWritten_data()
    {
        // The rows differ in which attributes were set explicitly, and one is enough for the font
        // to be written: a pixel size alone or a weight alone counts. The first row has none, and
        // its font must leave no element in the file.
        QTest::addColumn<QFont>("font");
        QTest::addColumn<bool>("written");
        QFont pixels;
        pixels.setPixelSize(12);
        QFont bold;
        bold.setBold(true);
        QTest::newRow("never set") << QFont() << false;
        QTest::newRow("family and size") << QFont(QStringLiteral("Serif"), 20) << true;
        QTest::newRow("only the pixel size") << pixels << true;
        QTest::newRow("only the weight") << bold << true;
    }

    void onlyAFontTheObjectSetsIsWritten()
    {
        QFETCH(QFont, font);
        QFETCH(bool, written);
        TestAllProperties root;
        root.setObjectName(QStringLiteral("Root"));
        root.font = font;
        ComponentFileXml writer;
        QVERIFY(writer.save(QStringLiteral("font.xml"), &root, -1));
        const QString text = QString::fromUtf8(readBytes(QStringLiteral("font.xml")));
        QCOMPARE(text.contains(QStringLiteral("propname=\"font\"")), written);
        // The other values of the object are written all the same.
        QVERIFY(text.contains(QStringLiteral("propname=\"size\"")));

        TestAllProperties reloaded;
        QVERIFY(loadResolved(QStringLiteral("font.xml"), &reloaded));
        // Without an element in the file the loaded font must not look as if someone had set it: a
        // resolve mask of 0 says that no attribute was set explicitly. Comparing the fonts' texts
        // would not show this, since an unset font also has a family and a size.
        if (written)
            QCOMPARE(reloaded.font.toString(), root.font.toString());
        else
            QCOMPARE(reloaded.font.resolve(), 0u);
    }

    // A font is written back as the file had it: the family only where the file names
    // one. A font without one takes the default of the station that loads it, as fonts of
    // files written before do, so that the labels of a plant draw in each station's face
    // whoever saved the project.
    void fontKeepsTheFamilyOnlyWhereTheFileNamesOne_data()
    {
        // "stored" is the content of the element in exactly the order and form in which it has to
        // be written back. An empty "family" marks a row whose file names none, where the
        // station's family is expected.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("family");
        QTest::newRow("family, size, weight and style")
            << QByteArray("<family>Courier</family><size>10</size><bold/><italic/>") << "Courier";
        QTest::newRow("size and weight") << QByteArray("<size>14</size><bold/>") << "";
        QTest::newRow("size") << QByteArray("<size>9</size>") << "";
        QTest::newRow("pixel size") << QByteArray("<size>-1</size><pixelSize>12</pixelSize>") << "";
    }

    void fontKeepsTheFamilyOnlyWhereTheFileNamesOne()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, family);
        const QString file = rootFile(QStringLiteral("font-opened.xml"),
                                      "<property propname=\"font\">" + stored + "</property>");
        // The application's font stands for the station's default and is replaced only while the
        // file is loaded. The result is kept in a variable and checked after the font is put back:
        // a failing QVERIFY returns at once and would leave the strange font to the tests that
        // follow.
        const QFont stationDefault = QGuiApplication::font();
        QGuiApplication::setFont(QFont(QStringLiteral("Станционный шрифт"), 11));
        TestAllProperties root;
        const bool loaded = loadResolved(file, &root);
        QGuiApplication::setFont(stationDefault);
        QVERIFY(loaded);
        QCOMPARE(root.font.family(), family.isEmpty() ? QStringLiteral("Станционный шрифт") : family);
        // The family's name alone would not do here, because a font without one also answers with
        // the station's. The bit in the mask tells a family named by the file from an inherited
        // one, and saving depends on that difference.
        QCOMPARE(bool(root.font.resolve() & QFont::FamilyResolved), !family.isEmpty());

        ComponentFileXml writer;
        QVERIFY(writer.save(QStringLiteral("font-saved.xml"), &root, -1));
        // The element's content runs over several lines, so the dot has to match line breaks, and
        // the shortest match stops at the first closing tag and not at that of a later property.
        const QRegularExpression element(QStringLiteral("<property propname=\"font\">(.*?)</property>"),
                                         QRegularExpression::DotMatchesEverythingOption);
        const QString saved = QString::fromUtf8(readBytes(QStringLiteral("font-saved.xml")));
        const QRegularExpressionMatch written = element.match(saved);
        QVERIFY(written.hasMatch());
        // The layout aside: line breaks and indents.
        const QString content = written.captured(1).remove(QRegularExpression(QStringLiteral("\\s*\n\\s*")));
        // With the indentation removed, "\n        <size>9</size>\n    " becomes "<size>9</size>",
        // the row's text. Equality rather than containment shows that no family, size or style was
        // added on the way.
        QCOMPARE(content, QString::fromUtf8(stored));
    }

    // A whole number the property's type does not hold keeps the value and is told, as a
    // text that does not convert is: Qt cut it to the type's width without a word, so that
    // a module address of 4294967297 became 1, the address of another module.
    void numberPastItsTypeKeepsTheValue_data()
    {
        // "value" is what the property holds after the load. For texts that are refused it is the
        // value a new object starts with, 7 for the int and 0 for the uint; for the limits it is
        // the number itself.
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("why"); // the end of the warning; empty: none
        const QString intRange = QStringLiteral("is a number outside the range of int");
        const QString uintRange = QStringLiteral("is a number outside the range of uint");
        QTest::newRow("int, 2^32 + 1") << "number" << "4294967297" << QVariant(7) << intRange;
        QTest::newRow("int, one past the maximum") << "number" << "2147483648" << QVariant(7) << intRange;
        QTest::newRow("int, one below the minimum") << "number" << "-2147483649" << QVariant(7) << intRange;
        // This text, 2^64 + 1, does not fit 64 bits either, so the conversion itself fails. The
        // warning is then the one for texts that are no number, not the one about the range of
        // int.
        QTest::newRow("int, past 64 bits") << "number" << "18446744073709551617" << QVariant(7) << "does not convert";
        QTest::newRow("int, no number") << "number" << "12x" << QVariant(7) << "does not convert";
        QTest::newRow("int, the maximum") << "number" << "2147483647" << QVariant(2147483647) << "";
        // The minimum is written as a subtraction because 2147483648 does not fit an int: the
        // literal with a minus in front would have a wider type, and the variant would then hold
        // another type than the property.
        QTest::newRow("int, the minimum") << "number" << "-2147483648" << QVariant(-2147483647 - 1) << "";
        QTest::newRow("uint, 2^32") << "count" << "4294967296" << QVariant(0u) << uintRange;
        QTest::newRow("uint, the maximum") << "count" << "4294967295" << QVariant(4294967295u) << "";
        // A negative number for an unsigned property counts as a text that does not convert,
        // unlike 2^32 two rows above, which is a number outside the range.
        QTest::newRow("uint, minus one") << "count" << "-1" << QVariant(0u) << "does not convert";
    }

    void numberPastItsTypeKeepsTheValue()
    {
        QFETCH(QString, property);
        QFETCH(QString, stored);
        QFETCH(QVariant, value);
        QFETCH(QString, why);
        const QString file = rootFile(QStringLiteral("range.xml"), QStringLiteral("<property propname=\"%1\">%2</property>")
                                                                       .arg(property, stored).toUtf8());
        LogCapture log;
        TestAllProperties root;
        ComponentFileXml reader;
        reader.setLogger(&log.logger);
        QVERIFY(reader.load(file, &root));
        // The value is compared as a variant read by name, so one test body serves both the int
        // and the uint property.
        QCOMPARE(root.property(property.toLatin1().constData()), value);
        if (why.isEmpty()) {
            QVERIFY2(log.entries.isEmpty(), qPrintable(log.entries.join('\n')));
        } else {
            const QString warning = QStringLiteral("property %1 of Root keeps its value: the stored text \"%2\" %3")
                                        .arg(property, stored, why);
            QVERIFY2(log.has(warning), qPrintable(log.entries.join('\n')));
        }
    }

    // A field past int in a compound value takes the default of a new value of its kind,
    // alone: the other fields, and every other entry of a list, load as the file has them
    // and stay so through a save and a load, and the log names the property, the component
    // and the field. Before, the whole value kept what it had: one number dropped a list.
    // A size's or a point's field takes what the object shows in it without the property
    // (here the kind's default; every class, placed and shown, is walked below). A message
    // description with a field past int takes a rule that never holds: with its rule or its
    // value at 0 it held where it was not meant to. The kinds are those of the stored
    // properties of every registered class.
    void aFieldPastIntTakesItsDefaultAlone_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("quoted"); // the field's text the warning quotes; empty: no warning
        QTest::addColumn<QString>("told"); // the warning's end: the field and what became of it
        QTest::addColumn<QString>("value");  // what the property holds, as valueText gives it

        // Three entries of a list, one of them with `bad` in place of the stored text
        // `good` of one field.
        const auto threeEntries = [](const QString &entry, int badEntry, const QString &good, const QString &bad) {
            // Entry i gets its number in place of %1, and in the bad entry one field is then
            // exchanged. For the messages with badEntry 2, "<rule>2<" becomes "<rule>2147483648<".
            // The tag before and the "<" after the number keep the exchange to that field, as the
            // same digit also stands in the text and the tag name.
            QString stored;
            for (int i = 1; i <= 3; ++i) {
                const QString one = entry.arg(i);
                stored += i == badEntry ? QString(one).replace(good.arg(i), bad) : one;
            }
            return stored;
        };
        const QStringList positions{"first", "middle", "last"};

        // The stored parameter i, and as it loads with its decimals at their default.
        const QString parameter = QStringLiteral("<parameter><name>p%1</name><tagName>T%1</tagName>"
                                                 "<transform>/10\n+%1</transform><values>off\non%1</values>"
                                                 "<decimals>%1</decimals></parameter>");
        // Gives the text valueText makes of parameter i. For entry 2 with its decimals at the
        // default this is "{p2|set|T2|/10/+2|off/on2|0}": only the last field differs from what
        // the file describes.
        const auto parameterText = [](int i, bool defaulted) {
            return QStringLiteral("{p%1|set|T%1|/10/+%1|off/on%1|%2}").arg(i).arg(defaulted ? 0 : i);
        };
        const QString message = QStringLiteral("<messageDescription><text>t%1</text><tagName>T%1</tagName>"
                                               "<rule>%1</rule><value>9%1</value></messageDescription>");
        // The two cases differ in the value field. A rule past int leaves the value as stored, 91
        // for entry 1, while a value past int becomes 0; in both the rule becomes ruleNever.
        const auto messageText = [](int i, bool rulePast, bool valuePast) {
            return QStringLiteral("{t%1|T%1|%2|%3}")
                .arg(i)
                .arg(rulePast || valuePast ? WemMessageDescription::ruleNever : i)
                .arg(valuePast ? 0 : 90 + i);
        };
        const QString position = QStringLiteral("<x>%1</x><y>-%1</y>");

        QFont styled;
        styled.setFamily(QStringLiteral("Serif"));
        styled.setWeight(QFont::Bold);
        styled.setItalic(true);
        // The expected point size is read from a font nobody sized, because it depends on the
        // machine. Both font rows expect it: the size past int is left out, and so is the pixel
        // size, whose row stores -1 as its point size.
        const QString styledText = QStringLiteral("Serif/%1/%2/1").arg(styled.pointSize()).arg(int(QFont::Bold));

        // Maps the name of a property type to the function that adds its rows. The rows are not
        // added here but further down, for the kinds the registered classes use. A kind that is
        // used and missing from this map gets a row that fails.
        QMap<QString, std::function<void()>> rowsOf;
        rowsOf.insert("QSize", [] {
            // A new QSize is -1 by -1, so a width that is refused becomes -1 while the height of 5
            // from the file stays. For a point the default is 0 in both fields.
            QTest::newRow("size, width, the first field") << "size" << "<width>4294967297</width><height>5</height>"
                                                          << "4294967297" << "width takes its default" << "-1x5";
            QTest::newRow("size, height, the last field") << "size" << "<width>3</width><height>-2147483649</height>"
                                                          << "-2147483649" << "height takes its default" << "3x-1";
            QTest::newRow("size, width past 64 bits") << "size" << "<width>18446744073709551617</width><height>5</height>"
                                                      << "18446744073709551617" << "width takes its default" << "-1x5";
            QTest::newRow("size, the maximum and the minimum")
                << "size" << "<width>2147483647</width><height>-2147483648</height>" << "" << ""
                << "2147483647x-2147483648";
        });
        rowsOf.insert("QPoint", [] {
            QTest::newRow("point, x, the first field") << "point" << "<x>2147483648</x><y>4</y>" << "2147483648" << "x takes its default"
                                                       << "0;4";
            QTest::newRow("point, y, the last field") << "point" << "<x>4</x><y>4294967297</y>" << "4294967297" << "y takes its default"
                                                      << "4;0";
            QTest::newRow("point, the maximum and the minimum") << "point" << "<x>2147483647</x><y>-2147483648</y>"
                                                                << "" << "" << "2147483647;-2147483648";
        });
        rowsOf.insert("QFont", [styledText] {
            QTest::newRow("font, size between the family and the style")
                << "font" << "<family>Serif</family><size>4294967310</size><bold/><italic/>" << "4294967310" << "size takes its default"
                << styledText;
            QTest::newRow("font, pixel size, the last field")
                << "font" << "<family>Serif</family><size>-1</size><bold/><italic/><pixelSize>2147483660</pixelSize>"
                << "2147483660" << "pixelSize takes its default" << styledText;
        });
        rowsOf.insert("WemParameterList", [=] {
            // Each place in the list gets its turn, so that a reader which stops at the bad entry,
            // or drops it, would show in the entries after it or in their number.
            for (int bad = 1; bad <= 3; ++bad) {
                QStringList texts;
                for (int i = 1; i <= 3; ++i)
                    texts << parameterText(i, i == bad);
                QTest::addRow("parameters, decimals of the %s entry", qPrintable(positions.at(bad - 1)))
                    << "parameters" << threeEntries(parameter, bad, "<decimals>%1<", "<decimals>4294967298<")
                    << "4294967298" << QStringLiteral("decimals of entry %1 takes its default").arg(bad) << texts.join(',');
            }
        });
        rowsOf.insert("WemMessageDescriptionList", [=] {
            for (int bad = 1; bad <= 3; ++bad) {
                // The rule in the middle entry, the value in the others.
                const bool rule = bad == 2;
                QStringList texts;
                for (int i = 1; i <= 3; ++i)
                    texts << messageText(i, rule && i == bad, !rule && i == bad);
                const QString stored = rule ? threeEntries(message, bad, "<rule>%1<", "<rule>2147483648<")
                                            : threeEntries(message, bad, "<value>9%1<", "<value>-4294967297<");
                QTest::addRow("messages, %s of the %s entry", rule ? "rule" : "value", qPrintable(positions.at(bad - 1)))
                    << "messages" << stored << (rule ? "2147483648" : "-4294967297")
                    << (rule ? QStringLiteral("rule of entry %1 takes a rule that never holds").arg(bad)
                             : QStringLiteral("value of entry %1 takes its default and the rule one that never holds").arg(bad))
                    << texts.join(',');
            }
            // Each field past int takes its default; the first is quoted, the others counted.
            QTest::newRow("messages, fields of two entries")
                << "messages"
                << threeEntries(message, 1, "<rule>%1<", "<rule>4294967297<")
                       .replace("<value>93<", "<value>4294967299<")
                << "4294967297" << "rule of entry 1 takes a rule that never holds (fields past int in all: 2)"
                << messageText(1, true, false) + ',' + messageText(2, false, false) + ',' + messageText(3, false, true);
        });
        rowsOf.insert("WemPositionSet", [=] {
            const QStringList points{"(1,-1)", "(2,-2)", "(3,-3)"};
            for (int bad = 1; bad <= 3; ++bad) {
                // The x in the middle entry, the y in the others.
                const bool x = bad == 2;
                QStringList texts = points;
                // Entry 2 loses its x and reads "(0,-2)", entries 1 and 3 lose their y and read
                // "(1,0)" and "(3,0)". The texts keep the order of the file, so a changed point
                // has to stay at its place among the others.
                texts[bad - 1] = x ? QStringLiteral("(0,-%1)").arg(bad) : QStringLiteral("(%1,0)").arg(bad);
                const QString stored = x ? threeEntries(position, bad, "<x>%1<", "<x>2147483648<")
                                         : threeEntries(position, bad, "<y>-%1<", "<y>4294967297<");
                QTest::addRow("positions, %s of the %s entry", x ? "x" : "y", qPrintable(positions.at(bad - 1)))
                    << "positions" << stored << (x ? "2147483648" : "4294967297")
                    << QStringLiteral("%1 of entry %2 takes its default").arg(x ? "x" : "y").arg(bad) << texts.join(',');
            }
        });

        // Kinds whose stored form holds no integer field: a scalar is refused whole.
        const QStringList noIntField{"bool", "int", "uint", "float", "double", "QString", "QChar", "QColor",
                                     "QStringList", "WemLink", "WemLinkList"};
        // Collects the types of the stored properties of the registered classes, each once,
        // leaving out enumerations and the kinds in noIntField. This ties the test to the classes:
        // a property of a new compound kind makes it fail until rows are added, or until the kind
        // is listed as having no integer field.
        QStringList kinds;
        for (const QMetaObject *meta : componentClasses()) {
            // This program's own classes: one holds a kind without XML form on purpose.
            if (QByteArray(meta->className()).startsWith("Test"))
                continue;
            for (int i = 0; i < meta->propertyCount(); ++i) {
                const QMetaProperty property = meta->property(i);
                const QString kind = QString::fromLatin1(property.typeName());
                if (property.isStored() && !property.isEnumType() && !noIntField.contains(kind) && !kinds.contains(kind))
                    kinds << kind;
            }
        }
        // Sorted so that the rows come in the same order however the classes are registered.
        kinds.sort();
        for (const QString &kind : qAsConst(kinds)) {
            if (rowsOf.contains(kind))
                rowsOf.value(kind)();
            else
                QTest::addRow("%s: a kind without rows", qPrintable(kind)) << QString() << kind << "" << "" << "";
        }
    }

    void aFieldPastIntTakesItsDefaultAlone()
    {
        QFETCH(QString, property);
        QFETCH(QString, stored);
        QFETCH(QString, quoted);
        QFETCH(QString, told);
        QFETCH(QString, value);
        // A row without a property name comes from the walk over the registered classes and
        // carries the type's name in "stored". It fails here, before anything is loaded.
        if (property.isEmpty())
            QFAIL(qPrintable(QStringLiteral("the stored kind %1 has no rows here").arg(stored)));
        const QByteArray name = property.toLatin1();
        // The meta property is needed both to read the value and to let valueText see whether it
        // is an enumeration, so the expected text and the actual one are made by the same rules.
        const QMetaProperty meta = TestAllProperties::staticMetaObject.property(
            TestAllProperties::staticMetaObject.indexOfProperty(name.constData()));
        const QString file = rootFile(QStringLiteral("fields.xml"), QStringLiteral("<property propname=\"%1\">%2</property>")
                                                                        .arg(property, stored).toUtf8());
        LogCapture log;
        TestAllProperties root;
        root.setObjectName(QStringLiteral("Root"));
        ComponentFileXml reader;
        reader.setLogger(&log.logger);
        QVERIFY(reader.load(file, &root));
        QCOMPARE(valueText(meta, meta.read(&root)), value);
        if (quoted.isEmpty()) {
            QVERIFY2(log.entries.isEmpty(), qPrintable(log.entries.join('\n')));
        } else {
            // Exactly one entry: several fields past int in one value are gathered into one
            // warning that counts them, as the row with fields of two entries expects.
            QCOMPARE(log.entries.size(), 1);
            const QString warning = QStringLiteral("property %1 of Root is set without the stored text \"%2\": "
                                                   "a number outside the range of int: %3")
                                        .arg(property, quoted, told);
            QVERIFY2(log.has(warning), qPrintable(warning + QStringLiteral("\nnot in:\n") + log.entries.join('\n')));
        }

        // Saved and loaded again, every value stands as the file opened had it.
        ComponentFileXml writer;
        // The defaults taken in place of the refused fields are written as ordinary numbers. The
        // second load therefore gives the same value and has nothing to report, and the warning
        // does not come back each time the project is opened.
        QVERIFY(writer.save(QStringLiteral("fields-saved.xml"), &root, -1));
        LogCapture again;
        TestAllProperties reloaded;
        ComponentFileXml rereader;
        rereader.setLogger(&again.logger);
        QVERIFY(rereader.load(QStringLiteral("fields-saved.xml"), &reloaded));
        QCOMPARE(valueText(meta, meta.read(&reloaded)), value);
        QVERIFY2(again.entries.isEmpty(), qPrintable(again.entries.join('\n')));
    }

    // A size's or a point's field past int takes what the object shows in that field
    // without the property, the other field standing as the file has it; with both fields
    // past int the object shows what it shows without the property. Each is told as any
    // field past int. The kind's own default, a width of -1, hid the visual: a width of
    // 4294967297 left "Пуск приёмки" 0 wide, gone from its screen; a new object's, a
    // window's 640 pixels, stretched a trolley's control, 11 pixels wide on its page,
    // over the scheme. Every registered class with a stored size or point, placed and
    // shown as a project places and shows it, each field in turn and both.
    void aSizeOrPointFieldPastIntShowsAsWithoutTheProperty_data()
    {
        QTest::addColumn<QByteArray>("className");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<int>("past"); // the field past int: 0 the width or x, 1 the height or y, 2 both
        int walked = 0;
        for (const QMetaObject *meta : componentClasses()) {
            // This program's own classes hold the kind's defaults.
            if (QByteArray(meta->className()).startsWith("Test"))
                continue;
            for (int i = 0; i < meta->propertyCount(); ++i) {
                const QMetaProperty property = meta->property(i);
                const int type = property.userType();
                if (!property.isStored() || !property.isWritable() || (type != QMetaType::QSize && type != QMetaType::QPoint))
                    continue;
                // The names of the two fields follow the type, and the index into this array is
                // the "past" column: 0 and 1 for one field, 2 for both. Every property found thus
                // gives three rows.
                const char *fields[3] = {type == QMetaType::QSize ? "width" : "x", type == QMetaType::QSize ? "height" : "y",
                                         "both"};
                for (int past = 0; past < 3; ++past) {
                    QTest::addRow("%s.%s, %s", meta->className(), property.name(), fields[past])
                        << QByteArray(meta->className()) << QByteArray(property.name()) << past;
                    ++walked;
                }
            }
        }
        // If the walk finds nothing, this row with an empty class name makes the test fail with a
        // message, so a walk that has gone wrong cannot pass unnoticed.
        if (walked == 0)
            QTest::newRow("no registered class with a size or a point") << QByteArray() << QByteArray() << 0;
    }

    void aSizeOrPointFieldPastIntShowsAsWithoutTheProperty()
    {
        QFETCH(QByteArray, className);
        QFETCH(QByteArray, property);
        QFETCH(int, past);
        QVERIFY2(!className.isEmpty(), "the walk found no class to load");

        // The first of up to three loads: the object without the property, then with known
        // numbers, then with the number past int. All write the same placed.xml, which works
        // because each load has read the file before the next one begins.
        ShownObject without;
        QVERIFY2(without.load(className, QByteArray()), qPrintable(without.failure));
        const QVariant absent = without.value(property);
        const bool isSize = absent.userType() == QMetaType::QSize;
        QVERIFY2(isSize || absent.userType() == QMetaType::QPoint, absent.typeName());
        const char *names[2] = {isSize ? "width" : "x", isSize ? "height" : "y"};
        const int absentFields[2] = {isSize ? absent.toSize().width() : absent.toPoint().x(),
                                     isSize ? absent.toSize().height() : absent.toPoint().y()};
        // Builds the element for a size or a point from two texts. One arg() call fills five
        // places, of which the two field names are used twice, for the opening and the closing
        // tag.
        const auto stored = [&](const QString &width, const QString &height) {
            return QStringLiteral("<property propname=\"%1\"><%2>%3</%2><%4>%5</%4></property>")
                .arg(QLatin1String(property), QLatin1String(names[0]), width, QLatin1String(names[1]), height)
                .toUtf8();
        };

        // The other field holds a number of its own; the one past int shows what it shows
        // without the property, as if the file held that.
        const QString tooBig = QStringLiteral("4294967297");
        const QString other = QStringLiteral("137");
        QVariant expected = absent;
        // With one field past int, the expected value comes from a real load. If the object shows
        // 40 x 20 without the property and the width is past int, the file to compare with holds
        // 40 and 137. Going through a load matters because the shown object may change a size it
        // is given. With both fields past int, the value shown without the property is expected as
        // it is.
        if (past < 2) {
            ShownObject written;
            const QString known = QString::number(absentFields[past]);
            QVERIFY2(written.load(className, past == 0 ? stored(known, other) : stored(other, known)),
                     qPrintable(written.failure));
            expected = written.value(property);
        }

        ShownObject read;
        // The conditions put the large number where "past" says: 0 gives (large, 137), 1 gives
        // (137, large), and 2 gives the large number twice.
        QVERIFY2(read.load(className, stored(past == 1 ? other : tooBig, past == 0 ? other : tooBig)),
                 qPrintable(read.failure));
        // An empty QMetaProperty is enough here, as a size or a point is no enumeration and the
        // type of the variant selects the format.
        QCOMPARE(valueText(QMetaProperty(), read.value(property)), valueText(QMetaProperty(), expected));

        // The two cases have different warnings. One field past int leaves a value that is set,
        // and the field is named; with both, the property is not set at all, and the text quotes
        // the first field and counts two. The object's name is taken from the loaded tree because
        // it depends on the place that took the class.
        const QString warning = past < 2
            ? QStringLiteral("property %1 of %2 is set without the stored text \"%3\": "
                             "a number outside the range of int: %4 takes its default")
                  .arg(QLatin1String(property), read.placed->fullName(), tooBig, QLatin1String(names[past]))
            : QStringLiteral("property %1 of %2 keeps its value: the stored text \"%3\" is a number outside "
                             "the range of int: %4 (fields past int in all: 2)")
                  .arg(QLatin1String(property), read.placed->fullName(), tooBig, QLatin1String(names[0]));
        QVERIFY2(read.log.has(warning), qPrintable(warning + QStringLiteral("\nnot in:\n") + read.log.entries.join('\n')));
    }

    // A family past the bound is left out alone: the font takes the file's size, weight
    // and style and the station's family, as a font that names none, and the log says why.
    void fontFamilyPastTheBoundIsLeftOutAlone_data()
    {
        QTest::addColumn<int>("length");
        // Together with the test at the bound itself, this row fixes the limit to the character;
        // the megabyte shows that the length makes no other difference.
        QTest::newRow("one past the bound") << filetext::maxFontFamily + 1;
        QTest::newRow("a megabyte") << (1 << 20);
    }

    void fontFamilyPastTheBoundIsLeftOutAlone()
    {
        QFETCH(int, length);
        const QByteArray family(length, 'f');
        const QString file = rootFile(QStringLiteral("family.xml"), "<property propname=\"font\"><family>" + family
                                                                        + "</family><size>14</size><bold/><italic/></property>");
        LogCapture log;
        TestAllProperties root;
        ComponentFileXml reader;
        reader.setLogger(&log.logger);
        QVERIFY(reader.load(file, &root));
        QCOMPARE(root.font.pointSize(), 14);
        QCOMPARE(root.font.weight(), int(QFont::Bold));
        QVERIFY(root.font.italic());
        // The mask shows that the family was left out altogether and not cut to the bound: a cut
        // family would still be marked as set.
        QVERIFY(!(root.font.resolve() & QFont::FamilyResolved));
        // The expected quotation goes through filetext::cut, as the family is too long to stand
        // whole in a log line. For the same reason the failure message below is limited to 2000
        // characters.
        const QString warning = QStringLiteral("property font of Root is set without the stored text \"%1\": "
                                               "a font family is at most %2 characters long")
                                    .arg(filetext::cut(QString::fromLatin1(family)))
                                    .arg(filetext::maxFontFamily);
        QVERIFY2(log.has(warning), qPrintable(log.entries.join('\n').left(2000)));
    }

    void fontFamilyAtTheBoundIsTaken()
    {
        // Exactly maxFontFamily characters are still allowed: the family must arrive whole and the
        // log must stay empty.
        const QString family(filetext::maxFontFamily, QLatin1Char('f'));
        const QString file = rootFile(QStringLiteral("family.xml"), "<property propname=\"font\"><family>" + family.toLatin1()
                                                                        + "</family><size>14</size></property>");
        LogCapture log;
        TestAllProperties root;
        ComponentFileXml reader;
        reader.setLogger(&log.logger);
        QVERIFY(reader.load(file, &root));
        QCOMPARE(root.font.family(), family);
        QCOMPARE(root.font.pointSize(), 14);
        QVERIFY2(log.entries.isEmpty(), qPrintable(log.entries.join('\n').left(2000)));
    }

    void storedFormExceptions()
    {
        QFETCH(Setup, setup);
        QFETCH(QString, written);
        QFETCH(Check, check);

        // Stands for a component that is no part of the saved tree. It has to outlive the save, so
        // that the row with a link out of the tree meets a living target and not a destroyed one.
        TestComponent outside;
        TestAllProperties root;
        root.setObjectName(QStringLiteral("Root"));
        setup(&root, &outside);
        ComponentFileXml writer;
        QVERIFY(writer.save(QStringLiteral("exception.xml"), &root, -1));
        const QString text = QString::fromUtf8(readBytes(QStringLiteral("exception.xml")));
        // Looks for a piece of the file rather than comparing the whole, so a row names just the
        // property it is about; the message shows the entire file when the piece is missing.
        QVERIFY2(text.contains(written), qPrintable(text));

        TestAllProperties reloaded;
        QVERIFY(loadResolved(QStringLiteral("exception.xml"), &reloaded));
        QVERIFY(check(&reloaded));
    }

    void readAcceptsValueForms_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Check>("check");

        // A y closes a point with the last x read, so x 5, y 1, y 2 gives (5,1) and (5,2).
        QTest::newRow("position set x y y repeats the x")
            << QByteArray("<property propname=\"positions\"><x>5</x><y>1</y><y>2</y></property>")
            << Check([](TestAllProperties *r) { return r->positions == WemPositionSet{QPoint(5, 1), QPoint(5, 2)}; });
        // A field that is missing takes the default of a new value, -1 for a height, and no value
        // of the object is mixed in.
        QTest::newRow("size without height")
            << QByteArray("<property propname=\"size\"><width>9</width></property>")
            << Check([](TestAllProperties *r) { return r->size == QSize(9, -1); });
        QTest::newRow("point without y, sub-elements in any order and spacing")
            << QByteArray("<property propname=\"point\">\n <!-- c -->\n <other>1</other> <x>4</x>\n</property>")
            << Check([](TestAllProperties *r) { return r->point == QPoint(4, 0); });
        // Presence decides, not content: bold with any text in it is bold, and a missing italic
        // element means not italic. The order of the sub-elements differs from the one the writer
        // uses and has no effect.
        QTest::newRow("bold with content, no italic")
            << QByteArray("<property propname=\"font\"><size>9</size><bold>yes</bold><family>Arial</family></property>")
            << Check([](TestAllProperties *r) {
                   return r->font.weight() == QFont::Bold && !r->font.italic() && r->font.pointSize() == 9
                          && r->font.family() == "Arial";
               });
        // The property stands twice, first as true, because the later element wins. This way false
        // can only come from the text under test and not from the value the object starts with.
        QTest::newRow("boolean FALSE")
            << QByteArray("<property propname=\"flag\">true</property><property propname=\"flag\">FALSE</property>")
            << Check([](TestAllProperties *r) { return !r->flag; });
        QTest::newRow("boolean 0")
            << QByteArray("<property propname=\"flag\">true</property><property propname=\"flag\">0</property>")
            << Check([](TestAllProperties *r) { return !r->flag; });
        QTest::newRow("boolean empty")
            << QByteArray("<property propname=\"flag\">true</property><property propname=\"flag\"></property>")
            << Check([](TestAllProperties *r) { return !r->flag; });
        QTest::newRow("flag text with an unknown name")
            << QByteArray("<property propname=\"options\">[Framed, Shiny]</property>")
            << Check([](TestAllProperties *r) { return r->options == TestAllProperties::Framed; });
        QTest::newRow("parameter list skips other elements")
            << QByteArray("<property propname=\"parameters\"><note/><parameter><tagName>T</tagName>"
                          "<unknown>1</unknown></parameter></property>")
            << Check([](TestAllProperties *r) {
                   return r->parameters.size() == 1 && r->parameters.at(0).tagName == "T"
                          && r->parameters.at(0).name.isNull();
               });
        // A rule that is no number becomes 0 and leaves the value beside it alone. This differs
        // from a rule past the range of int, which becomes one that never holds.
        QTest::newRow("message value that is no number")
            << QByteArray("<property propname=\"messages\"><messageDescription><rule>x</rule>"
                          "<value>7</value></messageDescription></property>")
            << Check([](TestAllProperties *r) {
                   return r->messages.size() == 1 && r->messages.at(0).rule == 0 && r->messages.at(0).value == 7;
               });
        QTest::newRow("link list entries of any element name")
            << QByteArray("<property propname=\"links\"><link>/A</link><entry>/A</entry></property>"
                          "<object class=\"TestComponent\" name=\"A\"/>")
            << Check([](TestAllProperties *r) {
                   return r->links.size() == 2 && r->links.at(0).object() == r->child(0)
                          && r->links.at(1).object() == r->child(0);
               });
        // An element the reader does not know is passed over with all it contains: the object
        // inside it must not become a child, and reading goes on with the next property.
        QTest::newRow("unexpected elements are skipped")
            << QByteArray("<comment><object class=\"TestComponent\" name=\"Hidden\"/></comment>"
                          "<property propname=\"number\">3</property>")
            << Check([](TestAllProperties *r) { return r->number == 3 && r->childCount() == 0; });
        // A project root takes no parent at all.
        QTest::newRow("child the parent refuses is left out")
            << QByteArray("<object class=\"WemProject\" name=\"Refused\"><property propname=\"messageStore\">/..</property>"
                          "</object><property propname=\"number\">2</property>")
            << Check([](TestAllProperties *r) { return r->childCount() == 0 && r->children().size() == 0 && r->number == 2; });
        // XML turns "\r\n" into "\n", so the list has two entries and an empty one after the last
        // line break. The number after a line break shows that blanks before a number do not
        // matter.
        QTest::newRow("line ends of another platform")
            << QByteArray("<property propname=\"lines\">a\r\nb\r\n</property>\r\n<property propname=\"number\">\r\n4</property>")
            << Check([](TestAllProperties *r) { return r->lines == QStringList{"a", "b", ""} && r->number == 4; });
        QTest::newRow("string list keeps empty parts")
            << QByteArray("<property propname=\"lines\">\na\n</property>")
            << Check([](TestAllProperties *r) { return r->lines == QStringList{"", "a", ""}; });
    }

    void readAcceptsValueForms()
    {
        QFETCH(QByteArray, content);
        QFETCH(Check, check);
        TestAllProperties root;
        QVERIFY(loadResolved(rootFile(QStringLiteral("forms.xml"), content), &root));
        QVERIFY(check(&root));
    }

    // A name list laid out by hand, its entries indented under the element (the demo's
    // diverter directions), or with a blank left after a name: each entry is read without
    // the blanks and tabs around it, and a save and a load give the names back as read.
    // An entry of blanks alone is an empty one, where it stands: nothing in it is a name.
    // A list of blanks alone sets nothing, as empty content does: read as one empty entry
    // it would be written empty, and read back as the property's own value. A script
    // keeps its blanks.
    void aNameListIsReadWithoutTheFilesIndentation_data()
    {
        // The columns name a class, one of its properties, the text as a file might lay it out,
        // and the list expected after reading. The texts are raw bytes with real tabs and line
        // breaks, since these are what is tested.
        QTest::addColumn<QByteArray>("className");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("read");
        QTest::newRow("diverter directions as the demo lays them out")
            << QByteArray("EqZDVT") << QByteArray("directionNames") << QByteArray("На конвейер 2\n    На силосы")
            << QStringList{"На конвейер 2", "На силосы"};
        QTest::newRow("a blank after a name, the last one too")
            << QByteArray("EqZDVT") << QByteArray("directionNames") << QByteArray("На конвейер 2 \nНа силосы ")
            << QStringList{"На конвейер 2", "На силосы"};
        QTest::newRow("tabs after a name") << QByteArray("EqZDVT") << QByteArray("directionNames")
                                           << QByteArray("Нория\t\nСброс \t\t") << QStringList{"Нория", "Сброс"};
        QTest::newRow("blanks and tabs at both ends, inner blanks kept")
            << QByteArray("EqZDVT") << QByteArray("directionNames") << QByteArray(" \tСилос  2 \t\n\t Сброс  ")
            << QStringList{"Силос  2", "Сброс"};
        // A line break directly after the opening tag and one before the closing tag each bound an
        // entry. Both stay as empty strings: the blanks around entries go, the number of entries
        // does not change.
        QTest::newRow("entries on lines of their own, tabs, blanks after a name")
            << QByteArray("EqZDVT") << QByteArray("directionNames") << QByteArray("\n\t\tНория \n \t Сброс\n    ")
            << QStringList{"", "Нория", "Сброс", ""};
        QTest::newRow("an empty entry in its place") << QByteArray("EqZDVT") << QByteArray("directionNames")
                                                     << QByteArray("Нория\n\nСброс") << QStringList{"Нория", "", "Сброс"};
        QTest::newRow("an entry of blanks alone is an empty one")
            << QByteArray("EqZDVT") << QByteArray("directionNames") << QByteArray("Нория\n \t \nСброс")
            << QStringList{"Нория", "", "Сброс"};
        QTest::newRow("a list of blanks alone sets nothing")
            << QByteArray("EqZDVT") << QByteArray("directionNames") << QByteArray(" \t  ") << QStringList{};
        QTest::newRow("variable names") << QByteArray("EqVarSet") << QByteArray("varNames")
                                        << QByteArray("V1 \n        V2") << QStringList{"V1", "V2"};
        QTest::newRow("further work places") << QByteArray("VisWorkPlace") << QByteArray("placeNameExt")
                                             << QByteArray("Весовая\t\n    Лаборатория ")
                                             << QStringList{"Весовая", "Лаборатория"};
        QTest::newRow("message filter") << QByteArray("VisWorkPlace") << QByteArray("messageFilter")
                                        << QByteArray("Priem* \n    ~Priem.Z*") << QStringList{"Priem*", "~Priem.Z*"};
        QTest::newRow("combo box items") << QByteArray("VisComboBox") << QByteArray("items")
                                         << QByteArray("Силос 1 \n    Силос 2") << QStringList{"Силос 1", "Силос 2"};
        QTest::newRow("thermometry module's suspensions")
            << QByteArray("EqTermoMbST5") << QByteArray("names") << QByteArray("С1-1 \n    С1-2")
            << QStringList{"С1-1", "С1-2"};
        QTest::newRow("silo cells' suspensions") << QByteArray("VisTermoSK") << QByteArray("bunkName")
                                                 << QByteArray("С1-1\t\n\tС1-2") << QStringList{"С1-1", "С1-2"};
        // The counterpart to the rows above: in a script the blank after "(x)" and the four in
        // front of "y" belong to the text, so trimming must depend on the property and not on the
        // list type.
        QTest::newRow("a script keeps its blanks")
            << QByteArray("VisComboBox") << QByteArray("script") << QByteArray("if (x) \n    y();\t")
            << QStringList{"if (x) ", "    y();\t"};
    }
    void aNameListIsReadWithoutTheFilesIndentation()
    {
        QFETCH(QByteArray, className);
        QFETCH(QByteArray, property);
        QFETCH(QByteArray, text);
        QFETCH(QStringList, read);
        // The object is made through the registry by its class name, and the root element carries
        // the same name, as load() fills an object that already exists.
        std::unique_ptr<Component> first(createComponent(className.constData()));
        QVERIFY(first);
        const QString path = rootFile(QStringLiteral("namelist.xml"),
                                      "    <property propname=\"" + property + "\">" + text + "</property>", className);
        QVERIFY(loadResolved(path, first.get()));
        QCOMPARE(first->property(property.constData()).toStringList(), read);

        // The second round shows that the trimmed names are a settled form: what the writer adds
        // around them must not come back as blanks or as extra entries.
        ComponentFileXml writer;
        QVERIFY(writer.save(QStringLiteral("namelist-saved.xml"), first.get(), -1));
        std::unique_ptr<Component> second(createComponent(className.constData()));
        QVERIFY(loadResolved(QStringLiteral("namelist-saved.xml"), second.get()));
        QCOMPARE(second->property(property.constData()).toStringList(), read);
    }

    void depthLimitWritesBareElementsBelowIt_data()
    {
        // The limit counts levels below the root that are written in full. With 0 the children
        // appear as elements with class and name alone, with 1 their own children do, and -1 sets
        // no limit, which gives the same text as the golden file loaded at the start.
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("golden");
        QTest::newRow("0: the root complete") << 0 << QStringLiteral("depth0.xml");
        QTest::newRow("1: root and children complete") << 1 << QStringLiteral("depth1.xml");
        QTest::newRow("-1: everything") << -1 << QStringLiteral("allproperties.xml");
    }

    void depthLimitWritesBareElementsBelowIt()
    {
        QFETCH(int, limit);
        QFETCH(QString, golden);
        TestAllProperties root;
        QVERIFY(loadResolved(dataFile(QStringLiteral("allproperties.xml")), &root));
        ComponentFileXml writer;
        QVERIFY(writer.save(QStringLiteral("depth.xml"), &root, limit));
        QCOMPARE(QString::fromUtf8(readBytes(QStringLiteral("depth.xml"))), QString::fromUtf8(readBytes(dataFile(golden))));
    }

    // The counterpart to the depth limit: an element without content still creates its object with
    // class and name, but with the default values and without children. A file written with a
    // limit is therefore an outline that loads, not a full copy.
    void bareElementReadsAsDefaultComponent()
    {
        TestAllProperties root;
        QVERIFY(loadResolved(dataFile(QStringLiteral("depth0.xml")), &root));
        QCOMPARE(root.childCount(), 2);
        auto *screens = qobject_cast<TestPropertyBase *>(root.child(0));
        QVERIFY(screens);
        QCOMPARE(screens->objectName(), QStringLiteral("Screens"));
        QVERIFY(screens->baseNote.isEmpty());
        QCOMPARE(screens->childCount(), 0);
    }

    // Each bad value in badvalues.xml costs only itself: the load succeeds, the child exists and
    // its other parts are in place. The result of resolveLinks() is not asked for here; what
    // counts is the state it leaves and what it logs.
    void unresolvableValuesKeepPropertiesAndAreLogged()
    {
        LogCapture log;
        TestAllProperties root;
        ComponentFileXml reader;
        reader.setLogger(&log.logger);
        QVERIFY(reader.load(dataFile(QStringLiteral("badvalues.xml")), &root));
        reader.resolveLinks();

        auto *child = qobject_cast<TestAllProperties *>(root.child(0));
        QVERIFY(child);
        QCOMPARE(child->number, 7);
        QCOMPARE(child->colour, QColor(Qt::black));
        QCOMPARE(child->measure, 0.0);
        QCOMPARE(int(child->angle), -1);
        QCOMPARE(child->link().object(), nullptr);
        // The entry in the middle finds nothing and stays as an empty link between two that do
        // resolve. Of the actions one is left, and the log below names the dropped one.
        QCOMPARE(child->links.size(), 3);
        QCOMPARE(child->links.at(0).object(), &root);
        QCOMPARE(child->links.at(1).object(), nullptr);
        QCOMPARE(child->links.at(2).object(), root.child(1));
        QCOMPARE(child->actionCount(), 1);
        QCOMPARE(child->action(0)->receiver(), root.child(1));

        // The name is searched with a blank on each side, because "link" alone would also be found
        // within "links" and one warning would then pass for both.
        for (const QString property : {"number", "colour", "angle", "measure", "link", "links"})
            QVERIFY2(log.has(QStringLiteral(" %1 ").arg(property)) && log.has(QStringLiteral("Root/Child")),
                     qPrintable(property + "\n" + log.entries.join("\n")));
        QVERIFY(log.has(QStringLiteral("action ping() -> onPing() dropped")));
        QVERIFY(log.has(QStringLiteral("badvalues.xml, line 4, column")));
    }

    // A one-character property holds one UTF-16 unit: of a character outside the basic
    // plane it kept the first half without a word, which no file could hold again.
    void oneCharacterPropertyRefusesHalfACharacter_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QChar>("mark");
        QTest::addColumn<bool>("refused");
        // U+1F600 takes two UTF-16 units, so its first QChar alone is half a character. UTF-8 has
        // no form for such a half, which is why the property has to refuse it and stay null.
        const QString emoji = QString::fromUcs4(U"\U0001F600");
        QTest::newRow("a character outside the basic plane") << emoji << QChar() << true;
        QTest::newRow("such a character first of more") << emoji + QStringLiteral("ab") << QChar() << true;
        QTest::newRow("one of the basic plane") << QStringLiteral("\u0416") << QChar(0x0416) << false;
        QTest::newRow("the first of more, as ever") << QStringLiteral("ab") << QChar('a') << false;
    }

    void oneCharacterPropertyRefusesHalfACharacter()
    {
        QFETCH(QString, stored);
        QFETCH(QChar, mark);
        QFETCH(bool, refused);
        LogCapture log;
        TestAllProperties root;
        ComponentFileXml reader;
        reader.setLogger(&log.logger);
        const QByteArray content = "<property propname=\"mark\">" + stored.toUtf8() + "</property>";
        QVERIFY(reader.load(rootFile(QStringLiteral("mark.xml"), content), &root));
        QCOMPARE(root.mark, mark);
        const QString warning = QStringLiteral("property mark of Root keeps its value: the stored text \"%1\"").arg(stored);
        // The comparison works in both directions: the warning must be there for a refused text
        // and must be missing for one that is taken.
        QCOMPARE(log.has(warning), refused);
        // What was read can be saved and read back.
        ComponentFileXml writer;
        QVERIFY2(writer.save(QStringLiteral("mark-saved.xml"), &root, -1), qPrintable(writer.saveError()));
        TestAllProperties back;
        QVERIFY(ComponentFileXml().load(QStringLiteral("mark-saved.xml"), &back));
        QCOMPARE(back.mark, mark);
    }

    // A link resolves only to what its one path names. The form of a list that holds one
    // entry is read as that entry; any other content of a single link, and a path that
    // leads back to the object itself (a text without "/" does), leave the link empty
    // with a warning that names the object, the property and the text.
    void aLinkResolvesOnlyToWhatItNames_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("warning");
        const QByteArray children = "<object class=\"TestComponent\" name=\"A\"/>"
                                    "<object class=\"TestComponent\" name=\"B\"/>";
        // The link element stands before the children A and B, so a row's target is not there yet
        // when its text is read and is found by resolveLinks(). The link list rows build their
        // content by hand.
        const auto link = [&](const QByteArray &stored) {
            return "<property propname=\"link\">" + stored + "</property>" + children;
        };
        QTest::newRow("path") << link("/B") << "Root/B" << "";
        QTest::newRow("one link element, as a list is written")
            << link("\n        <link>/B</link>\n    ") << "Root/B" << "";
        QTest::newRow("two link elements")
            << link("\n <link>/A</link>\n <link>/B</link>\n") << "(none)"
            << "property link of Root keeps its value: the stored text \"<link>/A</link><link>/B</link>\"";
        QTest::newRow("element of another name")
            << link("<entry>/B</entry>") << "(none)"
            << "property link of Root keeps its value: the stored text \"<entry>/B</entry>\"";
        QTest::newRow("text beside the element")
            << link("A<link>/B</link>") << "(none)"
            << "property link of Root keeps its value: the stored text \"A<link>/B</link>\"";
        // A path starts with "/". Text without one names no step away from the object, so it ends
        // where it began, and a link to its own object is left empty. The rows with blanks and
        // with "/A/.." reach the same end on other ways.
        QTest::newRow("name without slash")
            << link("B") << "(none)" << "Root: link link left empty: \"B\" leads back to the object itself";
        QTest::newRow("blanks")
            << link("  ") << "(none)" << "Root: link link left empty: \"  \" leads back to the object itself";
        QTest::newRow("path down and up again")
            << link("/A/..") << "(none)" << "Root: link link left empty: \"/A/..\" leads back to the object itself";
        QTest::newRow("list entry without slash")
            << "<property propname=\"links\"><link>A</link></property>" + children << "(none)"
            << "Root: entry of link list links left empty: \"A\" leads back to the object itself";
        QTest::newRow("list entry")
            << "<property propname=\"links\"><link>/A</link></property>" + children << "Root/A" << "";
    }

    void aLinkResolvesOnlyToWhatItNames()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, target);
        QFETCH(QString, warning);
        LogCapture log;
        TestAllProperties root;
        ComponentFileXml reader;
        reader.setLogger(&log.logger);
        QVERIFY(reader.load(rootFile(QStringLiteral("onelink.xml"), content), &root));
        reader.resolveLinks();
        // Both children must be there whatever the link holds: the elements inside a refused link
        // must not upset the reading of what follows.
        QCOMPARE(root.childCount(), 2);
        const bool list = content.startsWith("<property propname=\"links\"");
        if (list) {
            // A list keeps its entry even if that entry found nothing, so the size is 1 in both
            // list rows and the difference shows only in the target.
            QCOMPARE(root.links.size(), 1);
            QCOMPARE(linkTarget(QVariant::fromValue(root.links.at(0))), target);
            QVERIFY(!root.link().object());
        } else {
            QCOMPARE(linkTarget(QVariant::fromValue(root.link())), target);
            QVERIFY(root.links.isEmpty());
        }
        if (warning.isEmpty())
            QVERIFY2(log.entries.isEmpty(), qPrintable(log.entries.join('\n')));
        else
            QVERIFY2(log.has(warning), qPrintable(log.entries.join('\n')));
    }

    void loadAsksAboutUnknownNames_data()
    {
        QTest::addColumn<QString>("file");
        // Given back to the question box as its result. In these rows 2 ends the load and false
        // comes back, while 3, or 0 for the question about a type, passes over what is unknown and
        // goes on.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QStringList>("children");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<int>("line"); // of the element asked about

        const QString classQuestion = QStringLiteral(
            "Загрузка компонента: Root(TestAllProperties).\n\nКласс не найден: NoSuchClass (копмонент - X).\n\n"
            "Прервать загрузку?");
        const QString propertyQuestion = QStringLiteral(
            "Загрузка компонента: Root(TestAllProperties).\n\nСвойство не найдено: noSuchProperty.\n\nПрервать загрузку?");
        const QString typeQuestion = QStringLiteral(
            "Неизвестный тип свойства: TestOpaqueValue. Класс: TestNoXmlForm. Компонент: Opaque.\n\nПрервать загрузку?");

        QTest::newRow("class, skip") << "unknownclass.xml" << 3 << classQuestion << true << QStringList{"A", "B"}
                                     << "Загрузка компонента: Root(TestAllProperties). Класс не найден: NoSuchClass. "
                                        "Объект X пропущен..."
                                     << 5;
        QTest::newRow("class, stop") << "unknownclass.xml" << 2 << classQuestion << false << QStringList() << QString()
                                     << 5;
        QTest::newRow("property, skip") << "unknownproperty.xml" << 3 << propertyQuestion << true << QStringList{"A"}
                                        << "Загрузка компонента: Root(TestAllProperties). Свойство не найдено: "
                                           "noSuchProperty. Пропущено..."
                                        << 4;
        QTest::newRow("property, stop") << "unknownproperty.xml" << 2 << propertyQuestion << false << QStringList()
                                        << QString() << 4;
        // Going on after a type without XML form keeps the object and skips that one property:
        // Opaque is among the children, and the test further down checks that a later value of it
        // was read. No extra warning is expected, only the question in the log.
        QTest::newRow("type, skip") << "opaque.xml" << 0 << typeQuestion << true << QStringList{"Opaque"} << QString()
                                    << 5;
        QTest::newRow("type, stop") << "opaque.xml" << 2 << typeQuestion << false << QStringList() << QString() << 5;
    }

    void loadAsksAboutUnknownNames()
    {
        QFETCH(QString, file);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(bool, loaded);
        QFETCH(QStringList, children);
        QFETCH(QString, warning);
        QFETCH(int, line);

        // Where nobody answers, the program's log has said before the box what the load
        // waits on: the question on one line, with the file and the line.
        const QString where = QStringLiteral("%1, line %2, column ").arg(dataFile(file)).arg(line);
        const QString asked = QString(question).replace(QStringLiteral("\n\n"), QStringLiteral(" "));
        LogCapture log;
        ClassLogSpy programLog;
        // Starts at -1 so that a box that never appeared differs from one that appeared before
        // anything was logged, which gives 0.
        int loggedBeforeTheBox = -1;
        ModalScript modals;
        // This function runs while the box is open, so it sees the program's log as it stands at
        // that moment. Counting after load() returned would not tell whether the line came before
        // the box or after it.
        modals.answer([&](QDialog *) {
            loggedBeforeTheBox = programLog.count(where, QStringLiteral(": ") + asked);
            return answer;
        });
        TestAllProperties root;
        root.setObjectName(QStringLiteral("Before"));
        ComponentFileXml reader;
        reader.setLogger(&log.logger);
        QCOMPARE(reader.load(dataFile(file), &root), loaded);

        QCOMPARE(loggedBeforeTheBox, 1);
        QVERIFY2(log.has(where) && log.has(asked), qPrintable(log.entries.join("\n")));
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().at(0).title, QStringLiteral("Ошибка"));
        QCOMPARE(modals.seen().at(0).text, question);
        QStringList names;
        for (int i = 0; i < root.childCount(); ++i)
            names << root.child(i)->objectName();
        QCOMPARE(names, children);
        // A load that is stopped leaves the root as it was, with its old name, no title and no
        // children, even where the question came after some elements had been read. The file's
        // values reach the object only when the load is carried through.
        QCOMPARE(root.objectName(), loaded ? QStringLiteral("Root") : QStringLiteral("Before"));
        QCOMPARE(root.title, loaded ? QStringLiteral("прочитано") : QString());
        if (!warning.isEmpty())
            QVERIFY2(log.has(warning), qPrintable(log.entries.join("\n")));
        if (file == "unknownproperty.xml" && loaded)
            QCOMPARE(root.number, 3);
        if (file == "opaque.xml" && loaded)
            QCOMPARE(qobject_cast<TestNoXmlForm *>(root.child(0))->before, QStringLiteral("после"));
    }

    // A name or a value from the file is quoted cut in every question, box and log line:
    // shown whole, a name of megabytes held the box for seconds before it appeared. In each
    // row "@" stands for a text of 100,000 letters, "#" for one of 4,000 where it is a name
    // of the XML itself (of an element or an entity), which the parser refuses past 4 KiB.
    void longTextsFromTheFileAreQuotedCut_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("answer"); // of the one box; 0: none is shown
        const int goOn = 3;
        QTest::newRow("unknown property") << QByteArray("<property propname=\"@\">1</property>") << goOn;
        QTest::newRow("unknown class") << QByteArray("<object class=\"@\" name=\"X\"/>") << goOn;
        QTest::newRow("object of an unknown class")
            << QByteArray("<object class=\"NoSuchClass\" name=\"@\"/>") << goOn;
        QTest::newRow("object with an unknown property")
            << QByteArray("<object class=\"TestAllProperties\" name=\"@\"><property propname=\"noSuch\"/></object>")
            << goOn;
        QTest::newRow("object with a property of no XML form")
            << QByteArray("<object class=\"TestNoXmlForm\" name=\"@\"><property propname=\"opaque\"/></object>")
            << goOn;
        QTest::newRow("value that does not convert") << QByteArray("<property propname=\"number\">@</property>") << 0;
        QTest::newRow("enumeration text that is no key") << QByteArray("<object class=\"TestAllProperties\" name=\"@\">"
                                                                       "<property propname=\"angle\">NoKey</property></object>")
                                                         << 0;
        QTest::newRow("link that finds nothing") << QByteArray("<property propname=\"link\">/@</property>") << 0;
        QTest::newRow("link list entry that finds nothing")
            << QByteArray("<property propname=\"links\"><link>/@</link></property>") << 0;
        QTest::newRow("action whose target finds nothing")
            << QByteArray("<action><signal>@</signal><slot>@</slot><target>/@</target></action>") << 0;
        // The slash at the end makes this a name that links cannot use, so the reader warns about
        // it and has to quote the long name.
        QTest::newRow("name links miss") << QByteArray("<object class=\"TestComponent\" name=\"@/\"/>") << 0;
        // A project root takes no parent at all.
        QTest::newRow("child the parent refuses") << QByteArray("<object class=\"WemProject\" name=\"@\"/>") << 0;
        QTest::newRow("entity the reader names in its error")
            << QByteArray("<property propname=\"title\">&#;</property>") << int(QMessageBox::Ok);
    }

    void longTextsFromTheFileAreQuotedCut()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, answer);
        const QByteArray longText(100000, 'n');
        // The long texts are put in here and not in the rows, which keeps the test data small. The
        // letters contain neither mark, so the second replacement cannot touch what the first one
        // put in.
        const QString file = rootFile(QStringLiteral("long.xml"), content.replace('@', longText).replace('#', QByteArray(4000, 'n')));

        LogCapture log;
        ClassLogSpy programLog;
        ModalScript modals;
        if (answer)
            modals.answer(answer);
        TestAllProperties root;
        ComponentFileXml reader;
        reader.setLogger(&log.logger);
        // The rows about links and actions produce their warnings in the second step. After a
        // failed load, as with the unknown entity, there is nothing to resolve.
        if (reader.load(file, &root))
            reader.resolveLinks();

        QCOMPARE(modals.seen().size(), answer ? 1 : 0);
        // Everything a user or a log might show is gathered in one list: the reader's log, the
        // program's log and the text of each box. One check then covers all the ways a long text
        // could get out.
        QStringList texts = log.entries + programLog.entries();
        for (const ModalScript::Seen &seen : modals.seen())
            texts << seen.text;
        const QString fault = wemtest::longNameQuoteFault(texts);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // A document type that declares an entity, or names an outside part where undeclared
    // ones would come from, is refused at its line: the reader never reads what an entity
    // names, and gave such an entity as empty text, unseen.
    void documentTypeWithEntitiesIsRefused_data()
    {
        QTest::addColumn<QByteArray>("doctype");
        QTest::addColumn<QString>("why"); // empty: the file loads
        QTest::newRow("entity naming a file")
            << QByteArray("<!DOCTYPE object [<!ENTITY x SYSTEM \"/etc/passwd\">]>")
            << "The document type declares the entity \"x\"; entities are not read.";
        QTest::newRow("parameter entity")
            << QByteArray("<!DOCTYPE object [<!ENTITY % p SYSTEM \"/etc/passwd\">]>")
            << "The document type declares the entity \"p\"; entities are not read.";
        QTest::newRow("entity of a text") << QByteArray("<!DOCTYPE object [<!ENTITY y \"text\">]>")
                                          << "The document type declares the entity \"y\"; entities are not read.";
        QTest::newRow("outside part") << QByteArray("<!DOCTYPE object SYSTEM \"/etc/passwd\">")
                                      << "The document type names the outside part \"/etc/passwd\"; it is not read.";
        QTest::newRow("public outside part")
            << QByteArray("<!DOCTYPE object PUBLIC \"-//Plant//Objects//RU\" \"objects.dtd\">")
            << "The document type names the outside part \"objects.dtd\"; it is not read.";
        QTest::newRow("document type of a name alone") << QByteArray("<!DOCTYPE object>") << QString();
    }

    void documentTypeWithEntitiesIsRefused()
    {
        QFETCH(QByteArray, doctype);
        QFETCH(QString, why);
        const QString file = QStringLiteral("doctype.xml");
        writeBytes(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + doctype
                             + "\n<object class=\"TestAllProperties\" name=\"Root\">\n"
                               "<property propname=\"title\">read</property>\n</object>\n");
        LogCapture log;
        ModalScript modals;
        if (!why.isEmpty())
            modals.answer(QMessageBox::Ok);
        TestAllProperties root;
        ComponentFileXml reader;
        reader.setLogger(&log.logger);
        QCOMPARE(reader.load(file, &root), why.isEmpty());
        if (why.isEmpty()) {
            QCOMPARE(root.title, QStringLiteral("read"));
            return;
        }
        // An empty title proves that nothing of the file reached the object, although the element
        // after the document type is well formed.
        QCOMPARE(root.title, QString());
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY2(modals.seen().at(0).text.startsWith(QStringLiteral("Ошибка структуры файла!\n%1\nСтрока 2, ").arg(file)),
                 qPrintable(modals.seen().at(0).text));
        QVERIFY2(log.has(QStringLiteral("%1, line 2, column ").arg(file)) && log.has(why),
                 qPrintable(log.entries.join("\n")));
    }

    // The class is registered but has no constructor that could be called by name. Unlike an
    // unknown class this is not put as a question: the box only reports it, the load fails and no
    // child is left behind.
    void loadReportsClassThatCannotBeCreated()
    {
        ModalScript modals;
        modals.answer(QMessageBox::Ok);
        TestAllProperties root;
        ComponentFileXml reader;
        QVERIFY(!reader.load(dataFile(QStringLiteral("nocreate.xml")), &root));
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().at(0).title, QStringLiteral("Ошибка"));
        QCOMPARE(modals.seen().at(0).text, QStringLiteral("Ошибка создания объекта!\nTestNoConstructorComponent"));
        QCOMPARE(root.childCount(), 0);
    }

    void loadRejectsBrokenFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("position");

        QTest::addColumn<int>("line");

        const QString structure = QStringLiteral("Ошибка структуры файла!");
        const QDir broken(dataFile(QStringLiteral("broken")));
        // The rows come from the folder's content, so another broken file is tested as soon as it
        // lies there. The minimum of nine guards against a folder that is missing or has lost
        // files, where the list would be short or empty and nothing would be tested.
        const QStringList files = broken.entryList(QDir::Files, QDir::Name);
        QVERIFY(files.size() >= 9);
        // Where the fault of some files stands; for the others the line the log names.
        const QMap<QString, int> lines{{"malformed.xml", 5}, {"notobject.xml", 2}, {"trailing.xml", 6},
                                       {"wrongclass.xml", 2}, {"entity.xml", 2},   {"outsidedtd.xml", 2}};
        // A file without an entry in the map gets -1, and the test then only asks for some line
        // and column, the same in the box and in the log.
        for (const QString &name : files)
            QTest::newRow(qPrintable(name)) << broken.filePath(name) << structure << true << lines.value(name, -1);
        const QString missing = dataFile(QStringLiteral("missing.xml"));
        QTest::newRow("missing file") << missing << QStringLiteral("Ошибка открытия файла! ") + missing << false << -1;
    }

    void loadRejectsBrokenFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        QFETCH(bool, position);
        QFETCH(int, line);

        LogCapture log;
        ModalScript modals;
        modals.answer(QMessageBox::Ok);
        TestAllProperties root;
        root.setObjectName(QStringLiteral("Before"));
        root.title = QStringLiteral("unchanged");
        // The root gets a name, a title and a child before the load, so that each part of its
        // state can be compared afterwards. A fresh object could not show that the reader had
        // cleared something.
        auto *kept = new TestComponent;
        kept->setObjectName(QStringLiteral("Kept"));
        root.addChild(kept);

        ComponentFileXml reader;
        reader.setLogger(&log.logger);
        QVERIFY(!reader.load(file, &root));
        // Called on purpose after the failed load: links or actions left over from the broken file
        // must not be applied to the old tree.
        reader.resolveLinks();

        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().at(0).title, QStringLiteral("Ошибка"));
        QVERIFY2(log.has(file + (position ? QStringLiteral(", line ") : QString())), qPrintable(log.entries.join("\n")));
        if (position) {
            // The first line as it always was, then the file and where in it, as logged.
            const QStringList box = modals.seen().at(0).text.split(QLatin1Char('\n'));
            QCOMPARE(box.size(), 3);
            QCOMPARE(box.at(0), message);
            QCOMPARE(box.at(1), file);
            const QRegularExpressionMatch at
                = QRegularExpression(QStringLiteral("^Строка (\\d+), столбец (\\d+)$")).match(box.at(2));
            QVERIFY2(at.hasMatch(), qPrintable(box.at(2)));
            if (line > 0)
                QCOMPARE(at.captured(1).toInt(), line);
            // The log line is built from the numbers found in the box, so the two have to name the
            // same place, also for files whose line is not known here.
            const QString logged = QStringLiteral("%1, line %2, column %3").arg(file, at.captured(1), at.captured(2));
            QVERIFY2(log.has(logged), qPrintable(logged + QLatin1Char('\n') + log.entries.join("\n")));
        } else {
            QCOMPARE(modals.seen().at(0).text, message);
        }
        QCOMPARE(root.objectName(), QStringLiteral("Before"));
        QCOMPARE(root.title, QStringLiteral("unchanged"));
        QCOMPARE(root.childCount(), 1);
        QCOMPARE(root.child(0), kept);
    }

    void saveFailureKeepsPreviousFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("logged");
        QTest::newRow("value without XML form")
            << "opaque" << "Неизвестный тип свойства: TestOpaqueValue. Класс: TestNoXmlForm. Компонент: Opaque.";
        QTest::newRow("text XML cannot carry") << "control" << "property title of Root/Bad";
        QTest::newRow("folder that cannot be written") << "folder" << "Error: Cannot write file ";
        // The writer fails on a full disk as on a text it refuses: the disk's reason is told,
        // not the text's. A file past the size limit fails as EFBIG.
        QTest::newRow("full disk")
            << "full" << QStringLiteral("Error: Cannot write file kept.xml: ") + qt_error_string(EFBIG);
    }

    void saveFailureKeepsPreviousFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, logged);

        const QByteArray previous = "previous content";
        // Stands for the last good version of the project. Whatever goes wrong while saving, this
        // content must be found unchanged at the end.
        QString path = QStringLiteral("kept.xml");
        writeBytes(path, previous);
        TestAllProperties root;
        root.setObjectName(QStringLiteral("Root"));
        if (kind == "opaque") {
            auto *opaque = new TestNoXmlForm;
            opaque->setObjectName(QStringLiteral("Opaque"));
            root.addChild(opaque);
        } else if (kind == "control") {
            auto *bad = new TestAllProperties;
            bad->setObjectName(QStringLiteral("Bad"));
            // "\a" is the character U+0007, which XML 1.0 does not allow in any form, not even as
            // a character reference. The save has to fail, since a file with it could not be read
            // again.
            bad->title = QStringLiteral("bell\a");
            root.addChild(bad);
        } else if (kind == "full") {
            // Many times the limit, property by property.
            for (int i = 0; i < 100; ++i) {
                auto *child = new TestAllProperties;
                child->setObjectName(QStringLiteral("Child%1").arg(i));
                root.addChild(child);
            }
        } else {
            // A file stands where the folder should be.
            path = QStringLiteral("kept.xml/project.xml");
        }

        LogCapture log;
        ComponentFileXml writer;
        writer.setLogger(&log.logger);
        {
            // The limit of 1000 bytes lives only in this block, so it is gone before the log and
            // the files are examined. The other kinds hold a null pointer and run without one.
            std::unique_ptr<FileSizeLimit> limit(kind == "full" ? new FileSizeLimit(1000) : nullptr);
            QVERIFY(!writer.save(path, &root, -1));
        }
        QVERIFY2(log.has(logged), qPrintable(log.entries.join("\n")));
        // The reason given to the caller must begin with the same text as the log entry, so a
        // message box and the log tell the same story.
        QVERIFY2(writer.saveError().startsWith(logged), qPrintable(writer.saveError()));
        QCOMPARE(readBytes(QStringLiteral("kept.xml")), previous);
        // Hidden files are included and the pattern takes names that merely begin with "kept.xml",
        // so a temporary file left beside the target would be found. The row where kept.xml itself
        // takes the folder's place passes through the same check.
        QCOMPARE(QDir().entryList(QStringList{"kept.xml*"}, QDir::Files | QDir::Hidden), QStringList{"kept.xml"});
    }

    void carriageReturnsInTextsSurviveSaveAndLoad_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<Check>("check");
        // An XML reader turns a bare "\r" and the pair "\r\n" into "\n". The text survives only if
        // the writer puts the character in a form that is not normalised, such as a character
        // reference. The text holds all three cases: alone, before a line feed and at the end.
        QTest::newRow("text") << Setup([](TestAllProperties *r, Component *) { r->title = "a\rb\r\nc\r"; })
                              << Check([](TestAllProperties *r) { return r->title == "a\rb\r\nc\r"; });
        QTest::newRow("string list")
            << Setup([](TestAllProperties *r, Component *) { r->lines = QStringList{"x\r", "\ry"}; })
            << Check([](TestAllProperties *r) { return r->lines == QStringList{"x\r", "\ry"}; });
        QTest::newRow("parameter name") << Setup([](TestAllProperties *r, Component *) {
            r->parameters = {WemParameter()};
            r->parameters[0].name = "p\rq";
        }) << Check([](TestAllProperties *r) { return r->parameters.size() == 1 && r->parameters.at(0).name == "p\rq"; });
    }

    void carriageReturnsInTextsSurviveSaveAndLoad()
    {
        QFETCH(Setup, setup);
        QFETCH(Check, check);
        TestAllProperties root;
        root.setObjectName(QStringLiteral("Root"));
        // No component outside the tree is needed, as the rows of this test ignore their second
        // argument.
        setup(&root, nullptr);
        ComponentFileXml writer;
        QVERIFY(writer.save(QStringLiteral("cr.xml"), &root, -1));
        TestAllProperties reloaded;
        QVERIFY(loadResolved(QStringLiteral("cr.xml"), &reloaded));
        QVERIFY(check(&reloaded));
    }

    void nestingDeeperThanTheLimitFailsTheLoad_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("loads");
        QTest::newRow("at the limit") << ComponentXml::maxObjectNesting << true;
        QTest::newRow("one level more") << ComponentXml::maxObjectNesting + 1 << false;
        // About 600 KB of well-formed text: without the limit the stack runs out.
        QTest::newRow("twelve thousand groups") << 12000 << false;
    }

    void nestingDeeperThanTheLimitFailsTheLoad()
    {
        QFETCH(int, depth);
        QFETCH(bool, loads);
        // The root and depth - 1 groups, each inside the one before.
        QByteArray content;
        for (int i = 1; i < depth; ++i)
            content += "<object class=\"TestComponent\" name=\"G\">\n";
        for (int i = 1; i < depth; ++i)
            content += "</object>\n";
        const QString file = rootFile(QStringLiteral("deep.xml"), content);

        LogCapture log;
        ModalScript modals;
        if (!loads)
            modals.answer(QMessageBox::Ok);
        TestAllProperties root;
        root.title = QStringLiteral("unchanged");
        ComponentFileXml reader;
        reader.setLogger(&log.logger);
        QCOMPARE(reader.load(file, &root), loads);
        if (loads) {
            int levels = 1;
            // Follows the single child of each level down and counts from the root, so a group
            // that was lost or attached to the wrong parent gives a smaller number.
            for (Component *c = &root; c->childCount() == 1; c = c->child(0))
                ++levels;
            QCOMPARE(levels, depth);
            return;
        }
        QCOMPARE(modals.seen().size(), 1);
        // The line of the first object too deep: the root's line is 2.
        const int line = ComponentXml::maxObjectNesting + 2;
        QVERIFY(modals.seen().at(0).text.startsWith(QStringLiteral("Ошибка структуры файла!\n") + file
                                                    + QStringLiteral("\nСтрока %1, столбец ").arg(line)));
        QVERIFY2(log.has(QStringLiteral("%1, line %2,").arg(file).arg(line)), qPrintable(log.entries.join("\n")));
        QCOMPARE(root.childCount(), 0);
        QCOMPARE(root.title, QStringLiteral("unchanged"));
    }

    // Two siblings with one name are both kept, in the file's order, and neither is renamed. The
    // load succeeds; that links reach only the first of them is a matter for a warning, which
    // namesLinksMissAreTold checks.
    void siblingsWithOneStoredNameKeepIt()
    {
        TestAllProperties root;
        QVERIFY(loadResolved(rootFile(QStringLiteral("twins.xml"),
                                      "<object class=\"TestComponent\" name=\"Twin\"/>"
                                      "<object class=\"TestComponent\" name=\"Twin\"/>"),
                             &root));
        QCOMPARE(root.childCount(), 2);
        QCOMPARE(root.child(0)->objectName(), QStringLiteral("Twin"));
        QCOMPARE(root.child(1)->objectName(), QStringLiteral("Twin"));
    }

    // Names from the file stand as they are, but one under which links would miss the
    // object is told with the file, the line, the object's full name and the name: a
    // sibling's name (the links go to the first bearer), and names no link can rely on.
    // Root { A { Pump } } stands before the row's objects, which go inside A: the last of
    // them, the one told of, stands on line 5 or on as many lines lower as the row has
    // line breaks.
    void namesLinksMissAreTold_data()
    {
        QTest::addColumn<QByteArray>("objects");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("warning");
        const QString twin = QStringLiteral("an object before it bears the name");
        const QString unusable = QStringLiteral("no link can rely on such a name");
        QTest::newRow("a sibling's name") << QByteArray("<object class=\"TestComponent\" name=\"Pump\"/>")
                                          << "Pump" << twin;
        QTest::newRow("two dots") << QByteArray("<object class=\"TestComponent\" name=\"..\"/>") << ".." << unusable;
        QTest::newRow("empty") << QByteArray("<object class=\"TestComponent\" name=\"\"/>") << "" << unusable;
        QTest::newRow("no name") << QByteArray("<object class=\"TestComponent\"/>") << "" << unusable;
        QTest::newRow("slash") << QByteArray("<object class=\"TestComponent\" name=\"a/b\"/>") << "a/b" << unusable;
        // The line break is written as a reference, so the name holds one but the file's text does
        // not. The expected line number counts real line breaks and stays 5.
        QTest::newRow("line feed") << QByteArray("<object class=\"TestComponent\" name=\"a&#10;b\"/>") << "a\nb"
                                   << unusable;
        QTest::newRow("usable name") << QByteArray("<object class=\"TestComponent\" name=\"Fan\"/>") << "Fan"
                                     << QString();
        // Among many children the siblings' names are looked up in an index.
        QByteArray many = "\n";
        for (int i = 0; i < 200; ++i)
            many += "<object class=\"TestComponent\" name=\"N" + QByteArray::number(i) + "\"/>";
        QTest::newRow("a sibling's name among many")
            << many + "\n<object class=\"TestComponent\" name=\"N7\"/>" << "N7" << twin;
    }

    void namesLinksMissAreTold()
    {
        QFETCH(QByteArray, objects);
        QFETCH(QString, name);
        QFETCH(QString, warning);
        const QString file = rootFile(QStringLiteral("names.xml"),
                                      "<object class=\"TestComponent\" name=\"A\">\n"
                                      "<object class=\"TestComponent\" name=\"Pump\"/>\n"
                                      + objects + "\n</object>");
        LogCapture log;
        TestAllProperties root;
        ComponentFileXml reader;
        reader.setLogger(&log.logger);
        QVERIFY(reader.load(file, &root));
        reader.resolveLinks();
        Component *a = root.child(0);
        // The last child of A is the object the row is about, and its name must be the file's,
        // unchanged, whether or not a warning goes with it.
        QCOMPARE(a->child(a->childCount() - 1)->objectName(), name);
        if (warning.isEmpty()) {
            QVERIFY2(log.entries.isEmpty(), qPrintable(log.entries.join('\n')));
            return;
        }
        // One entry and no more: the objects in front of it, 200 in the last row, must not be
        // reported along with it.
        QCOMPARE(log.entries.size(), 1);
        const QString line = QString::number(objects.count('\n') + 5);
        const QString told = QStringLiteral("names.xml, line %1, column ").arg(line);
        const QString object = QStringLiteral(": Root/A/%1: name \"%1\" kept as the file has it; ").arg(name);
        QVERIFY2(log.has(told) && log.has(object) && log.has(warning), qPrintable(log.entries.join('\n')));
    }

    // The entries of a link list are resolved and the list is written once: resolving 4n
    // entries takes about four times the processor time of n, where writing the list back
    // per entry takes sixteen. Also where the entries name as many children of one parent.
    // One parent of 4n children fits the processor's caches less well than one of n, so
    // its look-ups cost more each: the bound stands between the two.
    void linkListResolvesInTimeInProportion_data()
    {
        QTest::addColumn<bool>("flat");
        QTest::newRow("entries over a tree") << false;
        QTest::newRow("entries into one parent of as many children") << true;
    }

    void linkListResolvesInTimeInProportion()
    {
        // The two shapes load different parts of the look-up: spread entries walk two levels with
        // 50 children or fewer at each, flat ones search a single parent that has as many children
        // as the list has entries.
        QFETCH(bool, flat);
        // The least of five rounds at each size.
        CpuTimeGrowth cpu(8000, 5);
        for (const int entries : cpu.sizes()) {
            const QString file = linkListFile(QStringLiteral("linklist%1.xml").arg(entries), entries, flat);
            // A QVERIFY or QCOMPARE that fails inside the function returns from that function
            // alone. The result says whether the round was carried through, and the test ends
            // early if it was not.
            const bool measured = cpu.measure(entries, [&] {
                TestAllProperties root;
                ComponentFileXml reader;
                QVERIFY(reader.load(file, &root));
                // Only the resolving is timed. Reading the file and creating the objects grow with
                // the number of entries as well and would hide what is measured.
                cpu.time([&] { reader.resolveLinks(); });
                QCOMPARE(root.links.size(), entries);
                const int last = entries - 1;
                // Repeats the rule by which linkListFile spreads the entries, so the last entry is
                // checked against the child it was written for. Together with the first entry and
                // the size this shows that a fast run did the whole work.
                Component *expected = flat ? root.child(last) : root.child(last / 50 % 40)->child(last % 50);
                QCOMPARE(root.links.at(last).object(), expected);
                QCOMPARE(root.links.at(0).object(), flat ? root.child(0) : root.child(0)->child(0));
            });
            if (!measured)
                return;
        }
        const double growth = cpu.growth("link list", "entries");
        // Growth in proportion gives about 4 and writing the list back for each entry about 16, so
        // 12 leaves room for cache effects and still fails on the second.
        QVERIFY2(growth < 12.0, qPrintable(QStringLiteral("grew %1 times").arg(growth)));
    }

    // What the writer refuses names the component cut: a name of megabytes, read from a
    // file, would otherwise stand whole in the reason the save gives and in the log.
    void writerRefusalsQuoteLongNamesCut_data()
    {
        QTest::addColumn<bool>("opaque");
        QTest::newRow("value of no XML form") << true;
        QTest::newRow("text XML cannot carry") << false;
    }

    void writerRefusalsQuoteLongNamesCut()
    {
        QFETCH(bool, opaque);
        TestNoXmlForm noXml;
        TestAllProperties control;
        // U+0001 is a character XML 1.0 does not allow, so this row is refused because of the
        // title, while the other row is refused because of a value without XML form. The long name
        // is the same in both.
        control.title = QString(QChar(1));
        Component *root = opaque ? static_cast<Component *>(&noXml) : &control;
        root->setObjectName(QString(1000000, QLatin1Char('n')));
        LogCapture log;
        ClassLogSpy programLog;
        ComponentFileXml writer;
        writer.setLogger(&log.logger);
        QVERIFY(!writer.save(QStringLiteral("refused.xml"), root, -1));
        // The reason kept by the writer is checked with both logs, since a caller may show it in a
        // box.
        const QString fault = wemtest::longNameQuoteFault(QStringList(log.entries) << programLog.entries()
                                                                                   << writer.saveError());
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // No file is written that the readers refuse: a tree nested deeper than they read is
    // not saved (the old file stays, the reason says where), nor copied to the clipboard.
    void treeDeeperThanTheReadersTakeIsNotWritten_data()
    {
        QTest::addColumn<int>("levels");
        QTest::newRow("at the limit") << ComponentXml::maxObjectNesting;
        QTest::newRow("one level more") << ComponentXml::maxObjectNesting + 1;
    }

    void treeDeeperThanTheReadersTakeIsNotWritten()
    {
        QFETCH(int, levels);
        const bool fits = levels <= ComponentXml::maxObjectNesting;
        TestComponent root;
        root.setObjectName(QStringLiteral("Root"));
        Component *deepest = &root;
        for (int i = 1; i < levels; ++i) {
            auto *child = new TestComponent;
            child->setObjectName(QStringLiteral("G"));
            // addChild gives back the child it took, which becomes the parent of the next one; a
            // null means the child was refused. After levels - 1 rounds the tree is "levels" deep,
            // the root counted.
            deepest = deepest->addChild(child);
            QVERIFY(deepest);
        }
        const QString file = QStringLiteral("deep.xml");
        writeBytes(file, "before");
        LogCapture log;
        ComponentFileXml writer;
        writer.setLogger(&log.logger);
        QCOMPARE(writer.save(file, &root, -1), fits);
        QString copied;
        // The clipboard writer is a second way out for the same tree and has to keep the same
        // limit, or a copy could be made that no paste would read.
        QCOMPARE(ComponentClipboardXml().writeComponents({&root}, QStringLiteral("WEM_OBJECTS_BOX"), copied), fits);
        if (!fits) {
            // The old content must still stand: the depth has to be noticed before the target file
            // is replaced.
            QCOMPARE(readBytes(file), QByteArray("before"));
            const QString why = QStringLiteral("objects nested deeper than %1 levels").arg(ComponentXml::maxObjectNesting);
            QVERIFY2(writer.saveError().contains(why), qPrintable(writer.saveError()));
            QVERIFY2(log.has(why), qPrintable(log.entries.join("\n")));
            return;
        }
        TestComponent loaded;
        QVERIFY(ComponentFileXml().load(file, &loaded));
        int depth = 1;
        // Counted in the tree that was read back, so the row at the limit proves that writer and
        // reader agree on the deepest tree and not just that each accepts its own.
        for (Component *c = &loaded; c->childCount() > 0; c = c->child(0))
            ++depth;
        QCOMPARE(depth, levels);
    }

    // Fixes the layout to the byte: four blanks for each level, actions inside their sender's
    // element, children in their order, and a closed single tag for a component without content.
    // The whole file is compared, so a change in the writer's layout shows here first.
    void writeFollowsTheDocumentLayout()
    {
        TestComponent project;
        project.setObjectName(QStringLiteral("Elevator"));
        auto *screens = new TestComponent;
        screens->setObjectName(QStringLiteral("Screens"));
        project.addChild(screens);
        auto *panel = new TestComponent;
        panel->setObjectName(QStringLiteral("Panel1"));
        screens->addChild(panel);
        auto *empty = new TestComponent;
        empty->setObjectName(QStringLiteral("Empty"));
        panel->addChild(empty);
        auto *vars = new TestComponent;
        vars->setObjectName(QStringLiteral("Vars"));
        project.addChild(vars);
        auto *action = new WemAction;
        action->setSignal(QStringLiteral("ping()"));
        action->setSlot(QStringLiteral("onPing()"));
        // The target is stored as a path from the sender: three steps up from Empty, over Panel1
        // and Screens, reach Elevator, and Vars is a child of that. This gives "/../../../Vars" in
        // the expected text.
        action->setReceiver(vars);
        empty->addAction(action);

        ComponentFileXml writer;
        QVERIFY(writer.save(QStringLiteral("layout.xml"), &project, -1));
        QCOMPARE(QString::fromUtf8(readBytes(QStringLiteral("layout.xml"))),
                 QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<object class=\"TestComponent\" name=\"Elevator\">\n"
                                "    <object class=\"TestComponent\" name=\"Screens\">\n"
                                "        <object class=\"TestComponent\" name=\"Panel1\">\n"
                                "            <object class=\"TestComponent\" name=\"Empty\">\n"
                                "                <action>\n"
                                "                    <signal>ping()</signal>\n"
                                "                    <slot>onPing()</slot>\n"
                                "                    <target>/../../../Vars</target>\n"
                                "                </action>\n"
                                "            </object>\n"
                                "        </object>\n"
                                "    </object>\n"
                                "    <object class=\"TestComponent\" name=\"Vars\"/>\n"
                                "</object>\n"));
    }
};

// The class with Q_OBJECT stands in this source file and not in a header, so the code moc makes
// for it has to be included at the end, after the class is complete. Without that include the
// class would lack its meta object and the program would not link.
WEM_TEST_MAIN(TestComponentFileXml)
#include "tst_componentfilexml.moc"
