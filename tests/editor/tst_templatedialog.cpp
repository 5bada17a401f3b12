#include "app/mainwindow.h"
#include "app/wemproject.h"
#include "core/classregistry.h"
#include "core/componentxml.h"
#include "core/cp1251.h"
#include "core/steplogger.h"
#include "editor/comptreemodel.h"
#include "editor/comptreeselectionmodel.h"
#include "editor/projecteditor.h"
#include "editor/templates/templateaction.h"
#include "editor/templates/templatedialog.h"
#include "editor/templates/templateparametr.h"
#include "editor/templates/templatepart.h"
#include "editor/templates/templateproperty.h"
#include "editor/templates/tpecheckbox.h"
#include "editor/templates/tpestring.h"
#include "tests/support/longnamequote.h"
#include "tests/support/classlogspy.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenfit.h"
#include "tests/support/specialfile.h"
#include "tests/support/testallproperties.h"
#include "tests/support/testcomponents.h"
#include "tests/support/threadcputime.h"
#include "tests/support/wemtest.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTreeWidget>

#include <memory>

// A component that counts the living instances of its class, so that a test sees what a
// failed creation left behind.
class CountedComponent : public TestComponent
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CountedComponent(QObject *parent = nullptr)
        : TestComponent(parent)
    {
        ++alive;
    }
    ~CountedComponent() override { --alive; }
    static int alive;
};
int CountedComponent::alive = 0;

namespace {

QString dataFolder(const QString &name)
{
    return qEnvironmentVariable("WEM_TEST_DATA", QStringLiteral(WEM_TEST_DATA_DIR)) + QStringLiteral("/templates/")
        + name + QLatin1Char('/');
}

// The template list as lines: each item's path of texts, and "=" with its template name
// when it carries one; parents before children.
void dumpItem(TemplateDialog &dialog, QTreeWidgetItem *item, const QString &path, QStringList &lines)
{
    const QString own = path.isNull() ? item->text(0) : path + QLatin1Char('/') + item->text(0);
    // The dialog tells the template name of the current item.
    dialog.templateTree()->setCurrentItem(item);
    const QString name = dialog.getTemplateName();
    lines << (name.isEmpty() ? own : own + QLatin1Char('=') + name);
    for (int i = 0; i < item->childCount(); ++i)
        dumpItem(dialog, item->child(i), own, lines);
}

QStringList dumpTree(TemplateDialog &dialog)
{
    QStringList lines;
    QTreeWidget *tree = dialog.templateTree();
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        dumpItem(dialog, tree->topLevelItem(i), QString(), lines);
    return lines;
}

QTreeWidgetItem *itemAt(QTreeWidget *tree, const QString &path)
{
    QTreeWidgetItem *item = nullptr;
    for (const QString &text : path.split(QLatin1Char('/'))) {
        QTreeWidgetItem *found = nullptr;
        const int n = item ? item->childCount() : tree->topLevelItemCount();
        for (int i = 0; i < n && !found; ++i) {
            QTreeWidgetItem *c = item ? item->child(i) : tree->topLevelItem(i);
            if (c->text(0) == text)
                found = c;
        }
        if (!found)
            return nullptr;
        item = found;
    }
    return item;
}

QStringList childNames(Component *component)
{
    QStringList names;
    for (int i = 0; i < component->childCount(); ++i)
        names << component->child(i)->objectName();
    return names;
}

QStringList logLines(const TemplateDialog &dialog)
{
    QString text = dialog.logView()->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// A project editor on an empty project "Проект" / "Screens", and the dialog on it with
// the template folder of the test data.
struct Editing
{
    ProjectEditor editor;
    std::unique_ptr<TemplateDialog> dialog;
    Component *screens = nullptr;
    explicit Editing(const QString &folder = dataFolder(QStringLiteral("plant")))
    {
        templatesPath = folder;
        editor.newProject();
        editor.project()->setObjectName(QStringLiteral("Проект"));
        screens = addNamedChild<TestComponent>(editor.project(), QStringLiteral("Screens"));
        editor.model()->refreshInfo();
        dialog = std::make_unique<TemplateDialog>();
        dialog->setProjectEditor(&editor);
    }
    // Makes the item of the template list current and loads it.
    bool load(const QString &listPath)
    {
        QTreeWidgetItem *item = itemAt(dialog->templateTree(), listPath);
        if (!item)
            return false;
        dialog->templateTree()->setCurrentItem(item);
        emit dialog->loadButton()->clicked();
        return true;
    }
    TemplatePart *top(int i = 0) const { return dialog->rootPart()->childPart(i); }
    TemplateParametr *parameterOf(TemplatePart *part, const QString &name) const
    {
        for (TemplateParametr *p : part->parameters()) {
            if (p->objectName() == name)
                return p;
        }
        return nullptr;
    }
    void setParent(const QString &path) { parameterOf(top(), QStringLiteral("parent"))->setValue(path); }
    // Loads the item, places the top part under "Screens" and presses "Создать".
    bool create(const QString &item = QStringLiteral("Узлы/Конвейер"))
    {
        if (!load(item))
            return false;
        setParent(QStringLiteral("Проект/Screens"));
        emit dialog->createButton()->released();
        return true;
    }
    void select(Component *component) { editor.selectComponent(component); }
    // The editor widget of a parameter on whichever page shows it.
    template <typename T>
    T *editorOf(TemplateParametr *parameter) const
    {
        for (T *e : dialog->pages()->findChildren<T *>()) {
            if (e->parameter() == parameter)
                return e;
        }
        return nullptr;
    }
    // Ticks or clears the common flag "hasMotor" through its editor.
    void setMotor(bool on)
    {
        editorOf<TPECheckBox>(parameterOf(dialog->rootPart(), QStringLiteral("hasMotor")))->checkBox()->setChecked(on);
    }
    // Types into the editor of the common parameter "num" and leaves it.
    void typeNum(const QString &text)
    {
        TPEString *edit = editorOf<TPEString>(parameterOf(dialog->rootPart(), QStringLiteral("num")));
        edit->lineEdit()->setText(text);
        emit edit->lineEdit()->editingFinished();
    }
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A folder whose one template "nested.xml" holds `levels` parts, each inside the one
// before: the root object on line 2, each part on the next line.
QString nestedTemplateFolder(int levels)
{
    const QString folder = wemtest::workDir() + QStringLiteral("/nested%1/").arg(levels);
    QDir(folder).removeRecursively();
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<object name=\"nested\">\n";
    for (int i = 1; i <= levels; ++i)
        xml += "<object name=\"P" + QByteArray::number(i) + "\" class=\"TestComponent\">"
               "<parametr name=\"v" + QByteArray::number(i) + "\">1</parametr>\n";
    for (int i = 0; i <= levels; ++i)
        xml += "</object>\n";
    writeFile(folder + QStringLiteral("nested.xml"), xml);
    return folder;
}

// A folder whose one template "wide.xml" holds one part with `parts` parts side by side
// in it.
QString wideTemplateFolder(int parts)
{
    const QString folder = wemtest::workDir() + QStringLiteral("/wide%1/").arg(parts);
    QDir(folder).removeRecursively();
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<object name=\"wide\">\n"
                     "<object name=\"G\" class=\"TestComponent\">\n";
    for (int i = 1; i <= parts; ++i)
        xml += "<object name=\"P" + QByteArray::number(i) + "\" class=\"TestComponent\"/>\n";
    xml += "</object>\n</object>\n";
    writeFile(folder + QStringLiteral("wide.xml"), xml);
    return folder;
}

// A folder whose template list holds `entries` entries: "Группа" first, then every
// other one at the top, the others under "Группа".
QString longListFolder(int entries)
{
    const QString folder = wemtest::workDir() + QStringLiteral("/list%1/").arg(entries);
    QDir(folder).removeRecursively();
    QString lines = QStringLiteral("g:Группа\n");
    for (int i = 0; i < entries; ++i)
        lines += (i % 2 ? QStringLiteral("t%1:Группа/Шаблон %1\n") : QStringLiteral("t%1:Шаблон %1\n")).arg(i);
    writeFile(folder + QStringLiteral("tree.txt"), toCp1251(lines));
    return folder;
}

// How many parts nest below the root part, following the first child.
int partDepth(TemplatePart *root)
{
    int depth = 0;
    for (TemplatePart *part = root; part->childPartCount() > 0; part = part->childPart(0))
        ++depth;
    return depth;
}

// Times the clean-up of the template loaded, which leaves no part, no item and the two
// pages the dialog always has.
void timeCleanUp(CpuTimeGrowth &cpu, TemplateDialog &dialog)
{
    cpu.time([&] { dialog.templateClear(); });
    QCOMPARE(dialog.rootPart()->childPartCount(), 0);
    QCOMPARE(dialog.templateItem()->childCount(), 0);
    QCOMPARE(dialog.pages()->count(), 2);
}

} // namespace

class TstTemplateDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        clearComponentClasses();
        // The project writer needs the property types too.
        registerComponentClasses();
        registerComponentClass(&TestComponent::staticMetaObject);
        registerComponentClass(&CountedComponent::staticMetaObject);
        registerComponentClass(&TestAllProperties::staticMetaObject);
        registerComponentClass(&TestNoConstructorComponent::staticMetaObject);
    }

