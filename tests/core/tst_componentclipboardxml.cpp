/*
 * Checks that components survive the way over the clipboard: a tree is written as XML text in a
 * named box, read back, and the fresh copies are compared with what was copied. Writing runs from
 * beginWrite through writeComponent to endWrite, reading from beginRead to readComponents. The
 * reader fills a list of new components and, where one is given, a PasteLinkTable holding what can
 * be settled only later: links, actions, list entries, copied names, renamed or refused children
 * and withheld passwords. Tests of bad input feed hand-made XML and compare the result with the
 * captured log or the scripted message boxes. The last tests load the reader and the table with
 * growing input and bound the growth of CPU time, then use the table by itself.
 */
#include "tests/support/modalscript.h"
#include "tests/support/testallproperties.h"
#include "tests/support/logcapture.h"
#include "tests/support/longnamequote.h"
#include "tests/support/threadcputime.h"
#include "tests/support/wemtest.h"

#include "core/classregistry.h"
#include "core/componentclipboardxml.h"
#include "core/componentfilexml.h"
#include "core/passwordhash.h"
#include "core/pastelinktable.h"
#include "core/wemaction.h"
#include "core/wemsystemlogger.h"
#include "visual/visbase.h"

#include <QMessageBox>
#include <memory>

namespace {

// The same element name goes to beginWrite and beginRead. boxText() and several expected texts
// spell it out as a literal, so a change here has to be made there too.
const QString box = QStringLiteral("WEM_OBJECTS_BOX");

// The name is set before addChild(), so the parent sees it when it takes the child. The result of
// addChild() is not looked at: use this only where the parent is known to accept T. The pointer
// returned is for looking at, as no caller deletes it.
template<typename T>
T *makeChild(Component *parent, const QString &name)
{
    auto *child = new T;
    child->setObjectName(name);
    parent->addChild(child);
    return child;
}

// The signal and slot names are plain text that the copy merely has to carry; no test here fires
// them. The caller hands the action on to addAction().
WemAction *makeAction(QObject *receiver)
{
    auto *action = new WemAction;
    action->setSignal(QStringLiteral("ping()"));
    action->setSlot(QStringLiteral("onPing()"));
    action->setReceiver(receiver);
    return action;
}

// Root { Screens { Label }, Equipment { Vars } }: the label links to the variable set,
// the variable set back to the label.
struct CopyTree
{
    // The root is held by value and the others are plain pointers into the tree below it, so they
    // are good for no longer than this struct lives.
    TestComponent root;
    TestComponent *screens, *equipment;
    TestAllProperties *label, *vars;

    CopyTree()
    {
        root.setObjectName(QStringLiteral("Root"));
        screens = makeChild<TestComponent>(&root, QStringLiteral("Screens"));
        equipment = makeChild<TestComponent>(&root, QStringLiteral("Equipment"));
        label = makeChild<TestAllProperties>(screens, QStringLiteral("Label"));
        vars = makeChild<TestAllProperties>(equipment, QStringLiteral("Vars"));
        label->font = QFont(QStringLiteral("Arial"), 10);
        vars->font = QFont(QStringLiteral("Arial"), 10);
        // The links cross, so both targets have to exist by now. With both components copied, each
        // one is the owner of one link and the target of the other.
        label->setLink(WemLink(vars));
        vars->setLink(WemLink(label));
        // Seen from Root/Screens/Label, the two entries are written as "/../../Equipment/Vars" and
        // "/..", the second being the label's own parent.
        label->links = {WemLink(vars), WemLink(screens)};
        label->addAction(makeAction(vars));
        label->parameters = {WemParameter()};
        label->parameters[0].tagName = QStringLiteral("T1");
    }
};

// Components are written in list order, and the tests rely on it: pasted.at(i) is the copy of
// components.at(i). Results of the single steps are not checked here, so a failed write shows up
// as text that does not match or does not read.
QString copyText(const QList<Component *> &components)
{
    ComponentClipboardXml writer;
    writer.beginWrite(box);
    for (Component *component : components)
        writer.writeComponent(component);
    QString text;
    writer.endWrite(text);
    return text;
}

// Objects nested `depth` levels, one element a line.
QByteArray nestedObjects(int depth)
{
    // The opening tags all come before the closing ones, so each object lies inside the one before
    // it. A depth of 0 gives empty content.
    QByteArray content;
    for (int i = 0; i < depth; ++i)
        content += "<object class=\"TestComponent\" name=\"G\">\n";
    for (int i = 0; i < depth; ++i)
        content += "</object>\n";
    return content;
}

QByteArray boxText(const QByteArray &content)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<WEM_OBJECTS_BOX>\n" + content + "\n</WEM_OBJECTS_BOX>\n";
}

// Pastes one TestAllProperties "A" holding the property elements given, its warnings into
// `log`; null when the text does not read as that one component.
TestAllProperties *pasteOne(const QByteArray &properties, LogCapture &log, QList<Component *> &pasted)
{
    // The component returned belongs to the caller by way of `pasted`, which is to be passed to
    // qDeleteAll(). Null also comes back when the one component read is of another class, since
    // qobject_cast fails then.
    ComponentClipboardXml reader;
    reader.setLogger(&log.logger);
    if (!reader.beginRead(boxText("<object class=\"TestAllProperties\" name=\"A\" fullName=\"R/A\">" + properties
                                  + "</object>"),
                          box)
        || !reader.readComponents(pasted, nullptr) || pasted.size() != 1)
        return nullptr;
    return qobject_cast<TestAllProperties *>(pasted.at(0));
}

// Reads the clipboard text into `pasted`, the reading alone timed.
bool readTimed(CpuTimeGrowth &cpu, const QByteArray &text, QList<Component *> &pasted, PasteLinkTable &table)
{
    // beginRead() stays outside the timed part, so a refused text adds no time. The lambda passes
    // the result of readComponents() out through `read`.
    ComponentClipboardXml reader;
    if (!reader.beginRead(text, box))
        return false;
    bool read = false;
    cpu.time([&] { read = reader.readComponents(pasted, &table); });
    return read;
}

// What the reader and the paste ask of the link table, once per component.
enum TableUse { RecordNames, ForgetNames, RecordPasswords };

} // namespace

