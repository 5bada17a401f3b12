#include "admin/visadmindialog.h"
#include "admin/visadminsettingseditor.h"
#include "admin/visaepanel.h"
#include "app/visualproject.h"
#include "app/wemproject.h"
#include "core/classregistry.h"
#include "core/componentfilexml.h"
#include "core/filetext.h"
#include "core/processcontroller.h"
#include "core/wemmodal.h"
#include "tests/support/captioncheck.h"
#include "tests/support/forkedstep.h"
#include "tests/support/threadcputime.h"
#include "tests/support/wemtest.h"
#include "visual/visbase.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMetaProperty>
#include <QPixmap>
#include <QTreeWidget>
#include <QWidget>
#include <memory>

namespace {

// A sound step takes half a second of the GUI thread's processor time at most (the load of
// a megabyte in every property), beside sixteen busy loops too; on a machine four times
// slower and loaded, a few seconds. The faults this bound finds took tens of seconds,
// minutes, or never ended. Processor time, not a stopwatch: busy loops beside the test
// multiply a step's real time. A megabyte text laid out takes one to three seconds here,
// no more than a sound step on a slower machine: the count of the text drawn below finds
// it.
constexpr qint64 stepBoundMs = 10000;
// Processor time misses a step that blocks without it (a lock, a sleep, a read that
// waits): each step's real time is bounded too. The slowest step took a second and a half
// of real time beside sixteen busy loops; the bound is forty times that, and half the
// child's.
constexpr qint64 stepRealBoundMs = 60000;
// A child that never ends (a step that hangs) is ended at this real time: far more than the
// steps take within their bounds on a loaded machine.
constexpr int childBoundMs = 120000;

// How many characters of text the paint of one visual may draw. A text laid out whole
// at a megabyte draws a million (and took one to three seconds of processor time alone,
// ten to twenty of real time loaded); every class with each of its texts a megabyte,
// shown within the display bound, draws 4117 at most (a silo block: one name and its
// cells' readings). A count, not a time: it is the same on a slow or a loaded machine.
constexpr qint64 maxPaintedText = 16 * filetext::maxCaption;

// The address space a child may take beyond the test program's: the script engine
// reserves gigabytes it never touches as it starts.
constexpr qint64 childAddressSpace = qint64(4) << 30;

// The values every stored property of one kind gets from the file. The integers (sizes,
// points and font sizes among them) and the floating point numbers go at their ends
// together, each with the other kind's in turn.
struct Extreme
{
    const char *name;
    QString integer;  // integers, enumerations, sizes, points, font sizes
    QString floating; // double and float
    QString text;     // strings and lists of lines
};

QList<Extreme> extremes()
{
    // A megabyte of words with blanks, in two alphabets: a label breaks it into lines.
    const QString megabyte = QStringLiteral("Силос W1 ").repeated((1 << 20) / 9);
    return {
        {"int minimum, minus infinity", QStringLiteral("-2147483648"), QStringLiteral("-inf"), QString()},
        {"minus one, not a number", QStringLiteral("-1"), QStringLiteral("nan"), QString()},
        {"int maximum, infinity", QStringLiteral("2147483647"), QStringLiteral("inf"), QString()},
        {"int maximum, 1e308", QStringLiteral("2147483647"), QStringLiteral("1e308"), QString()},
        {"megabyte text", QString(), QString(), megabyte},
    };
}

bool isIntegerType(int type)
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// The property element that sets the property to the extreme, empty when the extreme is
// not of the property's kind.
QString propertyElement(const QMetaProperty &property, const Extreme &extreme)
{
    const int type = property.userType();
    QString content;
    if (!extreme.integer.isEmpty()) {
        const QString &n = extreme.integer;
        if (property.isEnumType() || isIntegerType(type))
            content = n;
        else if (type == QMetaType::Double || type == QMetaType::Float)
            content = extreme.floating;
        else if (type == QMetaType::QSize)
            content = QStringLiteral("<width>%1</width><height>%1</height>").arg(n);
        else if (type == QMetaType::QPoint)
            content = QStringLiteral("<x>%1</x><y>%1</y>").arg(n);
        else if (type == QMetaType::QFont)
            content = QStringLiteral("<family>Sans</family><size>%1</size><pixelSize>%1</pixelSize>").arg(n);
    } else if (extreme.text.isEmpty()) {
        return QString();
    } else if (type == QMetaType::QString || type == QMetaType::QStringList) {
        content = escaped(extreme.text);
    } else if (type == QMetaType::QFont) {
        content = QStringLiteral("<family>%1</family>").arg(escaped(extreme.text));
    }
    if (content.isEmpty())
        return QString();
    return QStringLiteral("<property propname=\"%1\">%2</property>")
        .arg(QString::fromLatin1(property.name()), content);
}

// The stored properties a file may set, those of QObject aside (the name stands in the
// element's attribute).
QList<QMetaProperty> storedProperties(const QMetaObject *meta)
{
    QList<QMetaProperty> properties;
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.isStored() && property.isWritable())
            properties << property;
    }
    return properties;
}