    // ---- the template list ----

    void listFollowsTreeFile_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QStringList>("tree");
        QTest::newRow("text after a second colon ignored")
            << "a:X/Y:note" << QStringList{"X", "X/Y=a"};
        QTest::newRow("empty section makes an empty item")
            << "b:X//Z" << QStringList{"X", "X/", "X//Z=b"};
        QTest::newRow("later line wins")
            << "c1:W/V\nc2:W/V" << QStringList{"W", "W/V=c2"};
        QTest::newRow("items shared, in the order of the lines")
            << "p:B/1\nq:A/2\nr:B/3" << QStringList{"B", "B/1=p", "B/3=r", "A", "A/2=q"};
        QTest::newRow("no colon: top item with empty text")
            << "plain" << QStringList{"=plain"};
        QTest::newRow("empty lines skipped, CR LF ends")
            << "\r\na:X\r\n\r\nb:Y\r\n" << QStringList{"X=a", "Y=b"};
        QTest::newRow("windows-1251 texts")
            << "zdva_std:Задвижки/Задвижка с концевиками\nzdva_inv:Задвижки/Задвижка инверсная"
            << QStringList{"Задвижки", "Задвижки/Задвижка с концевиками=zdva_std",
                           "Задвижки/Задвижка инверсная=zdva_inv"};
        QTest::newRow("case counts") << "a:X\nb:x" << QStringList{"X=a", "x=b"};
        QTest::newRow("empty file lists nothing, xml files aside") << "" << QStringList{};
    }
    void listFollowsTreeFile()
    {
        QFETCH(QString, lines);
        QFETCH(QStringList, tree);
        const QString folder = wemtest::workDir() + QStringLiteral("/list/");
        QDir(folder).removeRecursively();
        writeFile(folder + QStringLiteral("tree.txt"), toCp1251(lines));
        writeFile(folder + QStringLiteral("unit_std.xml"), "<object/>");
        Editing editing(folder);
        QCOMPARE(dumpTree(*editing.dialog), tree);
    }

    void treeFileGivesOneEntryPerLine_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("line break at the end") << QByteArray("a:X\nb:Y\n") << QStringList{"a:X", "b:Y"};
        QTest::newRow("CR LF at the end") << QByteArray("a:X\r\nb:Y\r\n") << QStringList{"a:X", "b:Y"};
        QTest::newRow("no line break at the end") << QByteArray("a:X\nb:Y") << QStringList{"a:X", "b:Y"};
        QTest::newRow("empty lines inside stay") << QByteArray("a:X\n\nb:Y\n") << QStringList{"a:X", "", "b:Y"};
        QTest::newRow("one empty line") << QByteArray("\n") << QStringList{""};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
    }
    void treeFileGivesOneEntryPerLine()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, entries);
        const QString folder = wemtest::workDir() + QStringLiteral("/lines/");
        QDir(folder).removeRecursively();
        writeFile(folder + QStringLiteral("tree.txt"), content);
        writeFile(folder + QStringLiteral("unit_std.xml"), "<object/>");
        Editing editing(folder);
        QCOMPARE(editing.dialog->getTeplatesList(), entries);
    }

    // A template list that is no regular file, or larger than the limit, is not read: a
    // pipe would hold the dialog for ever, an endless device or a large file would abort
    // it for want of memory. The folder's templates are listed as without a list, and a
    // line names the list and why.
    void treeFileThatCannotBeReadIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("why"); // empty: read
        const qint64 limit = TemplateDialog::maxTemplateListBytes;
        const QString tooLarge = QStringLiteral("larger than %1 bytes").arg(limit);
        QTest::newRow("pipe") << "pipe" << qint64(0) << "no regular file";
        QTest::newRow("endless device") << "zero" << qint64(0) << "no regular file";
        QTest::newRow("folder") << "folder" << qint64(0) << "no regular file";
        QTest::newRow("at the limit") << "file" << limit << QString();
        QTest::newRow("a byte over the limit") << "file" << limit + 1 << tooLarge;
        QTest::newRow("a gigabyte") << "file" << (qint64(1) << 30) << tooLarge;
    }
    void treeFileThatCannotBeReadIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, size);
        QFETCH(QString, why);
        const QString folder = wemtest::workDir() + QStringLiteral("/unread/");
        QDir(folder).removeRecursively();
        writeFile(folder + QStringLiteral("unit_std.xml"), "<object/>");
        const QString list = folder + QStringLiteral("tree.txt");
        std::unique_ptr<SpecialFile> special;
        if (kind == "file") {
            // One entry, then a line of "c" to the size, without a colon: a template named
            // by the whole line under an item without text. Held sparse on disk.
            writeFile(list, "a:X\n");
            QFile file(list);
            QVERIFY(file.open(QIODevice::ReadWrite));
            if (size <= 64 * 1024 * 1024) {
                QVERIFY(file.seek(4));
                QVERIFY(file.write(QByteArray(int(size - 4), 'c')) == size - 4);
            } else {
                QVERIFY(file.resize(size));
            }
        } else {
            special = std::make_unique<SpecialFile>(
                list, kind == "pipe" ? SpecialFile::Pipe : kind == "zero" ? SpecialFile::ZeroDevice : SpecialFile::Folder);
            QVERIFY(special->isValid());
        }
        ClassLogSpy programLog;
        Editing editing(folder);
        if (why.isEmpty()) {
            QTreeWidget *tree = editing.dialog->templateTree();
            QCOMPARE(tree->topLevelItemCount(), 2);
            QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("X"));
            tree->setCurrentItem(tree->topLevelItem(1));
            QCOMPARE(editing.dialog->getTemplateName().size(), int(size - 4));
            QCOMPARE(logLines(*editing.dialog), QStringList());
            return;
        }
        QCOMPARE(dumpTree(*editing.dialog), QStringList{"unit_std.xml=unit_std"});
        const QStringList log = logLines(*editing.dialog);
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().contains(list) && log.first().endsWith(why), qPrintable(log.first()));
        QCOMPARE(programLog.count(list, why), 1);
    }

    void listWithoutTreeFileShowsTheXmlFiles()
    {
        Editing editing(dataFolder(QStringLiteral("notree")));
        QStringList tree = dumpTree(*editing.dialog);
        tree.sort();
        QCOMPARE(tree, (QStringList{"new.xml=new", "pump.new.xml=new", "unit_std.xml=unit_std"}));
        // The item of pump.new.xml loads new.xml, by a double click too.
        QVERIFY(editing.load(QStringLiteral("pump.new.xml")));
        QCOMPARE(editing.dialog->templateName(), QStringLiteral("new"));
        QCOMPARE(editing.top()->objectName(), QStringLiteral("Pump"));
        QTreeWidget *list = editing.dialog->templateTree();
        list->setCurrentItem(itemAt(list, QStringLiteral("unit_std.xml")));
        emit list->doubleClicked(list->currentIndex());
        QCOMPARE(editing.top()->objectName(), QStringLiteral("Std"));
    }

    void noTemplateFolderListsNothing()
    {
        Editing editing(wemtest::workDir() + QStringLiteral("/no such folder/"));
        QCOMPARE(editing.dialog->templateTree()->topLevelItemCount(), 0);
        emit editing.dialog->loadButton()->clicked();
        QCOMPARE(editing.dialog->mode(), 0);
        QCOMPARE(editing.dialog->rootPart()->childPartCount(), 0);
    }

    void itemWithoutTemplateLoadsNothing()
    {
        Editing editing;
        QVERIFY(editing.load(QStringLiteral("Узлы")));
        QCOMPARE(editing.dialog->templateName(), QString());
        QCOMPARE(editing.dialog->mode(), 0);
    }

    // ---- the reader ----

    void readerTakesElementsAttributesAndExactTexts()
    {
        Editing editing;
        QVERIFY(editing.load(QStringLiteral("Проверка/Чтение")));
        TemplatePart *root = editing.dialog->rootPart();
        QCOMPARE(root->objectName(), QStringLiteral("tmpl"));
        QCOMPARE(root->className(), QStringLiteral("Ignored"));
        QCOMPARE(root->displayTitle(), QStringLiteral("Проверка чтения"));
        // The root gets no automatic parent; "ComboBox" is free text.
        QCOMPARE(root->parameters().size(), 1);
        TemplateParametr *num = root->parameters().at(0);
        QCOMPARE(num->objectName(), QStringLiteral("num"));
        QCOMPARE(num->title(), QStringLiteral("Номер"));
        QCOMPARE(num->type(), int(TemplateParametr::Text));
        QCOMPARE(num->options(), QStringLiteral("a;b"));
        QCOMPARE(num->value(), QStringLiteral("12"));

        // The unknown element is skipped with the object inside it.
        QCOMPARE(root->childPartCount(), 2);
        TemplatePart *top = root->childPart(0);
        QCOMPARE(top->objectName(), QStringLiteral("Top"));
        QCOMPARE(top->className(), QStringLiteral("TestComponent"));
        QCOMPARE(top->title(), QStringLiteral("Верх"));
        QCOMPARE(top->enableCondition(), QStringLiteral("[[[on]]]"));

        QStringList parameters;
        for (TemplateParametr *p : top->parameters())
            parameters << QStringLiteral("%1 %2 '%3' '%4'").arg(p->objectName()).arg(p->type()).arg(p->value(), p->options());
        QCOMPARE(parameters, (QStringList{"parent 1 '' ''", "on 3 '1' ''", "kind 2 'b' 'a;;b'",
                                          "parent 1 'Проект/Другой' ''"}));
        QVERIFY(top->parameters().at(1)->options().isNull());

        QStringList properties;
        for (TemplateProperty *p : top->properties())
            properties << QStringLiteral("%1 [%2] variable=%3 anchor=%4")
                              .arg(p->name(), p->value())
                              .arg(p->isVariable())
                              .arg(p->isAnchored());
        QCOMPARE(properties, (QStringList{"text [ Motor ] variable=0 anchor=1",
                                          "pos [10,25] variable=0 anchor=0",
                                          "size [120x40] variable=1 anchor=1",
                                          "title [A & B <C> Ж] variable=0 anchor=1",
                                          "empty [] variable=0 anchor=1"}));

        QCOMPARE(top->actions().size(), 2);
        QCOMPARE(top->actions().at(0)->signal(), QStringLiteral("clicked()"));
        QCOMPARE(top->actions().at(0)->target(), QStringLiteral("Top/Child"));
        QCOMPARE(top->actions().at(0)->slot(), QStringLiteral("onPing()"));
        QCOMPARE(top->actions().at(1)->signal(), QString());
        QCOMPARE(top->childPartCount(), 1);
        QCOMPARE(top->childPart(0)->objectName(), QStringLiteral("Child"));
        QCOMPARE(top->childPart(0)->parameters().size(), 0);

        TemplatePart *second = root->childPart(1);
        QCOMPARE(second->objectName(), QStringLiteral("Second"));
        QCOMPARE(second->parameters().size(), 1);
        QCOMPARE(second->parentPath(), QString());
        QCOMPARE(editing.dialog->mode(), 1);
    }

    void badTemplateIsNotUsed_data()
    {
        // What the one line in the step log and in the program's log holds.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("logged");
        QTest::newRow("truncated") << "Ошибки/Обрыв" << QStringList{"truncated.xml", "строка 5, столбец "};
        QTest::newRow("element inside a text") << "Ошибки/Элемент в тексте" << QStringList{"nested.xml", "строка 4, столбец "};
        QTest::newRow("end tag of another element") << "Ошибки/Чужой конец" << QStringList{"mismatched.xml", "строка 4, столбец "};
        QTest::newRow("root is no object") << "Ошибки/Не object" << QStringList{"notobject.xml", "\"template\""};
        QTest::newRow("empty file") << "Ошибки/Пустой" << QStringList{"empty.xml", "строка 1, столбец "};
        QTest::newRow("no file") << "Ошибки/Нет файла" << QStringList{"missing.xml", "не открыт"};
        // As the project and report readers refuse it.
        QTest::newRow("second root after the first") << "Ошибки/Хвост" << QStringList{"trailing.xml", "строка 5, столбец "};
        // The reader never reads what an entity names, and gave such an entity as empty text.
        QTest::newRow("entity declared") << "Ошибки/Сущность"
                                         << QStringList{"entity.xml", "строка 2, столбец ", "entity \"x\""};
    }
    void badTemplateIsNotUsed()
    {
        QFETCH(QString, item);
        QFETCH(QStringList, logged);
        Editing editing;
        QVERIFY(editing.load(QStringLiteral("Узлы/Конвейер")));
        QCOMPARE(editing.dialog->mode(), 1);
        ClassLogSpy programLog;
        QVERIFY(editing.load(item));
        QCOMPARE(editing.dialog->rootPart()->childPartCount(), 0);
        QCOMPARE(editing.dialog->rootPart()->parameters().size(), 0);
        QCOMPARE(editing.dialog->mode(), 0);
        QVERIFY(!editing.dialog->createButton()->isEnabled());
        // Only the navigator's own two pages are left, the template's without a title.
        QCOMPARE(editing.dialog->templateItem()->childCount(), 0);
        QCOMPARE(editing.dialog->templatePage()->findChildren<QLabel *>().first()->text(), QString());
        QCOMPARE(editing.dialog->templatePage()->findChildren<TemplateParameterEditor *>().size(), 0);
        const QStringList log = logLines(*editing.dialog);
        QCOMPARE(log.size(), 1);
        for (const QString &text : logged)
            QVERIFY2(log.first().contains(text), qPrintable(log.first()));
        QCOMPARE(programLog.count(logged.at(0), logged.at(1)), 1);
    }

    // A path of the list nests an item per "/" section, and the items' deletion recurses as
    // deep: a line of a path deeper than the limit is refused with its number, as a list
    // that cannot be read is told, and the lines around it stand. The deep line is line 2.
    void listRefusesPathsDeeperThanTheLimit_data()
    {
        QTest::addColumn<int>("sections");
        QTest::addColumn<bool>("listed");
        QTest::newRow("at the limit") << TemplateDialog::maxTemplateListDepth << true;
        QTest::newRow("one section more") << TemplateDialog::maxTemplateListDepth + 1 << false;
        // About 160 KB: without the limit the stack ran out when the items were deleted.
        QTest::newRow("75,000 sections") << 75000 << false;
    }
    void listRefusesPathsDeeperThanTheLimit()
    {
        QFETCH(int, sections);
        QFETCH(bool, listed);
        const QString folder = wemtest::workDir() + QStringLiteral("/deeplist/");
        QDir(folder).removeRecursively();
        QStringList path;
        for (int i = 0; i < sections; ++i)
            path << QStringLiteral("У");
        writeFile(folder + QStringLiteral("tree.txt"),
                  toCp1251(QStringLiteral("a:Перед\ndeep:%1\nb:После\n").arg(path.join(QLatin1Char('/')))));
        ClassLogSpy programLog;
        auto editing = std::make_unique<Editing>(folder);
        TemplateDialog &d = *editing->dialog;
        QTreeWidget *tree = d.templateTree();
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Перед"));
        QCOMPARE(tree->topLevelItem(tree->topLevelItemCount() - 1)->text(0), QStringLiteral("После"));
        if (listed) {
            QCOMPARE(tree->topLevelItemCount(), 3);
            int depth = 1;
            QTreeWidgetItem *item = tree->topLevelItem(1);
            for (; item->childCount() > 0; item = item->child(0))
                ++depth;
            QCOMPARE(depth, sections);
            tree->setCurrentItem(item);
            QCOMPARE(d.getTemplateName(), QStringLiteral("deep"));
            QCOMPARE(logLines(d), QStringList());
        } else {
            QCOMPARE(tree->topLevelItemCount(), 2);
            const QString line = QStringLiteral("Список шаблонов %1tree.txt, строка 2 не прочитана: путь глубже %2 уровней")
                                     .arg(folder)
                                     .arg(TemplateDialog::maxTemplateListDepth);
            QCOMPARE(logLines(d), QStringList{line});
            QCOMPARE(programLog.count(line), 1);
        }
        // The list is made again, and the dialog goes, with the items it made.
        d.refreshTemplatesList();
        QCOMPARE(tree->topLevelItemCount(), listed ? 3 : 2);
        editing.reset();
    }

    // A name or a value from the template folder is quoted cut in every box and log line:
    // shown whole, a name of megabytes holds the dialog for seconds. In each row "@" stands
    // for a text of 100,000 letters, "#" for one of 4,000 where it is a name of the XML
    // itself (of an element or an entity), which the parser refuses past 4 KiB. The
    // template "t" is listed as "X" and loaded, and then a button may be pressed: "Создать",
    // whose failure is shown, or "Принять" on the project's "Screens", which the parts are
    // checked against.
    void longTextsOfTheTemplatesAreQuotedCut_data()
    {
        QTest::addColumn<QString>("treeLine");
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("button");
        const QString create = QStringLiteral("Создать");
        const QString accept = QStringLiteral("Принять");
        QTest::newRow("first element") << "t:X" << QByteArray("<#/>") << QString();
        QTest::newRow("template outside the folder") << "@/..:X" << QByteArray() << QString();
        QTest::newRow("entity the reader names in its error")
            << "t:X" << QByteArray("<object name=\"t\"><parametr name=\"p\">&#;</parametr></object>") << QString();
        QTest::newRow("class of a part") << "t:X" << QByteArray("<object name=\"t\"><object name=\"P\" class=\"@\"/></object>")
                                         << create;
        QTest::newRow("name of a part")
            << "t:X" << QByteArray("<object name=\"t\"><object name=\"@\" class=\"NoSuchClass\"/></object>") << create;
        QTest::newRow("class of a part checked") << "t:X"
                                                 << QByteArray("<object name=\"t\"><object name=\"P\" class=\"@\"/></object>")
                                                 << accept;
        QTest::newRow("value of a property checked")
            << "t:X"
            << QByteArray("<object name=\"t\"><object name=\"P\" class=\"TestComponent\">"
                          "<property name=\"objectName\">@</property></object></object>")
            << accept;
        // "Screens" has no child for the part C, whose flag then becomes 0.
        QTest::newRow("variable of a command checked")
            << "t:X"
            << QByteArray("<object name=\"t\"><object name=\"P\" class=\"TestComponent\"><object name=\"C\" "
                          "class=\"TestComponent\"><command name=\"enable\">[[[@]]]</command></object></object></object>")
            << accept;
    }
    void longTextsOfTheTemplatesAreQuotedCut()
    {
        QFETCH(QString, treeLine);
        QFETCH(QByteArray, xml);
        QFETCH(QString, button);
        const bool create = button == QStringLiteral("Создать");
        const QString longText(100000, QLatin1Char('n'));
        const QString folder = wemtest::workDir() + QStringLiteral("/longtexts/");
        QDir(folder).removeRecursively();
        writeFile(folder + QStringLiteral("tree.txt"), toCp1251(QString(treeLine).replace(QLatin1Char('@'), longText)));
        if (!xml.isEmpty())
            writeFile(folder + QStringLiteral("t.xml"), xml.replace('@', longText.toLatin1()).replace('#', QByteArray(4000, 'n')));
        ClassLogSpy programLog;
        Editing editing(folder);
        ModalScript modals;
        if (create)
            modals.answer(QMessageBox::Ok);
        QVERIFY(editing.load(QStringLiteral("X")));
        if (create) {
            QCOMPARE(editing.dialog->rootPart()->childPartCount(), 1);
            editing.setParent(QStringLiteral("Проект/Screens"));
            emit editing.dialog->createButton()->released();
            QCOMPARE(modals.seen().size(), 1);
        } else if (!button.isEmpty()) {
            editing.select(editing.screens);
            emit editing.dialog->getButton()->released();
        }
        QStringList texts = logLines(*editing.dialog) + programLog.entries();
        for (const ModalScript::Seen &seen : modals.seen())
            texts << seen.text;
        const QString fault = wemtest::longNameQuoteFault(texts);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // A template that is a pipe is refused before it is opened, which would wait for ever.
    void templateThatIsAPipeIsNotOpened()
    {
        const QString folder = wemtest::workDir() + QStringLiteral("/piped/");
        QDir(folder).removeRecursively();
        writeFile(folder + QStringLiteral("tree.txt"), toCp1251(QStringLiteral("pipe:Труба")));
        SpecialFile pipe(folder + QStringLiteral("pipe.xml"), SpecialFile::Pipe);
        QVERIFY(pipe.isValid());
        Editing editing(folder);
        ClassLogSpy programLog;
        QVERIFY(editing.load(QStringLiteral("Труба")));
        QCOMPARE(editing.dialog->rootPart()->childPartCount(), 0);
        QCOMPARE(editing.dialog->mode(), 0);
        const QString line = QStringLiteral("Шаблон %1pipe.xml не открыт: no regular file").arg(folder);
        QCOMPARE(logLines(*editing.dialog), QStringList{line});
        QCOMPARE(programLog.count(line), 1);
    }

    void nestingDeeperThanTheLimitIsRefused_data()
    {
        QTest::addColumn<int>("levels");
        QTest::addColumn<bool>("loads");
        // The root object counts as the first level.
        QTest::newRow("at the limit") << ComponentXml::maxObjectNesting - 1 << true;
        QTest::newRow("one level more") << ComponentXml::maxObjectNesting << false;
        // About 10 MB: without the limit the reader runs out of stack.
        QTest::newRow("100,000 levels") << 100000 << false;
    }
    void nestingDeeperThanTheLimitIsRefused()
    {
        QFETCH(int, levels);
        QFETCH(bool, loads);
        Editing editing(nestedTemplateFolder(levels));
        ClassLogSpy programLog;
        QVERIFY(editing.load(QStringLiteral("nested.xml")));
        TemplateDialog &d = *editing.dialog;
        if (loads) {
            QCOMPARE(partDepth(d.rootPart()), levels);
            QCOMPARE(d.mode(), 1);
            int items = 0;
            for (QTreeWidgetItem *item = d.templateItem(); item->childCount() > 0; item = item->child(0))
                ++items;
            QCOMPARE(items, levels);
            QCOMPARE(logLines(d), QStringList());
            // Loading again and closing clean the parts up.
            QVERIFY(editing.load(QStringLiteral("nested.xml")));
            QCOMPARE(partDepth(d.rootPart()), levels);
            editing.dialog.reset();
            return;
        }
        QCOMPARE(d.rootPart()->childPartCount(), 0);
        QCOMPARE(d.templateItem()->childCount(), 0);
        QCOMPARE(d.mode(), 0);
        const QStringList log = logLines(d);
        QCOMPARE(log.size(), 1);
        // The first part too deep stands on the line after the limit's.
        const QString where = QStringLiteral("nested.xml, строка %1, столбец ").arg(ComponentXml::maxObjectNesting + 2);
        const QString why = QStringLiteral("вложены глубже %1 уровней").arg(ComponentXml::maxObjectNesting);
        QVERIFY2(log.first().contains(where) && log.first().contains(why), qPrintable(log.first()));
        QCOMPARE(programLog.count(where, why), 1);
    }

    // "Создать" refuses a tree that would nest deeper than a project file may, telling the
    // engineer, and leaves the project as it was: saved, such a project did not open again.
    void createRefusesATreeDeeperThanAFileHolds_data()
    {
        QTest::addColumn<int>("levels");
        QTest::addColumn<bool>("made");
        // "Проект" and "Screens" stand above the top part.
        QTest::newRow("at the limit") << ComponentXml::maxObjectNesting - 2 << true;
        QTest::newRow("one level more") << ComponentXml::maxObjectNesting - 1 << false;
    }

    void createRefusesATreeDeeperThanAFileHolds()
    {
        QFETCH(int, levels);
        QFETCH(bool, made);
        const QString folder = wemtest::workDir() + QStringLiteral("/deep%1/").arg(levels);
        QDir(folder).removeRecursively();
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<object name=\"deep\">\n";
        for (int i = 1; i <= levels; ++i)
            xml += "<object name=\"P" + QByteArray::number(i) + "\" class=\"TestComponent\">\n";
        for (int i = 0; i <= levels; ++i)
            xml += "</object>\n";
        writeFile(folder + QStringLiteral("deep.xml"), xml);
        Editing editing(folder);
        ModalScript modals;
        if (!made)
            modals.answer(QMessageBox::Ok);
        QVERIFY(editing.load(QStringLiteral("deep.xml")));
        editing.setParent(QStringLiteral("Проект/Screens"));
        emit editing.dialog->createButton()->released();
        QCOMPARE(modals.pending(), 0);
        QCOMPARE(editing.screens->childCount(), made ? 1 : 0);
        if (made)
            return;
        const QString refusal = QStringLiteral("Невозможно разместить P1 в Проект/Screens: объекты были бы вложены "
                                               "глубже %1 уровней, и сохранённый проект не открылся бы.")
                                    .arg(ComponentXml::maxObjectNesting);
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().at(0).text, refusal);
        QVERIFY(logLines(*editing.dialog).contains(refusal));
        QVERIFY(!editing.top()->component());
    }

    void cleanUpTakesTimeInProportionToTheParts()
    {
        // The processor time of the clean-up of a template of n nested parts and of one of
        // 4n: in proportion it grows four times; as the square of the parts, sixteen times.
        // What Qt does per item is not quite linear: the bound stands between the two.
        // The least of three rounds at each size.
        CpuTimeGrowth cpu((ComponentXml::maxObjectNesting - 1) / 4, 3);
        for (const int levels : cpu.sizes()) {
            Editing editing(nestedTemplateFolder(levels));
            editing.dialog->show();
            const bool measured = cpu.measure(levels, [&] {
                QVERIFY(editing.load(QStringLiteral("nested.xml")));
                QCoreApplication::processEvents();
                QCOMPARE(partDepth(editing.dialog->rootPart()), levels);
                timeCleanUp(cpu, *editing.dialog);
            });
            if (!measured)
                return;
        }
        const double growth = cpu.growth("clean-up", "parts");
        QVERIFY2(growth < 12.0, qPrintable(QStringLiteral("grew %1 times").arg(growth)));
    }

    void cleanUpOfSidePartsTakesTimeInProportionToTheParts_data()
    {
        QTest::addColumn<bool>("turn");
        QTest::newRow("after an event-loop turn") << true;
        QTest::newRow("straight after the load") << false;
    }
    void cleanUpOfSidePartsTakesTimeInProportionToTheParts()
    {
        // As for nested parts: the processor time of the clean-up of n parts side by side
        // and of 4n, four times in proportion, sixteen times as the square; what Qt and
        // the memory allocator do per page is not quite linear. Pages still waiting for
        // the events sent to new widgets (straight after the load) are let go as fast.
        QFETCH(bool, turn);
        CpuTimeGrowth cpu(2000, 3);
        for (const int parts : cpu.sizes()) {
            Editing editing(wideTemplateFolder(parts));
            editing.dialog->show();
            const bool measured = cpu.measure(parts, [&] {
                QVERIFY(editing.load(QStringLiteral("wide.xml")));
                if (turn)
                    QCoreApplication::processEvents();
                QCOMPARE(editing.dialog->rootPart()->childPart(0)->childPartCount(), parts);
                QCOMPARE(editing.dialog->templateItem()->child(0)->childCount(), parts);
                timeCleanUp(cpu, *editing.dialog);
            });
            if (!measured)
                return;
        }
        const double growth = cpu.growth("clean-up", "parts");
        QVERIFY2(growth < 12.0, qPrintable(QStringLiteral("grew %1 times").arg(growth)));
    }

    void templateListTakesTimeInProportionToItsEntries()
    {
        // The processor time of listing n entries and 4n: with a search among the
        // siblings for each entry it grows as the square.
        CpuTimeGrowth cpu(2000, 3);
        for (const int entries : cpu.sizes()) {
            Editing editing(longListFolder(entries));
            QTreeWidget *tree = editing.dialog->templateTree();
            const bool measured = cpu.measure(entries, [&] {
                cpu.time([&] { editing.dialog->refreshTemplatesList(); });
                QCOMPARE(tree->topLevelItemCount(), entries / 2 + 1);
                QCOMPARE(tree->topLevelItem(2)->text(0), QStringLiteral("Шаблон 2"));
                QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Группа"));
                QCOMPARE(tree->topLevelItem(0)->childCount(), entries / 2);
                QCOMPARE(tree->topLevelItem(0)->child(1)->text(0), QStringLiteral("Шаблон 3"));
            });
            if (!measured)
                return;
        }
        const double growth = cpu.growth("list", "entries");
        QVERIFY2(growth < 12.0, qPrintable(QStringLiteral("grew %1 times").arg(growth)));
    }

    void templateNamesStayInsideTheFolder_data()
    {
        // Each names the file "outside.xml" beside the template folder, "@" standing for
        // that folder's absolute path.
        QTest::addColumn<QString>("name");
        QTest::newRow("dot dot") << "../outside";
        QTest::newRow("dot dot further down") << "sub/../../outside";
        QTest::newRow("backslashes") << "..\\outside";
        QTest::newRow("absolute") << "@/outside";
    }
    void templateNamesStayInsideTheFolder()
    {
        QFETCH(QString, name);
        const QString jail = wemtest::workDir() + QStringLiteral("/jail");
        const QString folder = jail + QStringLiteral("/plant/");
        QDir(jail).removeRecursively();
        QDir().mkpath(folder);
        name.replace(QLatin1Char('@'), jail);
        writeFile(folder + QStringLiteral("tree.txt"), toCp1251(name + QStringLiteral(":Вне папки")));
        // A template that would load, were the name followed out of the folder.
        QVERIFY(QFile::copy(dataFolder(QStringLiteral("plant")) + QStringLiteral("other.xml"),
                            jail + QStringLiteral("/outside.xml")));

        Editing editing(folder);
        QVERIFY(editing.load(QStringLiteral("Вне папки")));
        QCOMPARE(editing.dialog->rootPart()->childPartCount(), 0);
        QCOMPARE(editing.dialog->mode(), 0);
        const QStringList log = logLines(*editing.dialog);
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().endsWith(name), qPrintable(log.first()));
    }

    // ---- the window and its modes ----

    void modesSetTitleAndButtons()
    {
        Editing editing;
        TemplateDialog &d = *editing.dialog;
        auto state = [&d]() {
            return QStringLiteral("%1 %2 create=%3 ok=%4 find=%5 get=%6 cancel=%7")
                .arg(d.mode())
                .arg(d.titleLabel()->text())
                .arg(d.createButton()->isEnabled())
                .arg(d.okButton()->isEnabled())
                .arg(d.findButton()->isEnabled())
                .arg(d.getButton()->isEnabled())
                .arg(d.cancelButton()->isEnabled());
        };
        QCOMPARE(d.windowTitle(), QStringLiteral("Шаблон"));
        QCOMPARE(state(), QStringLiteral("0 Выбор шаблона create=0 ok=0 find=1 get=1 cancel=1"));
        QVERIFY(editing.load(QStringLiteral("Узлы/Конвейер")));
        QCOMPARE(state(), QStringLiteral("1 Редактирование шаблона create=1 ok=0 find=1 get=1 cancel=1"));
        editing.setParent(QStringLiteral("Проект/Screens"));
        emit d.createButton()->released();
        QCOMPARE(state(), QStringLiteral("2 Редактирование компонентов create=0 ok=1 find=1 get=1 cancel=1"));
        emit d.okButton()->released();
        QCOMPARE(state(), QStringLiteral("1 Редактирование шаблона create=1 ok=0 find=1 get=1 cancel=1"));
        // A template of common parameters only makes nothing: back to choosing.
        QVERIFY(editing.load(QStringLiteral("Проверка/Без частей")));
        QCOMPARE(state(), QStringLiteral("0 Выбор шаблона create=0 ok=0 find=1 get=1 cancel=1"));
        QCOMPARE(editing.dialog->rootPart()->parameters().size(), 1);
        QCOMPARE(editing.dialog->pageOf(editing.dialog->templateItem())->findChildren<TPEString *>().size(), 1);

        // "Отмена" hides the dialog; the template stays for the next showing.
        QVERIFY(editing.load(QStringLiteral("Узлы/Конвейер")));
        d.show();
        emit d.cancelButton()->released();
        QVERIFY(!d.isVisible());
        QCOMPARE(d.mode(), 1);
        QCOMPARE(editing.top()->objectName(), QStringLiteral("U"));
    }

    void navigatorShowsOnePagePerPartInBoldWhenItHasParameters()
    {
        Editing editing;
        TemplateDialog &d = *editing.dialog;
        QCOMPARE(d.navigator()->topLevelItemCount(), 2);
        QCOMPARE(d.navigator()->topLevelItem(0)->text(0), QStringLiteral("Выбор шаблона"));
        QCOMPARE(d.navigator()->topLevelItem(1)->text(0), QStringLiteral("Шаблон"));
        QVERIFY(editing.load(QStringLiteral("Узлы/Конвейер")));
        QCOMPARE(d.navigator()->currentItem(), d.templateItem());
        QCOMPARE(d.pages()->currentWidget(), d.templatePage());
        QTreeWidgetItem *u = d.templateItem()->child(0);
        QCOMPARE(d.templateItem()->childCount(), 1);
        QCOMPARE(u->text(0), QStringLiteral("U"));
        QCOMPARE(u->childCount(), 2);
        QStringList weights;
        for (QTreeWidgetItem *item : {u, u->child(0), u->child(1)})
            weights << QStringLiteral("%1 %2").arg(item->text(0)).arg(item->font(0).weight());
        QCOMPARE(weights, (QStringList{"U 75", "M 75", "L 50"}));
        QVERIFY(u->isExpanded());
        // Each item shows its part's page: the title, then one editor per parameter.
        d.navigator()->setCurrentItem(u->child(0));
        QWidget *page = d.pages()->currentWidget();
        QCOMPARE(page, d.pageOf(u->child(0)));
        QCOMPARE(page->findChildren<QLabel *>().first()->text(), QStringLiteral("M"));
        QCOMPARE(page->findChildren<TemplateParameterEditor *>().size(), 1);
        QCOMPARE(d.pageOf(u)->findChildren<QLabel *>().first()->text(), QStringLiteral("Узел"));
        QCOMPARE(d.templatePage()->findChildren<TemplateParameterEditor *>().size(), 2);
        // Loading again replaces the pages, it does not add to them.
        const int pageCount = d.pages()->count();
        QVERIFY(editing.load(QStringLiteral("Узлы/Конвейер")));
        QCOMPARE(d.pages()->count(), pageCount);
        QCOMPARE(d.templateItem()->childCount(), 1);
    }

    void createTwiceMakesUniqueNames()
    {
        Editing editing;
        TemplateDialog &d = *editing.dialog;
        QVERIFY(editing.load(QStringLiteral("Узлы/Конвейер")));
        editing.setParent(QStringLiteral("Проект/Screens"));
        QSignalSpy changed(&editing.editor, &ProjectEditor::projectChanged);
        emit d.createButton()->released();
        QCOMPARE(childNames(editing.screens), QStringList{"U"});
        Component *first = editing.screens->child(0);
        QCOMPARE(childNames(first), (QStringList{"M", "L"}));
        QVERIFY(componentIndex(editing.editor.model(), first->child(0)).isValid());
        QVERIFY(!changed.isEmpty());
        // A parameter change in mode 2 reaches the project.
        TemplateParametr *num = editing.parameterOf(d.rootPart(), QStringLiteral("num"));
        editing.typeNum(QStringLiteral("2"));
        QCOMPARE(num->value(), QStringLiteral("2"));
        emit d.okButton()->released();
        QCOMPARE(editing.top()->component(), nullptr);
        emit d.createButton()->released();
        QCOMPARE(childNames(editing.screens), (QStringList{"U", "U1"}));
        QCOMPARE(childNames(editing.screens->child(1)), (QStringList{"M", "L"}));
        // The first set is no longer bound: it stays as it was.
        QCOMPARE(childNames(first), (QStringList{"M", "L"}));
    }

    void propertyWritesOfARefreshMarkTheProjectChanged()
    {
        Editing editing;
        TemplateDialog &d = *editing.dialog;
        QVERIFY(editing.create(QStringLiteral("Узлы/Имя")));
        QCOMPARE(childNames(editing.screens), QStringList{"V1"});
        // A property the class lacks is passed over.
        // No tree change here: only the name written by the refresh tells the inspector.
        QSignalSpy changed(&editing.editor, &ProjectEditor::projectChanged);
        editing.typeNum(QStringLiteral("2"));
        QCOMPARE(childNames(editing.screens), QStringList{"V2"});
        QCOMPARE(changed.size(), 1);
        // In mode 1 nothing is bound and nothing changes.
        emit d.okButton()->released();
        editing.typeNum(QStringLiteral("3"));
        QCOMPARE(childNames(editing.screens), QStringList{"V2"});
        QCOMPARE(changed.size(), 1);
    }

    // Two units and their pictures from one number: each name a template writes is made
    // unique beside the first set, so that after a save and a load each picture still
    // links its own unit.
    void sameNumberTwiceKeepsEachLinkOnItsOwnUnit()
    {
        const QString folder = wemtest::workDir() + QStringLiteral("/pair/");
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        Editing editing;
        TemplateDialog &d = *editing.dialog;
        QVERIFY(editing.load(QStringLiteral("Узлы/Пара")));
        for (int i = 0; i < 2; ++i)
            editing.parameterOf(editing.top(i), QStringLiteral("parent"))->setValue(QStringLiteral("Проект/Screens"));
        for (int round = 0; round < 2; ++round) {
            emit d.createButton()->released();
            emit d.okButton()->released();
        }
        QCOMPARE(childNames(editing.screens), (QStringList{"K5", "UK5", "K51", "UK51"}));
        auto linkedName = [](Component *screens, const QString &picture) {
            auto *made = qobject_cast<TestAllProperties *>(findChildByName(screens, picture));
            return made && made->link().object() ? made->link().object()->objectName() : QString();
        };
        QCOMPARE(linkedName(editing.screens, QStringLiteral("UK5")), QStringLiteral("K5"));
        QCOMPARE(linkedName(editing.screens, QStringLiteral("UK51")), QStringLiteral("K51"));

        const QString file = folder + QStringLiteral("plant.vpr");
        QVERIFY2(editing.editor.saveProjectAs(file), qPrintable(editing.editor.lastSaveError()));
        QVERIFY(editing.editor.loadProject(file));
        Component *screens = findByRelativePath(editing.editor.project(), QStringLiteral("/Screens"));
        QVERIFY(screens);
        QCOMPARE(childNames(screens), (QStringList{"K5", "UK5", "K51", "UK51"}));
        QCOMPARE(linkedName(screens, QStringLiteral("UK5")), QStringLiteral("K5"));
        QCOMPARE(linkedName(screens, QStringLiteral("UK51")), QStringLiteral("K51"));
    }

    void parameterChangeRenamesUnderTheRenameRule_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("renamed");
        QTest::newRow("fresh number") << "6" << QStringList{"K5", "UK5", "K6", "UK6"} << true;
        QTest::newRow("number of the first set") << "5" << QStringList{"K5", "UK5", "K51", "UK51"} << true;
        QTest::newRow("slash") << "6/7" << QStringList{"K5", "UK5", "K7", "UK7"} << false;
        QTest::newRow("same number") << "7" << QStringList{"K5", "UK5", "K7", "UK7"} << false;
    }

    // The first set is made and let go; the second, bound, gets the typed number.
    void parameterChangeRenamesUnderTheRenameRule()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        QFETCH(bool, renamed);
        Editing editing;
        TemplateDialog &d = *editing.dialog;
        QVERIFY(editing.load(QStringLiteral("Узлы/Пара")));
        for (int i = 0; i < 2; ++i)
            editing.parameterOf(editing.top(i), QStringLiteral("parent"))->setValue(QStringLiteral("Проект/Screens"));
        emit d.createButton()->released();
        emit d.okButton()->released();
        editing.typeNum(QStringLiteral("7"));
        emit d.createButton()->released();
        QCOMPARE(childNames(editing.screens), (QStringList{"K5", "UK5", "K7", "UK7"}));
        QList<Component *> bound{editing.top(0)->component(), editing.top(1)->component()};

        QSignalSpy rows(editing.editor.model(), &QAbstractItemModel::dataChanged);
        editing.typeNum(typed);
        QCOMPARE(childNames(editing.screens), names);
        QCOMPARE(editing.top(0)->component(), bound.at(0));
        QCOMPARE(editing.top(1)->component(), bound.at(1));
        // The tree's rows of both renamed components show their names at once.
        QSet<Component *> announced;
        for (const QList<QVariant> &signal : qAsConst(rows))
            announced.insert(CompTreeModel::componentOf(signal.at(0).toModelIndex()));
        QCOMPARE(announced, renamed ? (QSet<Component *>{bound.at(0), bound.at(1)}) : QSet<Component *>());
        for (Component *component : bound)
            QCOMPARE(componentIndex(editing.editor.model(), component).data().toString(), component->objectName());
    }

    void typedReferencesEndTheirSubstitution_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::newRow("opening brackets alone") << "[[[" << "V[[[";
        QTest::newRow("empty name") << "[[[]]]" << "V[[[]]]";
        QTest::newRow("empty name before a reference") << "[[[]]][[[num]]]" << "V[[[]]][[[num]]]";
        QTest::newRow("itself") << "a[[[num]]]" << "Va[[[num]]]";
        QTest::newRow("undefined") << "[[[nobody]]]x" << "Vx";
    }
    void typedReferencesEndTheirSubstitution()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        Editing editing;
        QVERIFY(editing.create(QStringLiteral("Узлы/Имя")));
        editing.typeNum(typed);
        QCOMPARE(childNames(editing.screens), QStringList{name});
    }

    void flagTakesAChildOutAndBack()
    {
        Editing editing;
        TemplateDialog &d = *editing.dialog;
        QVERIFY(editing.create());
        Component *unit = editing.screens->child(0);
        QPointer<Component> motor = unit->child(0);
        QCOMPARE(editing.parameterOf(d.rootPart(), QStringLiteral("hasMotor"))->value(), QStringLiteral("1"));
        // A change that keeps the children where they are moves no rows.
        QSignalSpy removed(editing.editor.model(), &QAbstractItemModel::rowsRemoved);
        editing.typeNum(QStringLiteral("5"));
        QCOMPARE(removed.size(), 0);
        editing.setMotor(false);
        QCOMPARE(childNames(unit), QStringList{"L"});
        QVERIFY(motor);
        QVERIFY(!componentIndex(editing.editor.model(), motor).isValid());
        editing.setMotor(true);
        // Back in the order of the parts.
        QCOMPARE(childNames(unit), (QStringList{"M", "L"}));
        QCOMPARE(unit->child(0), motor.data());
        QVERIFY(componentIndex(editing.editor.model(), motor).isValid());
        // "Ок" with the child out deletes it: nothing else would ever reach it.
        editing.setMotor(false);
        emit d.okButton()->released();
        QVERIFY(!motor);
        QCOMPARE(childNames(unit), QStringList{"L"});
    }

    // A refresh that switches no part on or off leaves the tree as it stands: no rows go
    // out and in (the selection stays); a child the engineer added under the unit still
    // sends the parts' children after it.
    void refreshWithoutSwitchLeavesTheTreeAlone()
    {
        Editing editing;
        TemplateDialog &d = *editing.dialog;
        QVERIFY(editing.load(QStringLiteral("Узлы/Конвейер")));
        editing.setParent(QStringLiteral("Проект/Screens"));
        emit d.createButton()->released();
        Component *unit = editing.screens->child(0);
        Component *motor = unit->child(0);
        editing.select(motor);
        QSignalSpy removed(editing.editor.model(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(editing.editor.model(), &QAbstractItemModel::rowsInserted);
        TPEString *num = editing.editorOf<TPEString>(editing.parameterOf(d.rootPart(), QStringLiteral("num")));
        QVERIFY(num);
        num->lineEdit()->setText(QStringLiteral("2"));
        emit num->lineEdit()->editingFinished();
        QCOMPARE(removed.size(), 0);
        QCOMPARE(inserted.size(), 0);
        QCOMPARE(childNames(unit), (QStringList{"M", "L"}));
        QCOMPARE(editing.editor.currentComponent(), motor);

        auto *added = new TestComponent;
        added->setObjectName(QStringLiteral("X"));
        QVERIFY(editing.editor.model()->addComponent(added, unit));
        QCOMPARE(childNames(unit), (QStringList{"M", "L", "X"}));
        d.refreshComponents();
        QCOMPARE(childNames(unit), (QStringList{"X", "M", "L"}));
        removed.clear();
        d.refreshComponents();
        QCOMPARE(removed.size(), 0);
    }

    void partWhoseParentNamesNothingStaysOutside()
    {
        Editing editing;
        TemplateDialog &d = *editing.dialog;
        QVERIFY(editing.load(QStringLiteral("Узлы/Конвейер")));
        editing.setParent(QStringLiteral("Проект/Нет такого"));
        emit d.createButton()->released();
        QCOMPARE(d.mode(), 2);
        QPointer<Component> unit = editing.top()->component();
        QVERIFY(unit);
        QVERIFY(!unit->parent());
        QCOMPARE(childNames(editing.screens), QStringList());
        // Kept up to date outside the project too.
        editing.setMotor(false);
        QCOMPARE(childNames(unit), QStringList{"L"});
        editing.setMotor(true);
        QCOMPARE(childNames(unit), (QStringList{"M", "L"}));
        emit d.okButton()->released();
        QCOMPARE(d.anchors().value(QStringLiteral("U")), QStringLiteral("unit"));
        QVERIFY(!unit);
    }

    void failedCreationInsertsNothing_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("message");
        QTest::newRow("class not registered") << "Ошибки/Неизвестный класс"
                                              << "Создание компонента: B. Класс не найден: NoSuchClass.";
        QTest::newRow("class without constructor")
            << "Ошибки/Без конструктора" << "Ошибка создание компонента: N. Класс: TestNoConstructorComponent.";
    }
    void failedCreationInsertsNothing()
    {
        QFETCH(QString, item);
        QFETCH(QString, message);
        Editing editing;
        TemplateDialog &d = *editing.dialog;
        QVERIFY(editing.load(item));
        for (int i = 0; i < d.rootPart()->childPartCount(); ++i)
            editing.parameterOf(editing.top(i), QStringLiteral("parent"))->setValue(QStringLiteral("Проект/Screens"));
        const int alive = CountedComponent::alive;
        QSignalSpy inserted(editing.editor.model(), &QAbstractItemModel::rowsInserted);
        ModalScript modals;
        modals.answer(QMessageBox::Ok);
        emit d.createButton()->released();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().text, message);
        QCOMPARE(logLines(d).last(), message);
        QCOMPARE(inserted.size(), 0);
        QCOMPARE(childNames(editing.screens), QStringList());
        QCOMPARE(CountedComponent::alive, alive);
        QCOMPARE(d.mode(), 1);
        for (int i = 0; i < d.rootPart()->childPartCount(); ++i)
            QCOMPARE(editing.top(i)->component(), nullptr);
    }

    void findLogsPathAndAnchorAndLoads()
    {
        Editing editing;
        TemplateDialog &d = *editing.dialog;
        // Nothing current: nothing happens.
        d.findTemplate();
        QCOMPARE(logLines(d), QStringList());

        // No anchor: the path and an empty line, and the selected template reloads.
        QVERIFY(editing.load(QStringLiteral("Узлы/Другой")));
        editing.select(editing.screens);
        emit d.findButton()->released();
        QCOMPARE(logLines(d), (QStringList{"Проект/Screens", ""}));
        QCOMPARE(d.templateName(), QStringLiteral("other"));
        QCOMPARE(d.mode(), 1);

        // After "Ок" the component finds its template, whichever is selected.
        QVERIFY(editing.create());
        emit d.okButton()->released();
        QVERIFY(editing.load(QStringLiteral("Узлы/Другой")));
        editing.select(editing.screens->child(0));
        // Indentation of the parts' steps does not reach these lines.
        d.logger()->up();
        emit d.findButton()->released();
        QCOMPARE(logLines(d).mid(2), (QStringList{"Проект/Screens/U", "unit"}));
        QCOMPARE(d.templateName(), QStringLiteral("unit"));
        QCOMPARE(d.templateTree()->currentItem(), itemAt(d.templateTree(), QStringLiteral("Узлы/Конвейер")));
    }

    void acceptWithoutComponentOrTemplateTellsWhy()
    {
        Editing editing;
        TemplateDialog &d = *editing.dialog;
        emit d.getButton()->released();
        QCOMPARE(logLines(d), (QStringList{"Инициализация шаблона параметрами текущего компонента...",
                                          "Не определён текущий компонент."}));
        editing.select(editing.screens);
        emit d.getButton()->released();
        QCOMPARE(logLines(d).mid(2), (QStringList{"Инициализация шаблона параметрами текущего компонента...",
                                                 "Не определён шаблон."}));
        QCOMPARE(d.mode(), 0);
    }

    void acceptBindsTheTemplateToAnExistingComponent()
    {
        Editing editing;
        TemplateDialog &d = *editing.dialog;
        QVERIFY(editing.create());
        emit d.okButton()->released();
        Component *unit = editing.screens->child(0);
        QVERIFY(editing.load(QStringLiteral("Узлы/Конвейер")));
        editing.select(unit);
        d.logger()->up();
        emit d.getButton()->released();
        QCOMPARE(d.mode(), 2);
        QCOMPARE(logLines(d).first(), QStringLiteral("Инициализация шаблона параметрами текущего компонента..."));
        QCOMPARE(editing.top()->component(), unit);
        // The pages were made anew for the values taken.
        QCOMPARE(d.navigator()->currentItem(), d.templateItem());
        // Bound: the flag takes the motor out of the existing unit.
        editing.setMotor(false);
        QCOMPARE(childNames(unit), QStringList{"L"});
    }

    void lastParentIsRememberedPerClass()
    {
        Editing editing;
        TemplateDialog &d = *editing.dialog;
        QVERIFY(editing.load(QStringLiteral("Узлы/Конвейер")));
        editing.setParent(QStringLiteral("Проект/Screens"));
        // Another template with a top part of the same class is pre-filled.
        QVERIFY(editing.load(QStringLiteral("Узлы/Другой")));
        QCOMPARE(d.lastParents().value(QStringLiteral("TestComponent")), QStringLiteral("Проект/Screens"));
        QCOMPARE(editing.top()->parentPath(), QStringLiteral("Проект/Screens"));
        QCOMPARE(d.pageOf(d.templateItem()->child(0))->findChildren<QLineEdit *>().first()->text(),
                 QStringLiteral("Проект/Screens"));
    }

    // ---- bindings end ----

    void projectOpenUnbindsTheParts()
    {
        Editing editing;
        TemplateDialog &d = *editing.dialog;
        QVERIFY(editing.create());
        QCOMPARE(d.mode(), 2);
        editing.editor.newProject();
        QCOMPARE(d.mode(), 1);
        QCOMPARE(editing.top()->component(), nullptr);
        QCOMPARE(editing.top()->childPart(0)->component(), nullptr);
        // A parameter change now touches nothing.
        editing.setMotor(false);
        QCOMPARE(editing.editor.project()->childCount(), 0);
    }

    void deletedBoundComponentUnbindsTheParts_data()
    {
        QTest::addColumn<bool>("deleteTop");
        QTest::newRow("top component") << true;
        QTest::newRow("child component") << false;
    }
    void deletedBoundComponentUnbindsTheParts()
    {
        QFETCH(bool, deleteTop);
        Editing editing;
        TemplateDialog &d = *editing.dialog;
        QVERIFY(editing.create());
        Component *unit = editing.screens->child(0);
        QPointer<Component> label = unit->child(1);
        QVERIFY(editing.editor.model()->removeComponent(deleteTop ? unit : unit->child(0)));
        QCOMPARE(d.mode(), 1);
        QCOMPARE(editing.top()->component(), nullptr);
        QCOMPARE(editing.top()->childPart(1)->component(), nullptr);
        editing.setMotor(false);
        if (!deleteTop)
            QCOMPARE(childNames(unit), QStringList{"L"});
        else
            QVERIFY(!label);
        QCOMPARE(childNames(editing.screens), deleteTop ? QStringList() : QStringList{"U"});
    }

    // ---- side files ----

    void sideFilesAreWrittenAtTheProjectSaveAndReadAtOpen()
    {
        const QString folder = wemtest::workDir() + QStringLiteral("/side.d/");
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString base = folder + QStringLiteral("plant");
        {
            Editing editing;
            TemplateDialog &d = *editing.dialog;
            QVERIFY2(editing.editor.saveProjectAs(base + QStringLiteral(".main.vpr")), qPrintable(editing.editor.lastSaveError()));
            QVERIFY(editing.create());
            emit d.okButton()->released();
            // An anchor whose component is gone is dropped at the write.
            QVERIFY(editing.load(QStringLiteral("Узлы/Конвейер")));
            emit d.createButton()->released();
            emit d.okButton()->released();
            QVERIFY(editing.editor.model()->removeComponent(editing.screens->child(1)));
            QVERIFY(!QFile::exists(base + QStringLiteral(".anchors.ini")));
            QVERIFY(editing.editor.saveProject());
            QVERIFY(logLines(d).isEmpty());
        }
        QSettings anchors(base + QStringLiteral(".anchors.ini"), QSettings::IniFormat);
        QCOMPARE(anchors.allKeys(), QStringList{"Проект/Screens/U"});
        QCOMPARE(anchors.value(QStringLiteral("Проект/Screens/U")).toString(), QStringLiteral("unit"));
        QSettings editors(base + QStringLiteral(".editors.ini"), QSettings::IniFormat);
        QCOMPARE(editors.value(QStringLiteral("TemplateDialogLastParent/TestComponent")).toString(),
                 QStringLiteral("Проект/Screens"));

        // Another group of the editors file stays; the anchors file is read whole.
        editors.setValue(QStringLiteral("Other/Key"), QStringLiteral("kept"));
        editors.sync();
        ProjectEditor editor;
        QVERIFY(editor.loadProject(base + QStringLiteral(".main.vpr")));
        TemplateDialog dialog;
        dialog.setProjectEditor(&editor);
        QCOMPARE(dialog.anchors().value(QStringLiteral("Проект/Screens/U")), QStringLiteral("unit"));
        QCOMPARE(dialog.lastParents().value(QStringLiteral("TestComponent")), QStringLiteral("Проект/Screens"));
        QVERIFY(editor.saveProject());
        editors.sync();
        QCOMPARE(editors.value(QStringLiteral("Other/Key")).toString(), QStringLiteral("kept"));
    }

    void anchorsReachTheFileWhenTheDialogGoes()
    {
        const QString folder = wemtest::workDir() + QStringLiteral("/closing/");
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        Editing editing;
        QVERIFY(editing.editor.saveProjectAs(folder + QStringLiteral("plant.vpr")));
        QVERIFY(editing.load(QStringLiteral("Узлы/Конвейер")));
        editing.setParent(QStringLiteral("Проект/Screens"));
        emit editing.dialog->createButton()->released();
        emit editing.dialog->okButton()->released();
        editing.dialog.reset();
        QSettings anchors(folder + QStringLiteral("plant.anchors.ini"), QSettings::IniFormat);
        QCOMPARE(anchors.allKeys(), QStringList{"Проект/Screens/U"});
        QSettings editors(folder + QStringLiteral("plant.editors.ini"), QSettings::IniFormat);
        QCOMPARE(editors.value(QStringLiteral("TemplateDialogLastParent/TestComponent")).toString(),
                 QStringLiteral("Проект/Screens"));
    }

    void newProjectStartsWithoutTheRecordsOfTheLastOne()
    {
        const QString folder = wemtest::workDir() + QStringLiteral("/first/");
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        Editing editing;
        QVERIFY(editing.editor.saveProjectAs(folder + QStringLiteral("plant.vpr")));
        QVERIFY(editing.create());
        emit editing.dialog->okButton()->released();
        QCOMPARE(editing.dialog->anchors().size(), 1);
        editing.editor.newProject();
        QVERIFY(editing.dialog->anchors().isEmpty());
        QVERIFY(editing.dialog->lastParents().isEmpty());
    }

    void unwritableSideFileGoesToTheLog_data()
    {
        QTest::addColumn<QString>("blocked");
        QTest::newRow("anchors") << ".anchors.ini";
        QTest::newRow("editors") << ".editors.ini";
    }
    void unwritableSideFileGoesToTheLog()
    {
        QFETCH(QString, blocked);
        const QString folder = wemtest::workDir() + QStringLiteral("/blocked/");
        QDir(folder).removeRecursively();
        // A folder where the file should be: no user can write it.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("plant") + blocked));
        Editing editing;
        QVERIFY(editing.editor.saveProjectAs(folder + QStringLiteral("plant.vpr")));
        const QStringList log = logLines(*editing.dialog);
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().contains(QStringLiteral("plant") + blocked), qPrintable(log.first()));
    }

    void unnamedProjectHasNoSideFiles()
    {
        Editing editing;
        QVERIFY(editing.create());
        emit editing.dialog->okButton()->released();
        editing.dialog->saveSetinsg();
        editing.dialog.reset();
        QVERIFY(!QFile::exists(QStringLiteral(".anchors.ini")));
        QVERIFY(!QFile::exists(QStringLiteral(".editors.ini")));
    }

    void dialogFitsTheSmallestScreen()
    {
        Editing editing;
        QVERIFY(editing.load(QStringLiteral("Узлы/Конвейер")));
        QVERIFY(screenfit::fits(editing.dialog.get()));
        QCOMPARE(screenfit::cutCaptions(editing.dialog.get()), QStringList());
        // The page of a part with a parent chooser too.
        editing.dialog->navigator()->setCurrentItem(editing.dialog->templateItem()->child(0));
        QCOMPARE(screenfit::cutCaptions(editing.dialog.get()), QStringList());
    }
};

WEM_TEST_MAIN(TstTemplateDialog)
#include "tst_templatedialog.moc"