// Each private slot is run by Qt Test as a test of its own; a slot whose name ends in _data fills
// the rows for the test of the same name without the ending, which then runs once a row. Tests
// build their own tree, reader and table, so nothing is carried from one to the next through
// members.
class TestComponentClipboardXml : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test. The clipboard text gives classes by name, so
    // names such as TestAllProperties must be known before a reader meets them.
    void initTestCase()
    {
        registerTestClasses();
    }

    void copyWritesFullNamesAndRelativeListEntries()
    {
        CopyTree tree;
        // Replaces the link back to the label by one to the set itself, for the last check below.
        tree.vars->setLink(WemLink(tree.vars));
        const QString text = copyText({tree.label, tree.vars});

        // Pins the exact form: the declaration, the box on the next line, four spaces of indent,
        // and the attributes in the order class, name, fullName.
        QVERIFY(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<WEM_OBJECTS_BOX>\n"
                                               "    <object class=\"TestAllProperties\" name=\"Label\" "
                                               "fullName=\"Root/Screens/Label\">\n")));
        QVERIFY(text.endsWith(QStringLiteral("    </object>\n</WEM_OBJECTS_BOX>\n")));
        const int second = text.indexOf(QStringLiteral(
            "    <object class=\"TestAllProperties\" name=\"Vars\" fullName=\"Root/Equipment/Vars\">\n"));
        // indexOf() gives -1 when the second object is not there, and left(-1) would then take the
        // whole text for the label's part. Splitting the text keeps a match in one object from
        // standing in for one missing from the other.
        QVERIFY(second > 0);
        const QString label = text.left(second);
        const QString vars = text.mid(second);
        QVERIFY(label.contains(QStringLiteral("<property propname=\"link\">Root/Equipment/Vars</property>")));
        // Traced from Root/Screens/Label: "/.." is Root/Screens, "/../.." is Root, and
        // "/Equipment/Vars" goes down from there. A single link and an action's target, in the
        // checks around this one, carry full names instead.
        QVERIFY(label.contains(QStringLiteral("<link>/../../Equipment/Vars</link>\n            <link>/..</link>")));
        QVERIFY(label.contains(QStringLiteral("<target>Root/Equipment/Vars</target>")));
        QVERIFY(label.contains(QStringLiteral("<tagName>T1</tagName>")));
        // A link to the component itself keeps its target, unlike in a project file.
        QVERIFY(vars.contains(QStringLiteral("<property propname=\"link\">Root/Equipment/Vars</property>")));
    }

    // Both ends of the crossing links are in the copied text, so each link must lead to the other
    // new copy and not to the original, though the originals still exist under the same names.
    void pastedLinksPointToTheNewCopies()
    {
        CopyTree tree;
        const QString text = copyText({tree.label, tree.vars});

        ComponentClipboardXml reader;
        QVERIFY(reader.beginRead(text.toUtf8(), box));
        QList<Component *> pasted;
        PasteLinkTable table;
        QVERIFY(reader.readComponents(pasted, &table));
        QCOMPARE(pasted.size(), 2);
        auto *newLabel = qobject_cast<TestAllProperties *>(pasted.at(0));
        auto *newVars = qobject_cast<TestAllProperties *>(pasted.at(1));
        QVERIFY(newLabel && newVars);
        QVERIFY(newLabel != tree.label && newVars != tree.vars);
        // A pasted component stands in no tree yet. Until a parent takes it, whoever holds the
        // list has to delete it, as the end of this test does.
        QCOMPARE(newLabel->parent(), nullptr);
        QCOMPARE(newLabel->objectName(), QStringLiteral("Label"));
        // The copy knows its own name alone; where it stood before is kept by the table, and links
        // are matched by that full name.
        QCOMPARE(table.copiedName(newLabel), QStringLiteral("Root/Screens/Label"));
        QCOMPARE(table.copiedName(newVars), QStringLiteral("Root/Equipment/Vars"));

        // Two, one for the `link` property of each component. Actions and list entries are not
        // counted here; they wait in lists of their own, checked further down.
        QCOMPARE(table.linkCount(), 2);
        Component *owner = nullptr;
        Component *target = nullptr;
        QString property, path;
        // link() hands its answer out through the four reference arguments: who owns the link, the
        // pasted component it leads to, the property it is set on and the copied full name.
        QVERIFY(table.link(0, owner, target, property, path));
        QCOMPARE(owner, static_cast<Component *>(newLabel));
        QCOMPARE(target, static_cast<Component *>(newVars));
        QCOMPARE(property, QStringLiteral("link"));
        QCOMPARE(path, QStringLiteral("Root/Equipment/Vars"));
        QVERIFY(table.link(1, owner, target, property, path));
        QCOMPARE(owner, static_cast<Component *>(newVars));
        QCOMPARE(target, static_cast<Component *>(newLabel));

        // Parameter lists are set at once; actions and list entries wait in the table.
        QCOMPARE(newLabel->parameters.size(), 1);
        QCOMPARE(newLabel->parameters.at(0).tagName, QStringLiteral("T1"));
        QCOMPARE(newLabel->links.size(), 0);
        QCOMPARE(newLabel->actionCount(), 0);
        QCOMPARE(table.pending().actions.size(), 1);
        // The action keeps its target as text, the full name at the time of copying, although the
        // component of that name has been read by now.
        QCOMPARE(table.pending().actions.at(0).target, QStringLiteral("Root/Equipment/Vars"));
        QCOMPARE(table.pending().linkListEntries.size(), 2);
        // Indexes run from 0 to linkCount() - 1, here 0 and 1. The one past the end and a negative
        // one are answered with false.
        QVERIFY(!table.link(2, owner, target, property, path));
        QVERIFY(!table.link(-1, owner, target, property, path));
        qDeleteAll(pasted);
    }

    // Copied names are recorded for children as well as for the components copied by themselves,
    // so a link into a copied group finds its target inside the new group.
    void nestedCopiesAreLinkTargetsToo()
    {
        CopyTree tree;
        // The label links into the copied equipment group, to its child.
        const QString text = copyText({tree.equipment, tree.label});

        ComponentClipboardXml reader;
        QVERIFY(reader.beginRead(text.toUtf8(), box));
        QList<Component *> pasted;
        PasteLinkTable table;
        QVERIFY(reader.readComponents(pasted, &table));
        QCOMPARE(pasted.size(), 2);
        // The equipment was written first, so it is entry 0 and the label entry 1; the copy of
        // Vars is the first child of the equipment.
        Component *newVars = pasted.at(0)->child(0);
        QVERIFY(newVars);
        QCOMPARE(table.copiedName(newVars), QStringLiteral("Root/Equipment/Vars"));

        Component *owner = nullptr;
        Component *target = nullptr;
        QString property, path;
        bool found = false;
        // Vars links back to the label, so the table holds that link as well. The one wanted is
        // picked by its owner, which leaves the order of the links open, and `found` keeps the
        // loop from passing without having met it.
        for (int i = 0; i < table.linkCount(); ++i) {
            QVERIFY(table.link(i, owner, target, property, path));
            if (owner == pasted.at(1)) {
                QCOMPARE(target, newVars);
                found = true;
            }
        }
        QVERIFY(found);

        // Once its copied name is gone, the component can no longer be found as a target. The same
        // link now gives a null target, which shows that the target is looked up when link() is
        // called and not fixed while reading.
        table.removeCopiedName(newVars);
        QCOMPARE(table.copiedName(newVars), QString());
        for (int i = 0; i < table.linkCount(); ++i) {
            table.link(i, owner, target, property, path);
            if (owner == pasted.at(1))
                QCOMPARE(target, nullptr);
        }
        qDeleteAll(pasted);
    }

    void beginReadRefusesForeignText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("plain words") << QByteArray("Просто слова");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("other XML") << QByteArray("<?xml version=\"1.0\"?>\n<html><body/></html>");
        // XML names are case-sensitive, so the box in small letters is another element, whatever
        // it holds.
        QTest::newRow("root of another case") << QByteArray("<wem_objects_box><object class=\"TestComponent\"/></wem_objects_box>");
        // A project file has the object itself as its root. Without the box around it, it does not
        // count as copied components.
        QTest::newRow("project file") << QByteArray("<?xml version=\"1.0\"?>\n<object class=\"TestComponent\" name=\"A\"/>");
    }

    // The refusal comes from beginRead() itself, before any component could be created. Text with
    // no XML in it and well-formed XML with another root are treated alike.
    void beginReadRefusesForeignText()
    {
        QFETCH(QByteArray, text);
        LogCapture log;
        ComponentClipboardXml reader;
        reader.setLogger(&log.logger);
        QVERIFY(!reader.beginRead(text, box));
        // Any program's text may stand on the clipboard: nothing is said of it.
        QVERIFY2(log.entries.isEmpty(), qPrintable(log.entries.join("\n")));
    }

    // As in a project file, a document type that declares an entity or names an outside
    // part is refused, and told with its line: the entity would paste as empty text.
    void documentTypeWithEntitiesIsRefused_data()
    {
        // Each row puts its document type on a line of its own between the declaration and the
        // box.
        QTest::addColumn<QByteArray>("doctype");
        QTest::addColumn<QString>("why"); // empty: read
        QTest::newRow("entity naming a file")
            << QByteArray("<!DOCTYPE WEM_OBJECTS_BOX [<!ENTITY x SYSTEM \"/etc/passwd\">]>")
            << "The document type declares the entity \"x\"; entities are not read.";
        QTest::newRow("outside part") << QByteArray("<!DOCTYPE WEM_OBJECTS_BOX SYSTEM \"/etc/passwd\">")
                                      << "The document type names the outside part \"/etc/passwd\"; it is not read.";
        // A document type that gives just the root's name declares nothing and points nowhere, so
        // the text is read. The empty `why` also means that the log has to stay empty.
        QTest::newRow("document type of a name alone") << QByteArray("<!DOCTYPE WEM_OBJECTS_BOX>") << QString();
    }

    void documentTypeWithEntitiesIsRefused()
    {
        QFETCH(QByteArray, doctype);
        QFETCH(QString, why);
        LogCapture log;
        ComponentClipboardXml reader;
        reader.setLogger(&log.logger);
        const QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + doctype
                                + "\n<WEM_OBJECTS_BOX>\n<object class=\"TestComponent\" name=\"A\"/>\n</WEM_OBJECTS_BOX>\n";
        // The outcome is known from beginRead() alone: it succeeds exactly for the row without a
        // reason.
        QCOMPARE(reader.beginRead(text, box), why.isEmpty());
        if (why.isEmpty()) {
            QVERIFY(log.entries.isEmpty());
            return;
        }
        QVERIFY2(log.has(QStringLiteral("clipboard text, line 2, column ")) && log.has(why),
                 qPrintable(log.entries.join("\n")));
    }

    // A name or a value of the text is quoted cut in every box and log line: shown whole, a
    // name of megabytes holds the box for seconds. In each row "@" stands for a text of
    // 100,000 letters, "#" for one of 4,000 where it is a name of the XML itself (of an
    // element or an entity), which the parser refuses past 4 KiB.
    void longTextsAreQuotedCut_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("unknown class") << QByteArray("<object class=\"@\" name=\"X\"/>");
        QTest::newRow("object of an unknown class") << QByteArray("<object class=\"NoSuchClass\" name=\"@\"/>");
        QTest::newRow("unknown property")
            << QByteArray("<object class=\"TestAllProperties\" name=\"A\"><property propname=\"@\"/></object>");
        QTest::newRow("object with an unknown property")
            << QByteArray("<object class=\"TestAllProperties\" name=\"@\"><property propname=\"noSuch\"/></object>");
        QTest::newRow("value that does not convert")
            << QByteArray("<object class=\"TestAllProperties\" name=\"@\"><property propname=\"number\">x</property>"
                          "</object>");
        QTest::newRow("enumeration text that is no key")
            << QByteArray("<object class=\"TestAllProperties\" name=\"@\"><property propname=\"angle\">NoKey</property>"
                          "</object>");
        // A project root takes no parent at all.
        QTest::newRow("child the parent refuses")
            << QByteArray("<object class=\"TestComponent\" name=\"@\" fullName=\"@\"><object class=\"WemProject\" name=\"@\"/>"
                          "</object>");
        // Replacing "#" turns "&#;" into "&", 4,000 letters and ";", a reference to an entity that
        // was never declared. The parser's own error text then carries the long name.
        QTest::newRow("entity the reader names in its error")
            << QByteArray("<object class=\"TestAllProperties\" name=\"A\"><property propname=\"title\">&#;</property>"
                          "</object>");
    }

    void longTextsAreQuotedCut()
    {
        QFETCH(QByteArray, content);
        const QByteArray longText(100000, 'n');
        LogCapture log;
        ComponentClipboardXml reader;
        reader.setLogger(&log.logger);
        // replace() changes `content` in place and runs for "@" first. The texts put in hold
        // nothing but the letter n, so the second replacement cannot hit inside the first one's
        // result.
        QVERIFY(reader.beginRead(boxText(content.replace('@', longText).replace('#', QByteArray(4000, 'n'))), box));
        QList<Component *> pasted;
        // The result is left unchecked because the rows differ: an unknown class fails the read,
        // an unknown property is merely logged. What counts here is the log. After a failed read
        // the list is empty and qDeleteAll() does nothing.
        reader.readComponents(pasted, nullptr);
        qDeleteAll(pasted);
        // Without an entry there would be nothing to find fault with, and a row that logs nothing
        // would pass unnoticed.
        QVERIFY(!log.entries.isEmpty());
        const QString fault = wemtest::longNameQuoteFault(log.entries);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    void readFailsAsAWhole_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("logged");

        // The box is well formed and beginRead() takes it, but a read that yields no component
        // counts as failed. isEmptyBox() is there to tell this case from a broken text.
        QTest::newRow("root holds no element") << QByteArray() << QString();
        // The first object is good and has been read by the time the second fails. It must not be
        // left in the list: nothing is pasted rather than a part.
        QTest::newRow("unknown class")
            << QByteArray("<object class=\"TestComponent\" name=\"A\"/>"
                          "<object class=\"NoSuchClass\" name=\"X\"><property propname=\"a\">1</property></object>")
            << QStringLiteral("Загрузка компонента: (). Класс не найден: NoSuchClass. Объект X пропущен...");
        QTest::newRow("unknown nested class")
            << QByteArray("<object class=\"TestComponent\" name=\"A\"><object class=\"NoSuchClass\" name=\"X\"/></object>")
            << QStringLiteral("Класс не найден: NoSuchClass. Объект X пропущен...");
        // Inside the box nothing but objects is accepted; another element fails the read even
        // after a good object.
        QTest::newRow("element that is no object")
            << QByteArray("<object class=\"TestComponent\" name=\"A\"/><thing/>") << QString();
        // A property that exists but whose type cannot be read from XML fails the whole read,
        // unlike a property the class does not have, which is logged and skipped.
        QTest::newRow("type without XML form")
            << QByteArray("<object class=\"TestNoXmlForm\" name=\"A\"><property propname=\"opaque\">1</property></object>")
            << QString();
        // The box is on line 2, the first object on line 3: the first too deep one is on
        // the line after the limit's. Without the limit the stack runs out.
        const QString tooDeep = QStringLiteral("clipboard text, line %1: Ошибка структуры файла!")
                                    .arg(ComponentXml::maxObjectNesting + 3);
        // One line an object: object k stands on line k + 2, so object maxObjectNesting + 1, the
        // first one refused, stands on line maxObjectNesting + 3.
        QTest::newRow("nested one level deeper than the limit")
            << nestedObjects(ComponentXml::maxObjectNesting + 1) << tooDeep;
        // Expects the same line as the row above: reading stops at the first object past the limit
        // and never gets down to the deepest one.
        QTest::newRow("nested twenty thousand levels") << nestedObjects(20000) << tooDeep;
        // "width" is opened and "wid" closed, so the text stops being XML in the middle of the
        // second object. The expected text ends before the line number, leaving the exact place
        // open.
        QTest::newRow("text broken inside the root")
            << QByteArray("<object class=\"TestComponent\" name=\"A\"/><object class=\"TestAllProperties\" name=\"B\">"
                          "<property propname=\"size\"><width>1</wid></property></object>")
            << QStringLiteral("clipboard text, line ");
    }

    void readFailsAsAWhole()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, logged);

        LogCapture log;
        ComponentClipboardXml reader;
        reader.setLogger(&log.logger);
        // beginRead() accepts every row, the broken one too: it gets as far as the box and does
        // not check what lies inside. Faults in the content are for readComponents() to find.
        QVERIFY(reader.beginRead(boxText(content), box));
        QList<Component *> pasted;
        PasteLinkTable table;
        QVERIFY(!reader.readComponents(pasted, &table));
        QVERIFY(pasted.isEmpty());
        QCOMPARE(table.linkCount(), 0);
        // Rows with an empty `logged` check the result alone and say nothing about the log.
        if (!logged.isEmpty())
            QVERIFY2(log.has(logged), qPrintable(log.entries.join("\n")));
    }

    // What may follow the box is what may follow a file's root element: comments, white
    // space, a processing instruction; a second root, text or a broken tail is refused by
    // both, with the box empty or not.
    void textAfterTheBoxIsRefusedAsAFileRefusesIt_data()
    {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("nothing") << QByteArray() << true;
        QTest::newRow("comment and white space") << QByteArray("\n<!-- copied -->\n  \n") << true;
        QTest::newRow("processing instruction") << QByteArray("<?wem copied?>\n") << true;
        QTest::newRow("second root") << QByteArray("<object class=\"TestComponent\" name=\"B\"/>") << false;
        // A second box is refused though it is empty and bears the right name, since an XML
        // document has one root element.
        QTest::newRow("second box") << QByteArray("<WEM_OBJECTS_BOX/>") << false;
        QTest::newRow("text") << QByteArray("Просто слова") << false;
        // The reference stands for a single "&", which is text, and text may not follow the root.
        QTest::newRow("entity reference") << QByteArray("&amp;") << false;
        QTest::newRow("broken tag") << QByteArray("<object class=") << false;
    }

    void textAfterTheBoxIsRefusedAsAFileRefusesIt()
    {
        QFETCH(QByteArray, tail);
        QFETCH(bool, accepted);
        const QByteArray object = "<object class=\"TestComponent\" name=\"A\"/>";
        {
            ComponentClipboardXml reader;
            // True for every tail: what follows the box has not been reached at this point. It is
            // noticed by readComponents(), which then gives up the object it had already read, so
            // the list is empty again.
            QCOMPARE(reader.beginRead(boxText(object) + tail, box), true);
            QList<Component *> pasted;
            QCOMPARE(reader.readComponents(pasted, nullptr), accepted);
            QCOMPARE(pasted.size(), accepted ? 1 : 0);
            qDeleteAll(pasted);
        }
        {
            ComponentClipboardXml reader;
            // With nothing in the box, the tail is all there is to tell. The check leaves open
            // which of the two calls refuses, as long as a bad tail is not taken for an empty box.
            QCOMPARE(reader.beginRead(boxText(QByteArray()) + tail, box) && reader.isEmptyBox(), accepted);
        }
        // The same tail now follows the root element of a project file. The file is written anew
        // for each row, and closed before it is loaded so that its content is on disk.
        QFile file(QStringLiteral("tail.xml"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + object + "\n" + tail);
        file.close();
        ModalScript modals;
        // A refused file opens a message box that waits for an answer, so the answer has to be
        // scripted before load() is called.
        if (!accepted)
            modals.answer(QMessageBox::Ok);
        TestComponent root;
        QCOMPARE(ComponentFileXml().load(file.fileName(), &root), accepted);
        // Nothing left pending means that the scripted answer was used, so the box did appear for
        // a refused file.
        QCOMPARE(modals.pending(), 0);
    }

    void emptyBoxIsToldApart()
    {
        ComponentClipboardXml reader;
        // A reader that has been given no text does not report an empty box; the answer is true
        // only after beginRead() has met one.
        QVERIFY(!reader.isEmptyBox());
        QVERIFY(reader.beginRead(boxText(QByteArray()), box));
        QVERIFY(reader.isEmptyBox());
        // The same reader is used again: a new beginRead() replaces the state of the last text, so
        // the earlier true does not linger.
        QVERIFY(reader.beginRead(boxText("<object class=\"TestComponent\" name=\"A\"/>"), box));
        QVERIFY(!reader.isEmptyBox());
    }

    // The counterpart of the row one level deeper than the limit: exactly maxObjectNesting levels
    // still read. Together they fix the limit from both sides. The list holds one component, as
    // the others are nested inside it.
    void nestingUpToTheLimitPastes()
    {
        ComponentClipboardXml reader;
        QVERIFY(reader.beginRead(boxText(nestedObjects(ComponentXml::maxObjectNesting)), box));
        QList<Component *> pasted;
        QVERIFY(reader.readComponents(pasted, nullptr));
        QCOMPARE(pasted.size(), 1);
        qDeleteAll(pasted);
    }

    void unknownPropertyIsOnlyLogged()
    {
        LogCapture log;
        QList<Component *> pasted;
        TestAllProperties *a = pasteOne("<property propname=\"noSuch\">1</property>"
                                        "<property propname=\"number\">5</property>",
                                        log, pasted);
        QVERIFY(a);
        // The property after the unknown one is still set, so skipping covers the unknown element
        // and its content and no more.
        QCOMPARE(a->number, 5);
        QVERIFY(log.has(QStringLiteral("Загрузка компонента: A(TestAllProperties). Свойство не найдено: noSuch. Пропущено...")));
        qDeleteAll(pasted);
    }

    // A pasted list keeps every entry when one field is past int: that field takes its
    // default alone, its description a rule that never holds (at 0 it would hold where it
    // was not meant to), and the log names the property, the component and the field.
    void aPastedFieldPastIntTakesItsDefaultAlone()
    {
        LogCapture log;
        QList<Component *> pasted;
        // The second value is 4294967297, 2^32 + 1. Cut down to 32 bits it would be 1, so the 0
        // expected below tells the default from a truncated number.
        TestAllProperties *a = pasteOne(
            "<property propname=\"messages\">"
            "<messageDescription><text>t1</text><rule>2</rule><value>90</value></messageDescription>"
            "<messageDescription><text>t2</text><rule>3</rule><value>4294967297</value></messageDescription>"
            "<messageDescription><text>t3</text><rule>1</rule><value>7</value></messageDescription>"
            "</property>",
            log, pasted);
        QVERIFY(a);
        const WemMessageDescriptionList messages = a->messages;
        QCOMPARE(messages.size(), 3);
        QCOMPARE(QStringList({messages.at(0).text, messages.at(1).text, messages.at(2).text}),
                 QStringList({"t1", "t2", "t3"}));
        // Entry 2 was stored with rule 3, which could hold once its value is 0, so the rule is
        // replaced along with the value. The entries on both sides keep theirs.
        QCOMPARE(QList<int>({messages.at(0).rule, messages.at(1).rule, messages.at(2).rule}),
                 QList<int>({2, WemMessageDescription::ruleNever, 1}));
        QCOMPARE(QList<int>({messages.at(0).value, messages.at(1).value, messages.at(2).value}), QList<int>({90, 0, 7}));
        // One line covers both the value and the rule. It counts entries from 1, so "entry 2" is
        // messages.at(1).
        QCOMPARE(log.entries.size(), 1);
        QVERIFY2(log.has(QStringLiteral("property messages of A is set without a part of the stored text: a number "
                                        "outside the range of int: value of entry 2 takes its default and the rule "
                                        "one that never holds")),
                 qPrintable(log.entries.join('\n')));
        qDeleteAll(pasted);
    }

    // A pasted size's or point's field past int takes what the object holds in it before
    // the property is read (here what an earlier element of the text set), the other field
    // standing; with both past int the property keeps its value. Either way the log names
    // the property, the component and the field.
    void aPastedSizeOrPointFieldPastIntTakesWhatTheObjectHolds_data()
    {
        QTest::addColumn<QByteArray>("properties");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("told");
        // The first element sets 3 x 5. In the second the width is past int and stays at 3 while
        // the height becomes 8, hence 3x8.
        QTest::newRow("size, width") << QByteArray("<property propname=\"size\"><width>3</width><height>5</height></property>"
                                                   "<property propname=\"size\"><width>4294967297</width><height>8</height>"
                                                   "</property>")
                                     << "3x8"
                                     << "is set without a part of the stored text: a number outside the range of int: "
                                        "width takes its default";
        // No field of the second element can be used, so the 3 x 5 of the first stays. The log
        // names the first bad field and gives the number of them, 2. The height lies below the
        // range and counts the same as one above it.
        QTest::newRow("size, both") << QByteArray("<property propname=\"size\"><width>3</width><height>5</height></property>"
                                                  "<property propname=\"size\"><width>4294967297</width>"
                                                  "<height>-4294967297</height></property>")
                                    << "3x5"
                                    << "keeps its value: the stored text is a number outside the range of int: width "
                                       "(fields past int in all: 2)";
        // 2147483648 is 2^31, one more than the largest int. The x of 9 is taken and y stays at 6,
        // hence "9;6".
        QTest::newRow("point, y") << QByteArray("<property propname=\"point\"><x>4</x><y>6</y></property>"
                                                "<property propname=\"point\"><x>9</x><y>2147483648</y></property>")
                                  << "9;6"
                                  << "is set without a part of the stored text: a number outside the range of int: "
                                     "y takes its default";
        QTest::newRow("point, both") << QByteArray("<property propname=\"point\"><x>4</x><y>6</y></property>"
                                                   "<property propname=\"point\"><x>2147483648</x><y>2147483648</y>"
                                                   "</property>")
                                     << "4;6"
                                     << "keeps its value: the stored text is a number outside the range of int: x "
                                        "(fields past int in all: 2)";
    }
    void aPastedSizeOrPointFieldPastIntTakesWhatTheObjectHolds()
    {
        QFETCH(QByteArray, properties);
        QFETCH(QString, value);
        QFETCH(QString, told);
        LogCapture log;
        QList<Component *> pasted;
        TestAllProperties *a = pasteOne(properties, log, pasted);
        QVERIFY(a);
        // The row's own text tells which property it is about. The value is turned into text while
        // the component still exists.
        const QString shown = properties.contains("size")
            ? QStringLiteral("%1x%2").arg(a->size.width()).arg(a->size.height())
            : QStringLiteral("%1;%2").arg(a->point.x()).arg(a->point.y());
        // Deleted before the comparisons: a failing QCOMPARE leaves the function at once, and a
        // deletion placed after it would be skipped.
        qDeleteAll(pasted);
        QCOMPARE(shown, value);
        // The first element is in range and says nothing, so the one entry belongs to the second.
        QCOMPARE(log.entries.size(), 1);
        const QString warning = QStringLiteral("property %1 of A %2")
                                    .arg(properties.contains("size") ? "size" : "point", told);
        QVERIFY2(log.has(warning), qPrintable(warning + QStringLiteral("\nnot in:\n") + log.entries.join('\n')));
    }

    // A pasted visual is read before it is placed. With both fields of its size past int
    // the size is left out, and the visual fits itself where it is placed, as one pasted
    // without a size does; set to what it held, a window's 640 x 480, it would stretch
    // over its page.
    void aPastedSizePastIntInBothFieldsFitsWhereItIsPlaced()
    {
        // Pastes a label with the extra properties given, shows it on a page and returns the size
        // it ends up with. Whatever goes wrong on the way gives a QSize(), which is not valid, so
        // the caller can tell it from a size by isValid().
        const auto placedSize = [](const QByteArray &properties, LogCapture &log) {
            ComponentClipboardXml reader;
            reader.setLogger(&log.logger);
            QList<Component *> pasted;
            if (!reader.beginRead(boxText("<object class=\"VisLabel\" name=\"L\" fullName=\"R/L\">"
                                          "<property propname=\"text\">Пуск приёмки</property>"
                                          + properties + "</object>"),
                                  box)
                || !reader.readComponents(pasted, nullptr) || pasted.size() != 1) {
                qDeleteAll(pasted);
                return QSize();
            }
            // Placed as the paste places it: on a free page, which shows it.
            const std::unique_ptr<Component> tabs(createComponent("VisTabs"));
            // The page and the pasted label belong to nobody until addChild() succeeds, so the
            // refusal branch has to delete them itself. Once both are placed they go with `tabs`,
            // and the list must not be deleted as well.
            Component *page = createComponent("VisTabPage");
            if (!tabs->addChild(page) || !page->addChild(pasted.at(0))) {
                delete page;
                qDeleteAll(pasted);
                return QSize();
            }
            QWidget *window = qobject_cast<VisBase *>(tabs.get())->widget();
            window->show();
            // The size is read once the window is really on the screen, and before it is hidden
            // again. If it does not get there in time, the size is not used and the result is
            // invalid.
            const bool shown = QTest::qWaitForWindowExposed(window);
            const QSize size = pasted.at(0)->property("size").toSize();
            window->hide();
            return shown ? size : QSize();
        };
        LogCapture without;
        // The expected size is measured from the same label pasted without a size, so no pixel
        // numbers, which hang on fonts and style, are written into the test.
        const QSize fitted = placedSize(QByteArray(), without);
        QVERIFY(fitted.isValid());
        QVERIFY2(without.entries.isEmpty(), qPrintable(without.entries.join('\n')));
        LogCapture log;
        // Both fields are past int, one above and one below, so neither can be used. The size has
        // to come out as if the property had not been in the text.
        QCOMPARE(placedSize("<property propname=\"size\"><width>4294967297</width><height>-4294967297</height>"
                            "</property>",
                            log),
                 fitted);
        QCOMPARE(log.entries.size(), 1);
        const QString warning = QStringLiteral("property size of L keeps its value: the stored text is a number outside "
                                               "the range of int: width (fields past int in all: 2)");
        QVERIFY2(log.has(warning), qPrintable(warning + QStringLiteral("\nnot in:\n") + log.entries.join('\n')));
    }

    // Differs from an unknown class, which is merely logged: this one is found by its name but no
    // object of it can be made, and the user is told in a message box. The answer is scripted
    // first, as the box would otherwise hold up the read.
    void classThatCannotBeCreatedIsShown()
    {
        ModalScript modals;
        modals.answer(QMessageBox::Ok);
        ComponentClipboardXml reader;
        QVERIFY(reader.beginRead(boxText("<object class=\"TestNoConstructorComponent\" name=\"N\"/>"), box));
        QList<Component *> pasted;
        QVERIFY(!reader.readComponents(pasted, nullptr));
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().at(0).title, QStringLiteral("Ошибка"));
        QCOMPARE(modals.seen().at(0).text, QStringLiteral("Ошибка создания объекта!\nTestNoConstructorComponent"));
    }

    void writingNeedsBeginWrite()
    {
        TestComponent component;
        ComponentClipboardXml writer;
        // Before beginWrite() there is no box to write into, and the call says so by returning
        // false.
        QVERIFY(!writer.writeComponent(&component));
        QString text = QStringLiteral("untouched");
        // A failed endWrite() leaves the caller's string as it was, so text put there earlier is
        // not lost.
        QVERIFY(!writer.endWrite(text));
        QCOMPARE(text, QStringLiteral("untouched"));

        QVERIFY(writer.beginWrite(box));
        QVERIFY(writer.writeComponent(&component));
        QVERIFY(writer.endWrite(text));
        // endWrite() closes the text. Writing more takes a new beginWrite().
        QVERIFY(!writer.writeComponent(&component));
    }

    // The writing side of the row "type without XML form": the component is refused as a whole and
    // not copied with the value silently left out.
    void copyOfValueWithoutXmlFormFails()
    {
        TestNoXmlForm component;
        ComponentClipboardXml writer;
        writer.beginWrite(box);
        QVERIFY(!writer.writeComponent(&component));
    }

    // The file reader says so when a parent refuses a child; clipboard text too, and the
    // paste learns of it from the table.
    void refusedChildIsToldAndRecorded_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("parentPath");
        QTest::addColumn<QString>("logged");
        // The group refuses the unit and accepts the admin control after it. With the refused one
        // placed first, the test also shows that reading goes on with the next child.
        const QByteArray group = "<object class=\"VisGroupCtrl\" name=\"Ctrls\" fullName=\"R/Ctrls\">"
                                 "<object class=\"EquipmentUnit\" name=\"U\" fullName=\"R/Ctrls/U\"/>"
                                 "<object class=\"VisAdminCtrl\" name=\"Admin\" fullName=\"R/Ctrls/Admin\"/>"
                                 "</object>";
        QTest::newRow("under a copied component") << group << "" << "R/Ctrls: EquipmentUnit U is not accepted there and left out";
        // The group now lies inside a component with the full name R/Screens, yet the log still
        // says R/Ctrls: the place is named by the fullName in the text and not by where the group
        // is nested.
        QTest::newRow("deeper down")
            << QByteArray("<object class=\"VisualProject\" name=\"Screens\" fullName=\"R/Screens\">") + group + "</object>"
            << "/Ctrls" << "R/Ctrls: EquipmentUnit U is not accepted there and left out";
    }

    void refusedChildIsToldAndRecorded()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, parentPath);
        QFETCH(QString, logged);
        LogCapture log;
        ComponentClipboardXml reader;
        reader.setLogger(&log.logger);
        QVERIFY(reader.beginRead(boxText(content), box));
        QList<Component *> pasted;
        PasteLinkTable table;
        // A refused child does not fail the read, in contrast to a child of an unknown class. The
        // parent is pasted without it, and the loss is told in the log and the table.
        QVERIFY(reader.readComponents(pasted, &table));
        QCOMPARE(pasted.size(), 1);
        // An empty path stands for the pasted component itself; otherwise the parent is looked up
        // below it, as with "/Ctrls".
        Component *parent = parentPath.isEmpty() ? pasted.at(0) : findByRelativePath(pasted.at(0), parentPath);
        QVERIFY(parent);
        QCOMPARE(parent->childCount(), 1);
        QCOMPARE(parent->child(0)->objectName(), QStringLiteral("Admin"));
        QVERIFY2(log.has(logged), qPrintable(log.entries.join("\n")));
        QCOMPARE(table.droppedChildren().size(), 1);
        // The table gives the new parent and the child's class and name as text, enough to report
        // the loss although the child itself is in no tree.
        QCOMPARE(table.droppedChildren().at(0).parent.data(), parent);
        QCOMPARE(table.droppedChildren().at(0).className, QStringLiteral("EquipmentUnit"));
        QCOMPARE(table.droppedChildren().at(0).name, QStringLiteral("U"));
        qDeleteAll(pasted);
    }

    // A child named in the text as the rename's rule forbids, or as a sibling before it is,
    // is named as one without a name or made unique: a link by name would miss it. The log
    // and the table say which; links still find it by the name it was copied under.
    void childNeverKeepsANameLinksMiss_data()
    {
        // `expected` is the name after the paste, `why` the reason in the log; an empty `why`
        // means that the name is kept and nothing is reported.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("why");
        const QString refused = QStringLiteral("no link can rely on such a name");
        // Group is a TestComponent: a child without a name is named after it.
        QTest::newRow("two dots") << ".." << "TestComponent" << refused;
        QTest::newRow("empty") << "" << "TestComponent" << refused;
        QTest::newRow("line feed") << "a\nb" << "TestComponent" << refused;
        QTest::newRow("carriage return") << "a\rb" << "TestComponent" << refused;
        QTest::newRow("slash") << "a/b" << "TestComponent" << refused;
        // The group already has a Twin at index 0. The second one gets the first free number,
        // Twin1, and keeps its base name, unlike the unusable names above, which are dropped for
        // the class name.
        QTest::newRow("a sibling's name")
            << "Twin" << "Twin1" << "an object before it bears the name: every link to the name reaches that one";
        QTest::newRow("usable") << "Fan" << "Fan" << QString();
    }

    void childNeverKeepsANameLinksMiss()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QFETCH(QString, why);
        TestComponent root;
        root.setObjectName(QStringLiteral("R"));
        auto *group = makeChild<TestComponent>(&root, QStringLiteral("Group"));
        // The order of the children is used below: Twin is child 0, the one under test child 1 and
        // Owner child 2.
        makeChild<TestComponent>(group, QStringLiteral("Twin"));
        // Named so after it was added: the tree itself names no child so.
        makeChild<TestComponent>(group, QStringLiteral("X"))->setObjectName(name);
        auto *owner = makeChild<TestAllProperties>(group, QStringLiteral("Owner"));
        // The link goes to the child under test and is written with its full name, so the odd name
        // stands in the text twice: as the child's name and in the link.
        owner->setLink(WemLink(group->child(1)));

        LogCapture log;
        ComponentClipboardXml reader;
        reader.setLogger(&log.logger);
        QVERIFY(reader.beginRead(copyText({group}).toUtf8(), box));
        QList<Component *> pasted;
        PasteLinkTable table;
        QVERIFY(reader.readComponents(pasted, &table));
        QCOMPARE(pasted.size(), 1);
        QCOMPARE(pasted.at(0)->childCount(), 3);
        Component *child = pasted.at(0)->child(1);
        QCOMPARE(child->objectName(), expected);
        QCOMPARE(pasted.at(0)->child(0)->objectName(), QStringLiteral("Twin"));
        // The table keeps the name exactly as it was copied, even an unusable one. For "a/b" it is
        // "R/Group/a/b", for the empty name "R/Group/".
        QCOMPARE(table.copiedName(child), QStringLiteral("R/Group/") + name);
        if (why.isEmpty()) {
            QVERIFY(table.renamed().isEmpty());
            QVERIFY2(!log.has(QStringLiteral("replaced by")), qPrintable(log.entries.join("\n")));
        } else {
            QCOMPARE(table.renamed().size(), 1);
            QCOMPARE(table.renamed().at(0).component.data(), child);
            QCOMPARE(table.renamed().at(0).name, name);
            // The three texts go into one call of arg(), which fills all places in one pass. A
            // chain of calls would look for place markers in the texts already put in.
            const QString logged = QStringLiteral("R/Group/%1: name \"%1\" replaced by \"%2\"; %3").arg(name, expected, why);
            QVERIFY2(log.has(logged), qPrintable(log.entries.join("\n")));
        }
        // The link is still the copied text, and that names the child (first of a name).
        QCOMPARE(table.linkCount(), 1);
        Component *linkOwner = nullptr;
        Component *target = nullptr;
        QString property, path;
        QVERIFY(table.link(0, linkOwner, target, property, path));
        // The link's text is compared as a whole with the copied names, so even "R/Group/a/b"
        // finds its child. For Twin two children were copied under the same full name and the
        // first, child 0, is the one found, though the original link was to child 1.
        QCOMPARE(target, pasted.at(0)->child(name == QLatin1String("Twin") ? 0 : 1));
        qDeleteAll(pasted);
    }

    // Clear text stays off the clipboard and is marked so that the paste can tell; a
    // salted hash goes with the copy, or the copy would fall back to a weaker password.
    void passwordsOnTheClipboard_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("withheld");
        PasswordHash::setIterations(1000);
        const QString hash = PasswordHash::hash(QStringLiteral("secret"));
        QTest::newRow("administration hash") << "VisAdminCtrl" << "adminPassword" << hash << false;
        QTest::newRow("administration clear text") << "VisAdminCtrl" << "adminPassword" << "secret" << true;
        // There is nothing to hide in an empty password, so it is written without the mark and not
        // reported as withheld.
        QTest::newRow("administration empty") << "VisAdminCtrl" << "adminPassword" << "" << false;
        QTest::newRow("database password") << "DpFirebirdDB" << "dbPassword" << "secret" << true;
        // Only a class that keeps a hash says so; a connection's password is always clear text.
        QTest::newRow("database password that looks like a hash") << "DpFirebirdDB" << "dbPassword" << hash << true;
    }

    void passwordsOnTheClipboard()
    {
        QFETCH(QString, className);
        QFETCH(QString, property);
        QFETCH(QString, value);
        QFETCH(bool, withheld);
        // The object is made by its class name, the way the reader makes its copy, so one test
        // body serves classes that have nothing but a password in common.
        std::unique_ptr<Component> original(createComponent(className.toLatin1().constData()));
        QVERIFY(original);
        original->setObjectName(QStringLiteral("P"));
        // setProperty() returns true only for a property the class declares. A misspelt name would
        // otherwise become a dynamic property, and the test would check nothing.
        QVERIFY(original->setProperty(property.toLatin1().constData(), value));
        const QString text = copyText({original.get()});
        const QString element = QStringLiteral("<property propname=\"%1\"").arg(property);
        // The element is there in each case, withheld or not: a password left out is an empty
        // element with a mark, not a missing one.
        QVERIFY(text.contains(element));
        QCOMPARE(text.contains(element + QStringLiteral(" withheld=\"true\"></property>")), withheld);
        // Any text contains the empty string, so the row with the empty password has nothing to
        // look for here.
        if (!value.isEmpty())
            QCOMPARE(text.contains(value), !withheld);

        ComponentClipboardXml reader;
        QVERIFY(reader.beginRead(text.toUtf8(), box));
        QList<Component *> pasted;
        PasteLinkTable table;
        QVERIFY(reader.readComponents(pasted, &table));
        QCOMPARE(pasted.size(), 1);
        // A withheld password arrives empty. The empty value looks the same as a password that was
        // never set; the table's list, checked next, tells the two apart.
        QCOMPARE(pasted.at(0)->property(property.toLatin1().constData()).toString(), withheld ? QString() : value);
        QCOMPARE(table.withheldPasswords(), withheld ? QList<Component *>{pasted.at(0)} : QList<Component *>());
        qDeleteAll(pasted);
    }

    // Entries of link lists are relative to where their owner stood at the copy.
    void linkListEntryNamesWhatItNamedAtTheCopy_data()
    {
        QTest::addColumn<QString>("ownerName");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("named");
        QTest::newRow("sibling") << "R/A/B" << "/../C" << "R/A/C";
        // Traced from R/A/B: the first ".." gives R/A, the second R, then D and E lead down to
        // R/D/E.
        QTest::newRow("up and down") << "R/A/B" << "/../../D/E" << "R/D/E";
        QTest::newRow("parent") << "R/A/B" << "/.." << "R/A";
        QTest::newRow("child") << "R/A/B" << "/C" << "R/A/B/C";
        QTest::newRow("the root") << "R/A/B" << "/../.." << "R";
        // Two steps up from R/A/B reach R and a third has nowhere to go. The whole entry then
        // names nothing; it does not stop at the root and go on to R/X.
        QTest::newRow("above the root") << "R/A/B" << "/../../../X" << "";
        QTest::newRow("empty entry") << "R/A/B" << "" << "";
        // An empty step between two slashes is not skipped over: the entry names nothing, though
        // without it the result would be R/A/C.
        QTest::newRow("empty step") << "R/A/B" << "/..//C" << "";
        QTest::newRow("no leading slash") << "R/A/B" << "C" << "";
        QTest::newRow("owner without copied name") << "" << "/../C" << "";
    }

    void linkListEntryNamesWhatItNamedAtTheCopy()
    {
        QFETCH(QString, ownerName);
        QFETCH(QString, path);
        QFETCH(QString, named);
        // The owner is a bare component that stands in no tree. The answer is worked out from its
        // copied name and the path as text alone, so it does not depend on where the owner is now
        // or on a target being there.
        PasteLinkTable table;
        TestComponent owner;
        if (!ownerName.isEmpty())
            table.setCopiedName(&owner, ownerName);
        QCOMPARE(table.copiedTargetName({&owner, QStringLiteral("links"), path}), named);
    }

    // Reading costs in proportion to the components read: each one's copied name and a
    // withheld password are recorded by a look-up, not a walk over those read before.
    void readingGrowsInProportionToTheComponents()
    {
        // The least of three rounds at each size; what reads one component in proportion is
        // much beside one step of a walk, so the sizes lie eight times apart.
        CpuTimeGrowth cpu(2000, 3, 8);
        for (const int count : cpu.sizes()) {
            // The text is built before measuring begins. Its components have names that all
            // differ, so finding free names for siblings plays no part in this test.
            QByteArray content;
            for (int i = 0; i < count; ++i)
                content += "<object class=\"TestAllProperties\" name=\"C" + QByteArray::number(i)
                           + "\" fullName=\"R/C" + QByteArray::number(i)
                           + "\"><property propname=\"title\" withheld=\"true\"></property></object>\n";
            const QByteArray text = boxText(content);
            // Each run has a list and a table of its own, so a later round does not start with the
            // entries of an earlier one. Checking and deleting lie outside the part that
            // readTimed() times.
            const bool measured = cpu.measure(count, [&] {
                QList<Component *> pasted;
                PasteLinkTable table;
                QVERIFY(readTimed(cpu, text, pasted, table));
                QCOMPARE(pasted.size(), count);
                // The last component is looked up by its copied name, which shows that names were
                // recorded to the end and not just quickly.
                QCOMPARE(table.pastedComponent(QStringLiteral("R/C%1").arg(count - 1)), pasted.last());
                QCOMPARE(table.withheldPasswords().size(), count);
                qDeleteAll(pasted);
            });
            // A failed QVERIFY or QCOMPARE inside the lambda leaves the lambda, not the test, so
            // the test has to be left here by hand.
            if (!measured)
                return;
        }
        const double growth = cpu.growth("clipboard text", "components");
        // With sizes eight times apart, a cost in proportion grows about 8 times and one that goes
        // with the square about 64 times. The bound of 24 lies between the two, with room for
        // uneven timing.
        QVERIFY2(growth < 24.0, qPrintable(QStringLiteral("grew %1 times").arg(growth)));
    }

    // Children of one name, or of none, are named the first free of the name, name1,
    // name2, ...: each in a step of its own, not by trying every number from 1, which took
    // as the square of the children (8,000 of one name: ten seconds).
    void childrenOfOneNameAreNamedInProportion_data()
    {
        QTest::addColumn<QByteArray>("nameAttribute");
        QTest::addColumn<QString>("base");
        QTest::newRow("one name") << QByteArray(" name=\"M\"") << "M";
        // An empty name and a missing attribute come to the same: the children take the class name
        // as their base.
        QTest::newRow("an empty name") << QByteArray(" name=\"\"") << "TestComponent";
        QTest::newRow("no name") << QByteArray() << "TestComponent";
    }

    void childrenOfOneNameAreNamedInProportion()
    {
        QFETCH(QByteArray, nameAttribute);
        QFETCH(QString, base);
        CpuTimeGrowth cpu(1000, 3, 8);
        for (const int count : cpu.sizes()) {
            // All the children go under one parent, since names have to be unique among siblings;
            // spread over several parents they would hardly compete.
            QByteArray content = "<object class=\"TestComponent\" name=\"Unit\">\n";
            for (int i = 0; i < count; ++i)
                content += "<object class=\"TestComponent\"" + nameAttribute + "/>\n";
            const QByteArray text = boxText(content + "</object>");
            const bool measured = cpu.measure(count, [&] {
                QList<Component *> pasted;
                PasteLinkTable table;
                QVERIFY(readTimed(cpu, text, pasted, table));
                QCOMPARE(pasted.size(), 1);
                // The pointer takes over the only component of the list, so the tree is deleted
                // even when one of the comparisons below leaves the lambda early.
                std::unique_ptr<Component> unit(pasted.first());
                QCOMPARE(unit->childCount(), count);
                QCOMPARE(unit->child(0)->objectName(), base);
                QCOMPARE(unit->child(1)->objectName(), base + "1");
                // Child 0 keeps the bare name and child i gets the number i: with 1,000 children
                // of the name M they run M, M1, M2 up to M999.
                QCOMPARE(unit->child(count - 1)->objectName(), base + QString::number(count - 1));
            });
            if (!measured)
                return;
        }
        const double growth = cpu.growth("clipboard text", "children of one name");
        QVERIFY2(growth < 24.0, qPrintable(QStringLiteral("grew %1 times").arg(growth)));
    }

    // What the reader and the paste ask of the table, once per component: each is a
    // look-up, so a paste of thousands costs in proportion to them.
    void pasteTableGrowsInProportionToItsEntries_data()
    {
        // The enumeration travels as an int, a type QFETCH knows without further registration. The
        // test compares it with the enumerators directly.
        QTest::addColumn<int>("use");
        QTest::newRow("copied names recorded") << int(RecordNames);
        // As the paste skips one component after another and proposes a parent for the next.
        QTest::newRow("copied names forgotten, the next one's asked") << int(ForgetNames);
        QTest::newRow("withheld passwords recorded") << int(RecordPasswords);
    }

    void pasteTableGrowsInProportionToItsEntries()
    {
        QFETCH(int, use);
        // The least of five rounds at each size; a step in proportion costs little beside
        // a walk over the table, and the sizes lie eight times apart.
        CpuTimeGrowth cpu(2000, 5, 8);
        for (const int count : cpu.sizes()) {
            const bool measured = cpu.measure(count, [&] {
                TestComponent owner;
                // The components are children of the local owner and last until the lambda ends,
                // which is after the table has gone, as the table is declared later.
                QVector<Component *> components;
                for (int i = 0; i < count; ++i)
                    components << makeChild<TestComponent>(&owner, QStringLiteral("C%1").arg(i));
                PasteLinkTable table;
                // Names can be forgotten only once they are there. They are filled in before the
                // clock starts, so the row measures the forgetting alone.
                if (use == ForgetNames)
                    for (int i = 0; i < count; ++i)
                        table.setCopiedName(components.at(i), QStringLiteral("R/C%1").arg(i));
                cpu.time([&] {
                    for (int i = 0; i < count; ++i) {
                        switch (use) {
                        case RecordNames:
                            table.setCopiedName(components.at(i), QStringLiteral("R/C%1").arg(i));
                            break;
                        case ForgetNames:
                            table.removeCopiedName(components.at(i));
                            // Asks for the name of the component that is next to go. The remainder
                            // brings the last step round to component 0, forgotten by then. The
                            // answer is not used; it is the cost of asking that counts.
                            table.copiedName(components.at((i + 1) % count));
                            break;
                        case RecordPasswords:
                            table.addWithheldPassword(components.at(i));
                            break;
                        }
                    }
                });
                // Checked outside the timed part. For the two rows about names the last and the
                // first entry stand for the rest, as a look-up that loses entries would show up at
                // the ends.
                switch (use) {
                case RecordNames:
                    QCOMPARE(table.copiedName(components.last()), QStringLiteral("R/C%1").arg(count - 1));
                    QCOMPARE(table.pastedComponent(QStringLiteral("R/C0")), components.first());
                    break;
                case ForgetNames:
                    QCOMPARE(table.copiedName(components.last()), QString());
                    QCOMPARE(table.pastedComponent(QStringLiteral("R/C0")), nullptr);
                    break;
                case RecordPasswords:
                    QCOMPARE(table.withheldPasswords().size(), count);
                    break;
                }
            });
            if (!measured)
                return;
        }
        const double growth = cpu.growth("paste table", "entries");
        QVERIFY2(growth < 24.0, qPrintable(QStringLiteral("grew %1 times").arg(growth)));
    }

    void pasteTableFirstOfANameWins()
    {
        PasteLinkTable table;
        TestComponent second, third;
        // On the heap, unlike the other two, because the test deletes it while the table still
        // knows it.
        auto *first = new TestComponent;
        table.setCopiedName(first, QStringLiteral("R/A"));
        table.setCopiedName(&second, QStringLiteral("R/A"));
        table.setCopiedName(&third, QStringLiteral("R/A"));
        // Three components share one copied name, and the earliest recorded answers for it. A name
        // that nobody was copied under gives null.
        QCOMPARE(table.pastedComponent(QStringLiteral("R/A")), static_cast<Component *>(first));
        QCOMPARE(table.pastedComponent(QStringLiteral("R/B")), nullptr);
        // The component is deleted without telling the table. The look-up must not give back the
        // dead pointer but pass on to the next one recorded under the name.
        delete first;
        QCOMPARE(table.pastedComponent(QStringLiteral("R/A")), static_cast<Component *>(&second));
        table.removeCopiedName(&second);
        QCOMPARE(table.pastedComponent(QStringLiteral("R/A")), static_cast<Component *>(&third));
        // Giving a component a new copied name takes it off the old one. It was the last under
        // R/A, so that name now finds nothing.
        table.setCopiedName(&third, QStringLiteral("R/C"));
        QCOMPARE(table.pastedComponent(QStringLiteral("R/A")), nullptr);
        QCOMPARE(table.pastedComponent(QStringLiteral("R/C")), static_cast<Component *>(&third));
    }

    void pasteTableForgetsOnClear()
    {
        PasteLinkTable table;
        TestComponent a, b;
        table.setCopiedName(&a, QStringLiteral("R/A"));
        // The second call replaces the first: a component has one copied name at a time.
        table.setCopiedName(&a, QStringLiteral("R/A2"));
        table.setCopiedName(&b, QStringLiteral("R/B"));
        // Entries can be added straight to the pending lists, without a reader. linkCount() below
        // counts this one.
        table.pending().links.append({&a, QStringLiteral("link"), QStringLiteral("R/B")});
        QCOMPARE(table.copiedName(&a), QStringLiteral("R/A2"));
        QCOMPARE(table.linkCount(), 1);
        // Clearing drops the pending links as well as the names. The components themselves are
        // untouched; they are locals of this test.
        table.clear();
        QCOMPARE(table.linkCount(), 0);
        QCOMPARE(table.copiedName(&a), QString());
        QCOMPARE(table.copiedName(&b), QString());
    }
};

// Since the class with Q_OBJECT is defined in this .cpp file and not in a header, the code moc
// generates for it has to be included at the end, after the class.
WEM_TEST_MAIN(TestComponentClipboardXml)
#include "tst_componentclipboardxml.moc"