// A station in which every class finds a place: the project's equipment, providers and
// services, and screens with a page, a device picture's unit, the control panels, the
// editors, the tests and the work places.
struct Place
{
    const char *className;
    const char *name;
    int parent; // index into the list; -1 for the root
};

const QList<Place> &stationPlaces()
{
    static const QList<Place> places{
        {"WemProject", "Walk", -1},
        {"EquipmentProject", "Equipment", 0},
        {"EquipmentGroup", "Group", 1},
        {"EquipmentUnit", "Unit", 2},
        {"DataProvidersGroup", "Providers", 0},
        {"ServicesManager", "Services", 0},
        {"VisualProject", "Screens", 0},
        {"VisTabs", "Tabs", 6},
        {"VisTabPage", "Page", 7},
        {"WemUnit", "Picture", 8},
        {"VisGroupCtrl", "Controls", 6},
        {"VisEditorsGroup", "Editors", 6},
        {"VisGroupTest", "Tests", 6},
        {"VisWorkPlaceGroup", "Places", 6},
        {"WemToolsPanel", "Tools", 6},
    };
    return places;
}

// One object of each registered class that the registry makes, kept for the placement
// rules: made once, not once per question.
Component *sample(const QMetaObject *meta)
{
    static QHash<const QMetaObject *, Component *> made;
    auto it = made.find(meta);
    if (it == made.end())
        it = made.insert(meta, createComponent(meta->className()));
    return *it;
}

bool accepts(Component *parent, Component *child)
{
    return parent->canAddChild(child) && child->canBeChildOf(parent, 1);
}

// The chain of places from the root to the one that takes the class, as indexes into
// the station, and the class of a host made for it below that place when none takes it
// directly; an empty chain when nothing does.
struct Host
{
    QList<int> chain;
    QString madeHost;
};

Host findHost(const QMetaObject *meta)
{
    const QList<Place> &places = stationPlaces();
    const auto placeAt = [&](int index) { return sample(findComponentClass(places.at(index).className)); };
    const auto chainTo = [&](int index) {
        QList<int> chain;
        for (int i = index; i >= 0; i = places.at(i).parent)
            chain.prepend(i);
        return chain;
    };
    Component *walked = sample(meta);
    if (!walked)
        return {};
    for (int i = 0; i < places.size(); ++i) {
        if (placeAt(i) && accepts(placeAt(i), walked))
            return {chainTo(i), QString()};
    }
    for (const QMetaObject *hostMeta : componentClasses()) {
        Component *host = sample(hostMeta);
        if (!host || !accepts(host, walked))
            continue;
        for (int i = 0; i < places.size(); ++i) {
            if (placeAt(i) && accepts(placeAt(i), host))
                return {chainTo(i), QString::fromLatin1(hostMeta->className())};
        }
    }
    return {};
}

// Whether any registered class takes the class as a child: one that none takes never
// stands in a file that loads.
bool anyClassTakes(const QMetaObject *meta)
{
    Component *walked = sample(meta);
    if (!walked)
        return false;
    for (const QMetaObject *hostMeta : componentClasses()) {
        Component *host = sample(hostMeta);
        if (host && accepts(host, walked))
            return true;
    }
    return false;
}

// Each class's host, found once for its rows.
Host hostFor(const QMetaObject *meta)
{
    static QHash<const QMetaObject *, Host> found;
    auto it = found.find(meta);
    if (it == found.end())
        it = found.insert(meta, findHost(meta));
    return *it;
}

