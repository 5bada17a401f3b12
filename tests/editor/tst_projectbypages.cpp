#include "tests/support/classlogspy.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/longnamequote.h"
#include "tests/support/modalscript.h"
#include "tests/support/testallproperties.h"
#include "tests/support/wemtest.h"

#include "app/wemproject.h"
#include "core/classregistry.h"
#include "core/vismessagedialog.h"
#include "core/wemsystemlogger.h"
#include "editor/projectbypages.h"
#include "equipment/equipmentproject.h"
#include "equipment/equipmentunit.h"

#include <QMessageBox>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <memory>
#include <sys/stat.h>

namespace {

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

template<typename T>
T *addNamed(Component *parent, const QString &name)
{
    auto *child = new T;
    child->setObjectName(name);
    parent->addChild(child);
    return child;
}

// Plant { Screens { Label }, Equipment { Vars } }: links from one page into the other in
// both directions.
struct PagedProject
{
    WemProject project;
    TestAllProperties *screens, *label;
    TestPropertyBase *equipment;
    TestComponent *vars;

    PagedProject()
    {
        project.setObjectName(QStringLiteral("Plant"));
        screens = addNamed<TestAllProperties>(&project, QStringLiteral("Screens"));
        equipment = addNamed<TestPropertyBase>(&project, QStringLiteral("Equipment"));
        label = addNamed<TestAllProperties>(screens, QStringLiteral("Label"));
        vars = addNamed<TestComponent>(equipment, QStringLiteral("Vars"));
        for (TestAllProperties *page : {screens, label})
            page->font = QFont(QStringLiteral("Arial"), 10);
        label->setLink(WemLink(vars));
        screens->links = {WemLink(vars), WemLink(label)};
        equipment->baseNote = QStringLiteral("оборудование");
        project.setMessageStore(WemLink(vars));
    }
};

} // namespace

class TestProjectByPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerTestClasses();
    }

    void saveThenLoadKeepsLinksAcrossPages()
    {
        PagedProject source;
        QDir().mkpath(QStringLiteral("plants.v2"));
        const QString path = QStringLiteral("plants.v2/plant.vpr");
        QVERIFY(saveProjectByPages(path, &source.project));
        QCOMPARE(filesIn(QStringLiteral("plants.v2")),
                 (QStringList{"plant.Equipment.vpg", "plant.Screens.vpg", "plant.vpr"}));
        QCOMPARE(QString::fromUtf8(readBytes(path)),
                 QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<object class=\"WemProject\" name=\"Plant\">\n"
                                "    <property propname=\"messageStore\">/Equipment/Vars</property>\n"
                                "    <object class=\"TestAllProperties\" name=\"Screens\"/>\n"
                                "    <object class=\"TestPropertyBase\" name=\"Equipment\"/>\n"
                                "</object>\n"));
        QVERIFY(readBytes(QStringLiteral("plants.v2/plant.Screens.vpg"))
                    .contains("<property propname=\"link\">/../../Equipment/Vars</property>"));

        WemProject loaded;
        QVERIFY(loadProjectByPages(path, &loaded));
        QCOMPARE(loaded.objectName(), QStringLiteral("Plant"));
        QCOMPARE(loaded.fileName(), path);
        QCOMPARE(loaded.childCount(), 2);
        auto *screens = qobject_cast<TestAllProperties *>(loaded.child(0));
        auto *equipment = qobject_cast<TestPropertyBase *>(loaded.child(1));
        QVERIFY(screens && equipment);
        Component *vars = equipment->child(0);
        auto *label = qobject_cast<TestAllProperties *>(screens->child(0));
        QVERIFY(vars && label);
        QCOMPARE(equipment->baseNote, QStringLiteral("оборудование"));
        QCOMPARE(label->link().object(), vars);
        QCOMPARE(screens->links.size(), 2);
        QCOMPARE(screens->links.at(0).object(), vars);
        QCOMPARE(screens->links.at(1).object(), static_cast<Component *>(label));
        QCOMPARE(loaded.messageStore().object(), vars);

        QDir().mkpath(QStringLiteral("again"));
        QVERIFY(saveProjectByPages(QStringLiteral("again/plant.vpr"), &loaded));
        for (const QString &name : filesIn(QStringLiteral("plants.v2")))
            QCOMPARE(readBytes(QStringLiteral("again/") + name), readBytes(QStringLiteral("plants.v2/") + name));
    }

    void pageFilesAreNamedFromTheFileName_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("main");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("plain") << "plain" << "elev.vpr" << QStringList{"elev.Screens.vpg", "elev.vpr"};
        QTest::newRow("several dots in the name")
            << "dots" << "elev.north.vpr" << QStringList{"elev.Screens.vpg", "elev.north.vpr"};
        QTest::newRow("dot in the folder") << "x.y" << "elev.vpr" << QStringList{"elev.Screens.vpg", "elev.vpr"};
        QTest::newRow("no dot") << "nodot" << "elev" << QStringList{"elev", "elev.Screens.vpg"};
    }

    void pageFilesAreNamedFromTheFileName()
    {
        QFETCH(QString, folder);
        QFETCH(QString, main);
        QFETCH(QStringList, files);

        WemProject project;
        addNamed<TestComponent>(&project, QStringLiteral("Screens"));
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + main;
        QVERIFY(saveProjectByPages(path, &project));
        QCOMPARE(filesIn(folder), files);
        WemProject loaded;
        QVERIFY(loadProjectByPages(path, &loaded));
        QCOMPARE(loaded.childCount(), 1);
    }

    void projectWithoutPagesIsOneFile()
    {
        WemProject project;
        project.setObjectName(QStringLiteral("Bare"));
        QDir().mkpath(QStringLiteral("bare"));
        QVERIFY(saveProjectByPages(QStringLiteral("bare/p.vpr"), &project));
        QCOMPARE(filesIn(QStringLiteral("bare")), QStringList{"p.vpr"});
        WemProject loaded;
        QVERIFY(loadProjectByPages(QStringLiteral("bare/p.vpr"), &loaded));
        QCOMPARE(loaded.objectName(), QStringLiteral("Bare"));
        QCOMPARE(loaded.childCount(), 0);
    }

    void nothingWithoutProjectOrPath()
    {
        WemProject project;
        QVERIFY(!loadProjectByPages(QString(), &project));
        QVERIFY(!loadProjectByPages(QStringLiteral("p.vpr"), nullptr));
        QVERIFY(!saveProjectByPages(QString(), &project));
        QVERIFY(!saveProjectByPages(QStringLiteral("p.vpr"), nullptr));
        QVERIFY(!QFile::exists(QStringLiteral("p.vpr")));
    }

    void badPageLeavesTheProjectAsGiven_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("page missing") << "remove"
                                      << QRegularExpression::escape("Ошибка открытия файла! broken/plant.Equipment.vpg");
        // The page, and where in it the text breaks off.
        QTest::newRow("page broken off") << "truncate"
                                         << "Ошибка структуры файла!\nbroken/plant\\.Equipment\\.vpg\nСтрока \\d+, столбец \\d+";
        // An entity that names another file would be read as empty text: the page, and the
        // line of the declaration.
        QTest::newRow("page declares an entity")
            << "entity" << "Ошибка структуры файла!\nbroken/plant\\.Equipment\\.vpg\nСтрока 2, столбец \\d+";
    }

    void badPageLeavesTheProjectAsGiven()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);

        PagedProject source;
        QDir().mkpath(QStringLiteral("broken"));
        QVERIFY(saveProjectByPages(QStringLiteral("broken/plant.vpr"), &source.project));
        const QString page = QStringLiteral("broken/plant.Equipment.vpg");
        if (damage == "remove") {
            QVERIFY(QFile::remove(page));
        } else if (damage == "entity") {
            QByteArray bytes = readBytes(page);
            const int firstLineEnd = bytes.indexOf('\n') + 1;
            QVERIFY(firstLineEnd > 0);
            bytes.insert(firstLineEnd, "<!DOCTYPE object [<!ENTITY x SYSTEM \"/etc/passwd\">]>\n");
            QFile file(page);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        } else {
            const QByteArray bytes = readBytes(page);
            QFile file(page);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes.left(bytes.size() / 2));
        }

        // The box waits for the user; the log says before it what did not load, and why.
        ClassLogSpy log;
        QStringList loggedBeforeTheBox;
        ModalScript modals;
        modals.answer([&](QDialog *) {
            loggedBeforeTheBox = log.entries();
            return int(QMessageBox::Ok);
        });
        WemProject loaded;
        loaded.setFileName(QStringLiteral("before.vpr"));
        const QString nameBefore = loaded.objectName();
        QVERIFY(!loadProjectByPages(QStringLiteral("broken/plant.vpr"), &loaded));
        QCOMPARE(modals.seen().size(), 1);
        const QString text = modals.seen().at(0).text;
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(message)).match(text).hasMatch(),
                 qPrintable(text));
        const QString notLoaded = QStringLiteral("Проект не загружен: broken/plant.vpr\n") + text;
        QVERIFY2(loggedBeforeTheBox.filter(notLoaded).size() == 1, qPrintable(loggedBeforeTheBox.join('|')));
        QCOMPARE(loaded.childCount(), 0);
        QCOMPARE(loaded.objectName(), nameBefore);
        QCOMPARE(loaded.fileName(), QStringLiteral("before.vpr"));
        QCOMPARE(loaded.messageStore().object(), nullptr);
    }

    // A save that fails at any file puts none of its files in place: the project on disk
    // stays the one saved before, whole. A folder stands where a staging file or a page
    // file goes (the first cannot be written, the second not replaced after the project
    // file was), or the files may not grow past 100 bytes (the end of each is written
    // only as it is closed).
    void failedPageLeavesEveryOldFile_data()
    {
        QTest::addColumn<QString>("blocker");
        QTest::addColumn<int>("sizeLimit");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QStringList>("files");
        // What the user is told, in the station's words, up to the reason; and the reason
        // as the system gives it, where the test knows it.
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("reason");
        // Labels added to the screens before the save that fails.
        QTest::addColumn<int>("labels");
        const QStringList all{"plant.Equipment.vpg", "plant.Screens.vpg", "plant.vpr"};
        QTest::newRow("staging file") << "plant.Screens.vpg.saving" << 0 << "plant.Screens.vpg" << all
                                      << "Проект не сохранён: файл blocked/plant.Screens.vpg не записан: " << "" << 0;
        QTest::newRow("page file") << "plant.Screens.vpg" << 0 << "plant.Screens.vpg"
                                   << QStringList{"plant.Equipment.vpg", "plant.vpr"}
                                   << "Проект не сохранён: файл blocked/plant.Screens.vpg не заменён: " << "" << 0;
        QTest::newRow("file size limit") << "" << 100 << "plant.vpr" << all
                                         << "Проект не сохранён: файл blocked/plant.vpr не записан: "
                                         << qt_error_string(EFBIG) << 0;
        // The page outgrows what is held back for writing: the disk is full while a property
        // is written, and its reason is told, not the text's.
        QTest::newRow("file size limit, in a property")
            << "" << 8000 << "plant.Screens.vpg" << all
            << "Проект не сохранён: файл blocked/plant.Screens.vpg не записан: " << qt_error_string(EFBIG) << 200;
    }

    void failedPageLeavesEveryOldFile()
    {
        QFETCH(QString, blocker);
        QFETCH(int, sizeLimit);
        QFETCH(QString, named);
        QFETCH(QStringList, files);
        PagedProject source;
        QDir("blocked").removeRecursively();
        QDir().mkpath(QStringLiteral("blocked"));
        QVERIFY(saveProjectByPages(QStringLiteral("blocked/plant.vpr"), &source.project));
        const QByteArray mainBefore = readBytes(QStringLiteral("blocked/plant.vpr"));
        const QByteArray equipmentBefore = readBytes(QStringLiteral("blocked/plant.Equipment.vpg"));
        source.project.child(1)->child(0)->setObjectName(QStringLiteral("Renamed"));
        source.project.setObjectName(QStringLiteral("Changed"));
        QFETCH(int, labels);
        for (int i = 0; i < labels; ++i)
            addNamed<TestAllProperties>(source.screens, QStringLiteral("Label%1").arg(i));
        if (!blocker.isEmpty()) {
            QFile::remove(QStringLiteral("blocked/") + blocker);
            QDir().mkpath(QStringLiteral("blocked/") + blocker + QStringLiteral("/inside"));
        }
        QString why;
        bool saved = true;
        {
            std::unique_ptr<FileSizeLimit> limit(sizeLimit > 0 ? new FileSizeLimit(rlim_t(sizeLimit)) : nullptr);
            saved = saveProjectByPages(QStringLiteral("blocked/plant.vpr"), &source.project, nullptr, &why);
        }
        QVERIFY(!saved);
        QVERIFY2(why.contains(named), qPrintable(why));
        QFETCH(QString, told);
        QFETCH(QString, reason);
        QVERIFY2(why.startsWith(told) && why.size() > told.size(), qPrintable(why));
        if (!reason.isEmpty())
            QCOMPARE(why, told + reason);
        QCOMPARE(readBytes(QStringLiteral("blocked/plant.vpr")), mainBefore);
        QCOMPARE(readBytes(QStringLiteral("blocked/plant.Equipment.vpg")), equipmentBefore);
        QCOMPARE(filesIn(QStringLiteral("blocked")), files);
    }

    void pageNamesStayInTheProjectFolder()
    {
        WemProject project;
        addNamed<TestComponent>(&project, QStringLiteral("Screens"));
        // Named after it was added: the tree names no child so.
        addNamed<TestComponent>(&project, QStringLiteral("Other"))->setObjectName(QStringLiteral("x/../../escaped"));
        QDir().mkpath(QStringLiteral("inside/deeper"));
        QString why;
        QVERIFY(!saveProjectByPages(QStringLiteral("inside/deeper/p.vpr"), &project, nullptr, &why));
        QVERIFY(why.contains(QStringLiteral("x/../../escaped")));
        QVERIFY(filesIn(QStringLiteral("inside/deeper")).isEmpty());
        QVERIFY(filesIn(QStringLiteral("inside")).isEmpty());
        QVERIFY(!QFile::exists(QStringLiteral("escaped.vpg")));

        // A project file whose page is named so is refused when read.
        QDir().mkpath(QStringLiteral("inside/deeper"));
        QFile main(QStringLiteral("inside/deeper/p.vpr"));
        QVERIFY(main.open(QIODevice::WriteOnly));
        main.write("<?xml version=\"1.0\"?>\n<object class=\"WemProject\" name=\"P\">\n"
                   "<object class=\"TestComponent\" name=\"x/../../escaped\"/>\n</object>\n");
        main.close();
        ModalScript modals;
        modals.answer(QMessageBox::Ok);
        WemProject loaded;
        QVERIFY(!loadProjectByPages(QStringLiteral("inside/deeper/p.vpr"), &loaded));
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY(modals.seen().at(0).text.startsWith(QStringLiteral("Ошибка открытия файла! ")));
        QCOMPARE(loaded.childCount(), 0);
    }

    // Two top-level parts whose page files coincide would overwrite each other: the save
    // is refused before anything is written.
    void coincidingPageFilesAreRefused()
    {
        WemProject project;
        auto *first = addNamed<TestComponent>(&project, QStringLiteral("Screens"));
        auto *second = addNamed<TestComponent>(&project, QStringLiteral("Other"));
        second->setObjectName(first->objectName()); // a rename the sibling check does not see
        QDir().mkpath(QStringLiteral("twice"));
        QString why;
        QVERIFY(!saveProjectByPages(QStringLiteral("twice/p.vpr"), &project, nullptr, &why));
        QVERIFY2(why.contains(QStringLiteral("p.Screens.vpg")), qPrintable(why));
        QVERIFY(filesIn(QStringLiteral("twice")).isEmpty());
    }

    // A page file holds the page the project file names: a root of another class or
    // another name (a sibling's, "..", none) fails the load, naming the file, and leaves
    // the project as it was given.
    void pageFileHoldsThePageTheProjectNames_data()
    {
        QTest::addColumn<QByteArray>("rootTag");
        QTest::newRow("a sibling's name") << QByteArray("<object class=\"TestAllProperties\" name=\"Equipment\">");
        QTest::newRow("..") << QByteArray("<object class=\"TestAllProperties\" name=\"..\">");
        QTest::newRow("empty name") << QByteArray("<object class=\"TestAllProperties\" name=\"\">");
        QTest::newRow("no name") << QByteArray("<object class=\"TestAllProperties\">");
        QTest::newRow("another class") << QByteArray("<object class=\"TestPropertyBase\" name=\"Screens\">");
    }

    void pageFileHoldsThePageTheProjectNames()
    {
        QFETCH(QByteArray, rootTag);
        PagedProject source;
        QDir("wrongroot").removeRecursively();
        QDir().mkpath(QStringLiteral("wrongroot"));
        QVERIFY(saveProjectByPages(QStringLiteral("wrongroot/plant.vpr"), &source.project));
        const QString page = QStringLiteral("wrongroot/plant.Screens.vpg");
        QByteArray bytes = readBytes(page);
        const QByteArray stored("<object class=\"TestAllProperties\" name=\"Screens\">");
        QVERIFY(bytes.contains(stored));
        bytes.replace(stored, rootTag);
        QFile file(page);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();

        ModalScript modals;
        modals.answer(QMessageBox::Ok);
        WemProject loaded;
        QVERIFY(!loadProjectByPages(QStringLiteral("wrongroot/plant.vpr"), &loaded));
        QCOMPARE(modals.seen().size(), 1);
        // The page's root element stands on its second line.
        const QString text = modals.seen().at(0).text;
        QVERIFY2(text.startsWith(QStringLiteral("Ошибка структуры файла!\n") + page + QStringLiteral("\nСтрока 2, столбец ")),
                 qPrintable(text));
        QCOMPARE(loaded.childCount(), 0);
        QCOMPARE(loaded.messageStore().object(), nullptr);
    }

    // Every page of the project file is one that a link can name, listed once; otherwise
    // the load fails naming the project file, before any page is read (a page listed
    // twice would have its one file read into two places).
    void eachPageIsListedOnceUnderANameLinksReach_data()
    {
        QTest::addColumn<QStringList>("pages");
        QTest::newRow("listed twice") << QStringList{"Screens", "Equipment", "Screens"};
        QTest::newRow("..") << QStringList{".."};
        QTest::newRow("empty name") << QStringList{""};
    }

    void eachPageIsListedOnceUnderANameLinksReach()
    {
        QFETCH(QStringList, pages);
        QDir("listed").removeRecursively();
        QDir().mkpath(QStringLiteral("listed"));
        QByteArray main("<?xml version=\"1.0\"?>\n<object class=\"WemProject\" name=\"P\">\n");
        for (const QString &name : pages) {
            const QByteArray element = "<object class=\"TestComponent\" name=\"" + name.toUtf8() + "\"/>";
            main += element + "\n";
            QFile page(QStringLiteral("listed/p.%1.vpg").arg(name));
            QVERIFY(page.open(QIODevice::WriteOnly));
            page.write("<?xml version=\"1.0\"?>\n" + element + "\n");
        }
        main += "</object>\n";
        QFile file(QStringLiteral("listed/p.vpr"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(main);
        file.close();

        ModalScript modals;
        modals.answer(QMessageBox::Ok);
        WemProject loaded;
        const QString nameBefore = loaded.objectName();
        QVERIFY(!loadProjectByPages(QStringLiteral("listed/p.vpr"), &loaded));
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().at(0).text, QStringLiteral("Ошибка структуры файла!\nlisted/p.vpr"));
        QCOMPARE(loaded.childCount(), 0);
        QCOMPARE(loaded.objectName(), nameBefore);

        // Such a project is not saved either: it would not load again.
        WemProject project;
        addNamed<TestComponent>(&project, QStringLiteral("Screens"));
        addNamed<TestComponent>(&project, QStringLiteral("Other"))->setObjectName(pages.last());
        QString why;
        QDir("listed").removeRecursively();
        QDir().mkpath(QStringLiteral("listed"));
        QVERIFY(!saveProjectByPages(QStringLiteral("listed/p.vpr"), &project, nullptr, &why));
        QVERIFY(filesIn(QStringLiteral("listed")).isEmpty());
    }

    // A page name of megabytes in the project file is quoted cut in the box and the log
    // lines of the load, and in the reason a save gives: shown whole, it held the loader's
    // box for most of a minute. "@" stands for the name of a million letters.
    void longPageNamesAreQuotedCut_data()
    {
        QTest::addColumn<QStringList>("pages");
        QTest::newRow("page file that does not open") << QStringList{"@"};
        QTest::newRow("name that leaves the folder") << QStringList{"a/@"};
        QTest::newRow("name no link can hold") << QStringList{"@\n"};
        QTest::newRow("listed twice") << QStringList{"@", "@"};
    }

    void longPageNamesAreQuotedCut()
    {
        QFETCH(QStringList, pages);
        const QString longName(1000000, QLatin1Char('n'));
        QDir("long").removeRecursively();
        QDir().mkpath(QStringLiteral("long"));
        QString main = QStringLiteral("<?xml version=\"1.0\"?>\n<object class=\"WemProject\" name=\"P\">\n");
        for (QString &name : pages) {
            name.replace(QLatin1Char('@'), longName);
            main += QStringLiteral("<object class=\"TestComponent\" name=\"%1\"/>\n")
                        .arg(name.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("&#10;")));
        }
        main += QStringLiteral("</object>\n");
        writeFile(QStringLiteral("long/p.vpr"), main.toUtf8());

        ClassLogSpy programLog;
        ModalScript modals;
        modals.answer(QMessageBox::Ok);
        WemProject loaded;
        QVERIFY(!loadProjectByPages(QStringLiteral("long/p.vpr"), &loaded));
        QCOMPARE(modals.seen().size(), 1);
        QStringList texts = programLog.entries();
        for (const ModalScript::Seen &seen : modals.seen())
            texts << seen.text;
        QString fault = wemtest::longNameQuoteFault(texts);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));

        // The save of such pages refuses them; one of a long name that would do fails to write.
        WemProject project;
        for (const QString &name : pages)
            addNamed<TestComponent>(&project, QStringLiteral("Page"))->setObjectName(name);
        programLog.clear();
        QString why;
        QVERIFY(!saveProjectByPages(QStringLiteral("long/p.vpr"), &project, nullptr, &why));
        fault = wemtest::longNameQuoteFault(programLog.entries() << why);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // A page entry that the project refuses would take its page and all it holds away
    // unseen: the load fails, naming the project file, where the entry stands, and the entry.
    void pageTheProjectRefusesFailsTheLoad()
    {
        QDir("refused").removeRecursively();
        QDir().mkpath(QStringLiteral("refused"));
        writeFile(QStringLiteral("refused/p.vpr"), "<?xml version=\"1.0\"?>\n<object class=\"WemProject\" name=\"P\">\n"
                                                  "<object class=\"TestComponent\" name=\"Screens\"/>\n"
                                                  "<object class=\"EquipmentUnit\" name=\"Units\"/>\n</object>\n");
        writeFile(QStringLiteral("refused/p.Screens.vpg"),
                  "<?xml version=\"1.0\"?>\n<object class=\"TestComponent\" name=\"Screens\"/>\n");
        writeFile(QStringLiteral("refused/p.Units.vpg"),
                  "<?xml version=\"1.0\"?>\n<object class=\"EquipmentUnit\" name=\"Units\"/>\n");

        WemSystemLogger logger;
        QStringList log;
        connect(&logger, &WemSystemLogger::saveToLog, [&log](const QString &entry) { log << entry; });
        ModalScript modals;
        modals.answer(QMessageBox::Ok);
        WemProject loaded;
        const QString nameBefore = loaded.objectName();
        QVERIFY(!loadProjectByPages(QStringLiteral("refused/p.vpr"), &loaded, &logger));
        QCOMPARE(modals.seen().size(), 1);
        const QString text = modals.seen().at(0).text;
        QVERIFY2(text.startsWith(QStringLiteral("Ошибка структуры файла!\nrefused/p.vpr\nСтрока 4, столбец ")),
                 qPrintable(text));
        QVERIFY2(log.join('\n').contains(QStringLiteral("refused/p.vpr, line 4, column ")) &&
                     log.join('\n').contains(QStringLiteral("page \"Units\" of class EquipmentUnit")),
                 qPrintable(log.join('\n')));
        QCOMPARE(loaded.childCount(), 0);
        QCOMPARE(loaded.objectName(), nameBefore);
    }

    // A page entry with content of its own is read before its page file: a child of the
    // entry that the page file holds too is found by every link to that name, in place of
    // the page file's. The load goes on and tells it, naming the page file, the line and
    // the object.
    void entryWithContentOfItsOwnIsTold()
    {
        QDir("shadowed").removeRecursively();
        QDir().mkpath(QStringLiteral("shadowed"));
        writeFile(QStringLiteral("shadowed/p.vpr"), "<?xml version=\"1.0\"?>\n<object class=\"WemProject\" name=\"P\">\n"
                                                   "<object class=\"TestAllProperties\" name=\"Screens\">\n"
                                                   "<object class=\"TestComponent\" name=\"Main\"/>\n"
                                                   "</object>\n</object>\n");
        writeFile(QStringLiteral("shadowed/p.Screens.vpg"),
                  "<?xml version=\"1.0\"?>\n<object class=\"TestAllProperties\" name=\"Screens\">\n"
                  "<property propname=\"link\">/Main</property>\n"
                  "<object class=\"TestComponent\" name=\"Main\"/>\n</object>\n");

        WemSystemLogger logger;
        QStringList log;
        connect(&logger, &WemSystemLogger::saveToLog, [&log](const QString &entry) { log << entry; });
        WemProject loaded;
        QVERIFY(loadProjectByPages(QStringLiteral("shadowed/p.vpr"), &loaded, &logger));
        auto *screens = qobject_cast<TestAllProperties *>(loaded.child(0));
        QVERIFY(screens);
        QCOMPARE(screens->childCount(), 2);
        QCOMPARE(screens->link().object(), screens->child(0));
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().contains(QStringLiteral("shadowed/p.Screens.vpg, line 4, column ")) &&
                     log.first().contains(QStringLiteral("P/Screens/Main: name \"Main\"")),
                 qPrintable(log.first()));
    }

    // A project file or page that is no regular file is refused before it is opened: a
    // pipe would hold the open for ever, a device gives no end or nothing.
    void fileThatIsNoRegularFileIsRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("kind");
        QTest::newRow("page is a pipe") << "plant.Screens.vpg" << "pipe";
        QTest::newRow("page is a device") << "plant.Screens.vpg" << "device";
        QTest::newRow("page is a folder") << "plant.Screens.vpg" << "folder";
        QTest::newRow("project file is a pipe") << "plant.vpr" << "pipe";
    }

    void fileThatIsNoRegularFileIsRefused()
    {
        QFETCH(QString, file);
        QFETCH(QString, kind);
        PagedProject source;
        QDir("special").removeRecursively();
        QDir().mkpath(QStringLiteral("special"));
        QVERIFY(saveProjectByPages(QStringLiteral("special/plant.vpr"), &source.project));
        const QString path = QStringLiteral("special/") + file;
        QVERIFY(QFile::remove(path));
        if (kind == "pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == "device")
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));
        else
            QVERIFY(QDir().mkpath(path));

        ModalScript modals;
        modals.answer(QMessageBox::Ok);
        WemProject loaded;
        QVERIFY(!loadProjectByPages(QStringLiteral("special/plant.vpr"), &loaded));
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().at(0).text, QStringLiteral("Ошибка открытия файла! ") + path);
        QCOMPARE(loaded.childCount(), 0);
    }

    // The project of the file format's own example: what this build has of its classes
    // loads; the others are asked about and skipped.
    void workedExampleLoads()
    {
        const QString path = qEnvironmentVariable("WEM_TEST_DATA", QStringLiteral(WEM_TEST_DATA_DIR)) + QStringLiteral("/workedexample/elevator.vpr");
        ModalScript modals;
        QStringList missing;
        for (const char *name : {"VisualProject", "EqVarSet"}) {
            if (!findComponentClass(name)) {
                missing << QString::fromLatin1(name);
                modals.answer(VisMessageDialog::ResultNo);
            }
        }
        WemSystemLogger logger;
        QStringList log;
        connect(&logger, &WemSystemLogger::saveToLog, [&log](const QString &entry) { log << entry; });

        WemProject project;
        QVERIFY(loadProjectByPages(path, &project, &logger));
        QCOMPARE(modals.seen().size(), missing.size());
        QCOMPARE(project.objectName(), QStringLiteral("Elevator"));
        QCOMPARE(project.childCount(), missing.contains("VisualProject") ? 2 : 3);
        QCOMPARE(project.child(0)->metaObject()->className(), "DataProvidersGroup");
        auto *equipment = qobject_cast<EquipmentProject *>(project.child(1));
        QVERIFY(equipment);
        QCOMPARE(equipment->objectName(), QStringLiteral("Equipment"));
        auto *unit = qobject_cast<EquipmentUnit *>(equipment->child(0));
        QVERIFY(unit);
        QCOMPARE(unit->tagPath(), QStringLiteral("K1"));
        QCOMPARE(unit->title(), QStringLiteral("Конвейер 1"));
        // A variable set belongs in a group; the example's one inside a unit is left out
        // with a warning, or skipped when this build has no such class.
        QCOMPARE(unit->childCount(), 0);
        if (!missing.contains("EqVarSet"))
            QVERIFY(log.join('\n').contains(QStringLiteral("Elevator/Equipment/Conveyor1: EqVarSet Vars is not accepted there and left out")));
        // The example's providers are not part of it: both links find nothing.
        QCOMPARE(project.messageStore().object(), nullptr);
        QCOMPARE(equipment->dataProvider().object(), nullptr);
        QVERIFY(log.join('\n').contains(QStringLiteral("Elevator/Equipment: link dataProvider left empty")));
    }
};

WEM_TEST_MAIN(TestProjectByPages)
#include "tst_projectbypages.moc"