// The project file: the chain of places down to the walked object, which holds every
// property of its class set to the extreme.
QByteArray stationFile(const QMetaObject *meta, const Host &host, const Extreme &extreme)
{
    QString walked = QStringLiteral("<object class=\"%1\" name=\"Walked\">").arg(QLatin1String(meta->className()));
    for (const QMetaProperty &property : storedProperties(meta))
        walked += propertyElement(property, extreme);
    walked += QStringLiteral("</object>");
    if (!host.madeHost.isEmpty())
        walked = QStringLiteral("<object class=\"%1\" name=\"Host\">%2</object>").arg(host.madeHost, walked);
    for (int i = host.chain.size() - 1; i >= 0; --i) {
        const Place &place = stationPlaces().at(host.chain.at(i));
        walked = QStringLiteral("<object class=\"%1\" name=\"%2\">%3</object>")
                     .arg(QLatin1String(place.className), QLatin1String(place.name), walked);
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + walked.toUtf8() + "\n";
}

// The administration's settings dialogs of the station, as the editor opens them, each
// page shown in turn: their panels are components, not visuals, and their pages exist
// only while the dialog is open.
QList<QWidget *> openAdministration(WemProject *project)
{
    QList<QWidget *> dialogs;
    for (VisAdminSettingsEditor *editor : project->findChildren<VisAdminSettingsEditor *>()) {
        auto *dialog = new VisAdminDialog;
        for (int i = 0; i < editor->childCount(); ++i) {
            if (auto *panel = qobject_cast<VisAEPanel *>(editor->child(i)))
                dialog->addPanel(panel);
        }
        dialog->resize(1024, 768);
        dialog->show();
        for (int i = 0; i < dialog->tree()->topLevelItemCount(); ++i)
            dialog->tree()->setCurrentItem(dialog->tree()->topLevelItem(i));
        dialogs << dialog;
    }
    return dialogs;
}

// What the child reports: one line per step, its processor and its real time in
// milliseconds ("step load 12 30"); after the paint and the administration's pages, how
// many characters of text the paint of a visual or of a page drew at most and the longest
// text a widget of the visuals or the pages holds, with the widget ("text 4210 4001
// QLabel \"\""); then whatever went wrong.
QByteArray walkStation(const QString &fileName)
{
    // A station keeps its window's place in its settings as it stops: each walk starts
    // from none, not from the last one's.
    QFile::remove(QStringLiteral("walk.project.ini"));
    QFile::remove(QStringLiteral("warm.project.ini"));
    QByteArray report;
    const auto step = [&](const char *name, const std::function<void()> &work) {
        const qint64 begun = threadCpuTime();
        QElapsedTimer clock;
        clock.start();
        work();
        QCoreApplication::sendPostedEvents();
        const qint64 spentMs = (threadCpuTime() - begun) / 1000000;
        report += "step " + QByteArray(name) + ' ' + QByteArray::number(spentMs) + ' '
                  + QByteArray::number(clock.elapsed()) + '\n';
    };

    auto *project = new WemProject;
    project->setFileName(fileName);
    bool loaded = false;
    step("load", [&] {
        ComponentFileXml reader;
        loaded = reader.load(fileName, project) && reader.resolveLinks();
    });
    if (!loaded)
        return report + "the station did not load\n";
    step("start", [&] { project->start(nullptr); });
    step("refresh", [&] { project->controller()->tick(); });
    step("paint", [&] {
        for (VisBase *visual : project->findChildren<VisBase *>()) {
            QWidget *widget = visual->widget();
            if (widget && widget->isVisible())
                widget->grab();
        }
    });
    QList<QWidget *> pages;
    step("pages", [&] { pages = openAdministration(project); });
    QList<QWidget *> shown = pages;
    for (VisBase *visual : project->findChildren<VisBase *>()) {
        if (QWidget *widget = visual->widget())
            shown << widget;
    }
    qint64 drawn = 0;
    wemtest::HeldText held;
    for (QWidget *widget : qAsConst(shown)) {
        if (widget->isVisible())
            drawn = qMax(drawn, wemtest::paintedTextLength(widget));
        const wemtest::HeldText longest = wemtest::longestHeldText(widget);
        if (longest.length > held.length)
            held = longest;
    }
    report += "text " + QByteArray::number(drawn) + ' ' + QByteArray::number(held.length) + ' ' + held.holder.toUtf8()
              + '\n';
    step("stop", [&] {
        qDeleteAll(pages);
        project->workStop();
        delete project;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    return report;
}

} // namespace

class TestExtremeValues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerComponentClasses();
        // Whatever window a station opens is closed as it comes; the walk looks at time.
        WemModal::setAnswerer([](QDialog *) { return 0; });
        WemModal::setMenuAnswerer([](QMenu *) { return nullptr; });
        // Each class once with the values it is made with, here: what Qt sets up at the
        // first window, font and style is then done before the walk forks, not in every
        // child again.
        for (const QMetaObject *meta : componentClasses()) {
            if (QByteArray(meta->className()) == "WemProject" || !anyClassTakes(meta))
                continue;
            const Host host = hostFor(meta);
            QVERIFY2(!host.chain.isEmpty(), meta->className());
            const QString fileName = QStringLiteral("warm.vpr");
            QFile out(fileName);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(stationFile(meta, host, Extreme{"none", QString(), QString(), QString()}));
            out.close();
            const QByteArray report = walkStation(fileName);
            QVERIFY2(report.contains("step stop "), report.constData());
        }
    }

    // Every stored number of every class at the ends of its range, and every text a
    // megabyte long, as a page file may hold them: the station loads, starts, refreshes,
    // paints and opens the administration's pages, each step in its bound, and ends; no
    // visual and no page lays out more of a text than the display bound lets through.
    void stationBearsExtremeValuesOfEveryClass_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("extreme");
        registerComponentClasses();
        const QList<Extreme> values = extremes();
        for (const QMetaObject *meta : componentClasses()) {
            if (QByteArray(meta->className()) != "WemProject" && !anyClassTakes(meta))
                continue;
            for (int i = 0; i < values.size(); ++i)
                QTest::addRow("%s, %s", meta->className(), values.at(i).name) << QString::fromLatin1(meta->className()) << i;
        }
    }

    void stationBearsExtremeValuesOfEveryClass()
    {
        QFETCH(QString, className);
        QFETCH(int, extreme);
        const QMetaObject *meta = findComponentClass(className.toLatin1().constData());
        QVERIFY(meta);
        Host host;
        if (className != QLatin1String("WemProject")) {
            host = hostFor(meta);
            QVERIFY2(!host.chain.isEmpty(), "no place of the station takes the class");
        }
        const QByteArray file = stationFile(meta, host, extremes().at(extreme));
        const QString fileName = QStringLiteral("walk.vpr");
        QFile out(fileName);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(out.write(file), qint64(file.size()));
        out.close();

        const ForkedStep child = ForkedStep::run([&] { return walkStation(fileName); }, childBoundMs, childAddressSpace);
        QVERIFY2(child.returned(), qPrintable(child.description() + QStringLiteral("\n") + QString::fromUtf8(child.output())));
        const QString report = QString::fromUtf8(child.output());
        QStringList steps;
        for (const QString &line : report.split(QLatin1Char('\n'))) {
            const QStringList parts = line.split(QLatin1Char(' '));
            if (parts.size() >= 3 && parts.at(0) == QLatin1String("text")) {
                if (qEnvironmentVariableIsSet("WEM_WALK_TIMES"))
                    qInfo("%s %s", qPrintable(QTest::currentDataTag()), qPrintable(line));
                steps << parts.at(0);
                const QString why =
                    line + QStringLiteral(": characters a visual's paint drew, then the longest a widget holds\n") + report;
                QVERIFY2(parts.at(1).toLongLong() <= maxPaintedText, qPrintable(why));
                QVERIFY2(parts.at(2).toLongLong() <= filetext::maxCaption + 1, qPrintable(why));
                continue;
            }
            if (parts.size() != 4 || parts.at(0) != QLatin1String("step"))
                continue;
            steps << parts.at(1);
            if (qEnvironmentVariableIsSet("WEM_WALK_TIMES"))
                qInfo("%s %s", qPrintable(QTest::currentDataTag()), qPrintable(line));
            QVERIFY2(parts.at(2).toLongLong() <= stepBoundMs,
                     qPrintable(line + QStringLiteral(": ms of processor time, then of real time\n") + report));
            QVERIFY2(parts.at(3).toLongLong() <= stepRealBoundMs,
                     qPrintable(line + QStringLiteral(": ms of processor time, then of real time\n") + report));
        }
        QVERIFY2(steps == QStringList({"load", "start", "refresh", "paint", "pages", "text", "stop"}), qPrintable(report));
    }
};

WEM_TEST_MAIN(TestExtremeValues)
#include "tst_extremevalues.moc"
