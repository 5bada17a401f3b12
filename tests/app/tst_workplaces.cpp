/*
 * Checks that a station takes on the work place whose name equals its stored setting, and what
 * follows from that choice: components are hidden, further place names are passed on, a message
 * filter comes into force. A test builds a small project tree, adds work places, writes the
 * setting to an ini file and starts the project, then reads the outcome from the group, the
 * screens project and the widgets. Places are added before the start because the choice is first
 * made then. The filter rules are also tried through a static function that needs no project, and
 * the last test follows a user logging in and out.
 */
#include "tests/support/wemtest.h"

#include "app/visualproject.h"
#include "app/visworkplace.h"
#include "app/visworkplacegroup.h"
#include "app/wemproject.h"
#include "core/classregistry.h"
#include "core/processcontroller.h"
#include "core/wemuser.h"
#include "messages/iwemmessageconfig.h"
#include "tests/support/testvisuals.h"
#include "visual/vistabpage.h"
#include "visual/vistabs.h"

#include <QDir>
#include <QFile>
#include <QMetaProperty>
#include <QPointer>
#include <QSettings>
#include <QTabWidget>

using IdList = QList<int>;
// QTest keeps the cells of a data table by metatype, so the list of place ids has to be known as
// one for addColumn and QFETCH.
Q_DECLARE_METATYPE(IdList)

namespace {

// Objects given to deleteLater() die only when their DeferredDelete event is delivered. The tests
// call straight into the code without returning to an event loop in between, so the events are
// delivered by hand; the null receiver means the posted events of every object in this thread.
void deletePostedObjects()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A station's project: the screens "Screens" hold the work-place group and a tab set of
// two pages, "Main" with a lamp on it and "Service". The station's place is its
// "CurrentPlace" setting, read when the project starts.
struct Station
{
    // The destructor deletes this object alone and leaves the others to the tree they are put in,
    // so the plain pointers below are good only as long as the project lives. QPointer turns null
    // when the project is destroyed, which the destructor tests before using it.
    QPointer<WemProject> root = new WemProject;
    VisualProject *screens = new VisualProject;
    VisWorkPlaceGroup *group = new VisWorkPlaceGroup;
    VisTabs *tabs = new VisTabs;
    VisTabPage *mainPage = new VisTabPage;
    VisTabPage *servicePage = new VisTabPage;
    TestPlainVisual *lamp = new TestPlainVisual;
    // Has to be the file the project reads at its start, because startAt() writes the place there.
    // It lies next to station.xml, the file name the constructor gives the project.
    QString ini = QDir(wemtest::workDir()).filePath(QStringLiteral("station.project.ini"));

    Station()
    {
        root->setFileName(QDir(wemtest::workDir()).filePath(QStringLiteral("station.xml")));
        screens->setObjectName(QStringLiteral("Screens"));
        mainPage->setObjectName(QStringLiteral("Main"));
        mainPage->setTitle(QStringLiteral("Main"));
        servicePage->setObjectName(QStringLiteral("Service"));
        servicePage->setTitle(QStringLiteral("Service"));
        lamp->setObjectName(QStringLiteral("Lamp"));
        root->addChild(screens);
        screens->addChild(group);
        screens->addChild(tabs);
        tabs->addChild(mainPage);
        tabs->addChild(servicePage);
        mainPage->addChild(lamp);
        // The work folder outlives a single Station, so a place stored by an earlier test or data
        // row would otherwise still be in the file at the next start.
        QFile::remove(ini);
    }
    ~Station()
    {
        // A test may have stopped the project itself, or may not have started it, so workStop() is
        // called only for a running one. Deletion comes after the stop, and the posted deletions
        // are delivered last, to catch objects that the teardown itself put off.
        if (root && root->controller()->isRunning())
            root->workStop();
        delete root;
        deletePostedObjects();
    }

    // Returns what the group gives back for the new place: the place itself when it was accepted,
    // or null when addChild() refused it, as the cast passes null through. Call it before
    // startAt() when the place should take part in the choice made at the start.
    VisWorkPlace *addPlace(const QString &name, const QStringList &ext = {}, const QStringList &filter = {},
                           const WemLinkList &hide = {})
    {
        auto *place = new VisWorkPlace;
        place->setPlaceName(name);
        place->setPlaceNameExt(ext);
        place->setMessageFilter(filter);
        place->setHideComps(hide);
        return qobject_cast<VisWorkPlace *>(group->addChild(place));
    }

    // Starts the project with the place as the station's setting.
    void startAt(const QString &place)
    {
        {
            // The inner block ends the life of the QSettings object before the project starts. Its
            // destructor writes pending changes out, so the place is on disk by the time the
            // project reads it.
            QSettings settings(ini, QSettings::IniFormat);
            settings.setValue(QStringLiteral("NewProject_Screens/CurrentPlace"), place);
        }
        root->start(nullptr);
    }

    // isHidden() tells the widget's own state. isVisible() would not do here, since it is also
    // false for a widget whose window was not shown, and these tests show no window.
    bool lampHidden() const { return lamp->widget()->isHidden(); }
    // Reads the real tab bar instead of the component tree, so a page that lost its tab is missing
    // here although the tab set still has it as a child.
    QStringList tabTitles() const
    {
        QStringList titles;
        for (int i = 0; i < tabs->tabWidget()->count(); ++i)
            titles << tabs->tabWidget()->tabText(i);
        return titles;
    }
};

} // namespace

class TestWorkPlaces : public QObject
{
    Q_OBJECT
private slots:
    // QTest calls this after each test function and after each row of a data table, so deletions
    // put off by one case do not run in the middle of the next.
    void cleanup() { deletePostedObjects(); }

    // --- the objects ---

    void theGroupAnswersAsMessageConfigurationAndTheClassesAreRegistered()
    {
        // Creation by class name depends on this registration, so it comes before the loop.
        registerComponentClasses();
        for (const char *className : {"VisWorkPlaceGroup", "VisWorkPlace"}) {
            ComponentCreation outcome;
            std::unique_ptr<Component> created(createComponent(className, &outcome));
            QCOMPARE(outcome, ComponentCreation::Created);
            QCOMPARE(created->metaObject()->className(), className);
        }

        VisWorkPlaceGroup group;
        auto *config = static_cast<IWemMessageConfig *>(&group);
        // The interface is a second base of the group, so its address can differ from that of the
        // object. Each lookup, by type, by class name and by interface id, has to give the
        // adjusted address; a cast that returned the plain object would fail the comparison of the
        // void pointers.
        QCOMPARE(qobject_cast<IWemMessageConfig *>(&group), config);
        QCOMPARE(group.qt_metacast("IWemMessageConfig"), static_cast<void *>(config));
        QCOMPARE(group.qt_metacast("wem.dataprovider.IWemMessageConfig/1.0"), static_cast<void *>(config));
        QVERIFY(!group.widget());

        VisWorkPlace place;
        QVERIFY(!place.qt_metacast("wem.dataprovider.IWemMessageConfig/1.0"));
    }

    void aWorkPlaceStoresItsFourProperties()
    {
        VisWorkPlace place;
        const QMetaObject *meta = place.metaObject();
        QStringList names;
        // Counting starts after the properties inherited from VisBase, so the list holds just what
        // is added below it, in order of declaration. A new, renamed or reordered property breaks
        // the comparison further down on purpose.
        for (int i = VisBase::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
            const QMetaProperty p = meta->property(i);
            names << QString::fromLatin1(p.name());
            QVERIFY2(p.isWritable() && p.isStored(), p.name());
        }
        QCOMPARE(names, QStringList({"placeName", "placeNameExt", "messageFilter", "hideComps"}));
        QCOMPARE(meta->property(meta->indexOfProperty("hideComps")).userType(), qMetaTypeId<WemLinkList>());

        TestPlainVisual lamp;
        // For a declared property, setProperty() returns false when the value cannot be converted.
        // A misspelt name would also give false, as it merely creates a dynamic property, so the
        // QVERIFY catches both.
        QVERIFY(place.setProperty("placeName", QStringLiteral("Пульт 1")));
        QVERIFY(place.setProperty("placeNameExt", QStringList({"Склад"})));
        QVERIFY(place.setProperty("messageFilter", QStringList({"~T1.*"})));
        // The link list is a type of its own that QVariant cannot take implicitly, hence
        // fromValue().
        QVERIFY(place.setProperty("hideComps", QVariant::fromValue(WemLinkList({WemLink(&lamp)}))));
        QCOMPARE(place.placeName(), QString("Пульт 1"));
        QCOMPARE(place.placeNameExt(), QStringList({"Склад"}));
        QCOMPARE(place.messageFilter(), QStringList({"~T1.*"}));
        QCOMPARE(place.hideComps().size(), 1);
        QCOMPARE(place.hideComps().first().object(), static_cast<Component *>(&lamp));
    }

    void placementKeepsGroupInTheProjectAndPlacesInTheGroup()
    {
        WemProject root;
        VisualProject project;
        VisTabs tabs;
        VisWorkPlaceGroup group;
        VisWorkPlace place;
        TestPlainVisual lamp;

        // These calls only ask whether a placement is allowed and attach nothing. Both sides are
        // asked, the child about its parent and the parent about its child, and the real
        // insertions follow below.
        QVERIFY(group.canBeChildOf(&project, 0));
        QVERIFY(!group.canBeChildOf(&tabs, 0));
        QVERIFY(!group.canBeChildOf(&root, 0));
        QVERIFY(!group.canBeChildOf(nullptr, 0));
        QVERIFY(place.canBeChildOf(&group, 0));
        QVERIFY(!place.canBeChildOf(&project, 0));
        QVERIFY(!place.canBeChildOf(&tabs, 0));
        QVERIFY(group.canAddChild(&place));
        QVERIFY(!group.canAddChild(&lamp));
        // A group inside a group is refused as well. The object is handed the root as parent, as
        // no variable keeps it for a later delete.
        QVERIFY(!group.canAddChild(new VisWorkPlaceGroup(&root)));
        QVERIFY(!place.canAddChild(&lamp));

        // A refused insertion returns null and an accepted one the child itself, which addPlace()
        // relies on.
        QVERIFY(!tabs.addChild(&group));
        QCOMPARE(project.addChild(&group), static_cast<Component *>(&group));
        QCOMPARE(group.addChild(&place), static_cast<Component *>(&place));
        QVERIFY(!group.addChild(&lamp));
        // The children are automatic objects. Taking them out, innermost first, leaves no parent
        // holding an object that it must not delete when the scope ends.
        group.removeChild(&place);
        project.removeChild(&group);
    }

    // --- choosing the station's work place ---

    void theStationsWorkPlaceHidesItsComponentsAndPassesItsPlaceNames()
    {
        Station st;
        // The first place hides the lamp and the Service page, the second the Main page. With the
        // station at the first one, Main keeping its tab shows that the hide list of the other
        // place was not applied too.
        VisWorkPlace *desk = st.addPlace(QStringLiteral("Пульт 1"), {"Пульт 3", "Склад"}, {},
                                         {WemLink(st.lamp), WemLink(st.servicePage)});
        st.addPlace(QStringLiteral("Пульт 2"), {"Весовая"}, {}, {WemLink(st.mainPage)});
        QCOMPARE(st.tabTitles(), QStringList({"Main", "Service"}));

        st.startAt(QStringLiteral("Пульт 1"));

        QCOMPARE(st.group->currentPlace(), desk);
        // The further names go to the screens project, not to the group; they are the list that
        // the place was created with, in the same order.
        QCOMPARE(st.screens->extPlaceNames(), QStringList({"Пульт 3", "Склад"}));
        QVERIFY(st.lampHidden());
        // The hidden page loses its tab but stays in the project.
        QCOMPARE(st.tabTitles(), QStringList({"Main"}));
        // The tab set still counts its hidden page: Service keeps index 1 among the children while
        // the tab bar has a single tab. Code that mixes the two kinds of index would pick the
        // wrong page.
        QCOMPARE(st.tabs->indexOf(st.servicePage), 1);
        QVERIFY(!st.servicePage->tabVisible());
        QVERIFY(st.mainPage->tabVisible());
        QCOMPARE(st.group->placeName(), QString("Пульт 1"));
    }

    void theWorkPlaceIsChosenByItsExactName_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<int>("chosen"); // index among the work places, -1 none
        QTest::addColumn<bool>("lampHidden");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QStringList>("extPlaceNames");

        const QStringList both = {"Main", "Service"};
        // Index 1 is the second place added below. It hides Main, so Service is the one tab left,
        // and its single further name reaches the project.
        QTest::newRow("second") << "Пульт 2" << 1 << false << QStringList({"Service"}) << QStringList({"Весовая"});
        QTest::newRow("case differs") << "пульт 2" << -1 << false << both << QStringList();
        QTest::newRow("trailing blank differs") << "Пульт 2 " << -1 << false << both << QStringList();
        QTest::newRow("no place set") << "" << -1 << false << both << QStringList();
        // Two work places of one name: the later one is the station's.
        QTest::newRow("last of equal names") << "Склад" << 3 << true << both << QStringList({"Элеватор"});
    }

    void theWorkPlaceIsChosenByItsExactName()
    {
        QFETCH(QString, place);
        QFETCH(int, chosen);
        QFETCH(bool, lampHidden);
        QFETCH(QStringList, tabs);
        QFETCH(QStringList, extPlaceNames);

        // The places hide different things, so the screen tells which one was applied. For the
        // doubled name, index 2 would hide Main and index 3 hides the lamp; the expected row has
        // the lamp hidden and both tabs present, so the earlier place must have had no effect at
        // all.
        Station st;
        QList<VisWorkPlace *> places;
        places << st.addPlace(QStringLiteral("Пульт 1"), {"Пульт 3"}, {}, {WemLink(st.servicePage)});
        places << st.addPlace(QStringLiteral("Пульт 2"), {"Весовая"}, {}, {WemLink(st.mainPage)});
        places << st.addPlace(QStringLiteral("Склад"), {"Ток"}, {}, {WemLink(st.mainPage)});
        places << st.addPlace(QStringLiteral("Склад"), {"Элеватор"}, {}, {WemLink(st.lamp)});

        st.startAt(place);

        // The test for a negative index comes first because QList::at() must not be called with
        // -1.
        QCOMPARE(st.group->currentPlace(), chosen < 0 ? nullptr : places.at(chosen));
        QCOMPARE(st.lampHidden(), lampHidden);
        QCOMPARE(st.tabTitles(), tabs);
        QCOMPARE(st.screens->extPlaceNames(), extPlaceNames);
    }

    void withoutAMatchNothingIsHiddenAndEveryMessageConcernsTheStation()
    {
        Station st;
        st.addPlace(QStringLiteral("Пульт 1"), {"Склад"}, {"N*"}, {WemLink(st.lamp), WemLink(st.servicePage)});
        st.startAt(QStringLiteral("Пульт 9"));
        QVERIFY(!st.group->currentPlace());

        // A later emission without a match leaves the project's further names alone.
        st.screens->setExtPlaceNames({"Весовая"});
        // Emitting the signal by hand makes the group choose again without a restart. The name
        // still matches no place, and the names set just above must survive that.
        emit st.screens->settingsLoaded(st.screens);

        QVERIFY(!st.lampHidden());
        QCOMPARE(st.tabTitles(), QStringList({"Main", "Service"}));
        QCOMPARE(st.screens->extPlaceNames(), QStringList({"Весовая"}));
        // The one place there is has the filter "N*". Empty lists show that it was not taken over,
        // and so "K2", which that filter does not match, is accepted below for any of the ids
        // tried.
        QVERIFY(st.group->includeList().isEmpty());
        QVERIFY(st.group->excludeList().isEmpty());
        for (int placeId : {-1, 0, 5})
            QVERIFY(st.group->isMessageForPlace(QStringLiteral("K2"), placeId));
    }

    void goneOrEmptyHideLinksAreSkipped()
    {
        Station st;
        auto *gone = new TestPlainVisual;
        st.mainPage->addChild(gone);
        // The links are taken while the component still exists, and it is deleted before the
        // start. The place therefore holds a link whose object is gone, then an empty one, then a
        // good one.
        st.addPlace(QStringLiteral("Пульт 1"), {}, {}, {WemLink(gone), WemLink(), WemLink(st.lamp)});
        delete gone;

        st.startAt(QStringLiteral("Пульт 1"));

        QVERIFY(st.group->currentPlace());
        // The lamp comes last in the list, so it is hidden only if the dead and the empty link are
        // passed over and do not end the loop.
        QVERIFY(st.lampHidden());
        QCOMPARE(st.tabTitles(), QStringList({"Main", "Service"}));
    }

    void hiddenComponentsStayHiddenWhenThePlaceChanges()
    {
        Station st;
        st.addPlace(QStringLiteral("Пульт 1"), {}, {}, {WemLink(st.lamp)});
        VisWorkPlace *other = st.addPlace(QStringLiteral("Пульт 2"));
        st.startAt(QStringLiteral("Пульт 1"));
        QVERIFY(st.lampHidden());

        // Changing the name alone is not relied on to choose anew; the settingsLoaded signal that
        // follows does that.
        st.screens->setPlace(QStringLiteral("Пульт 2"));
        emit st.screens->settingsLoaded(st.screens);
        QCOMPARE(st.group->currentPlace(), other);
        // The new place has an empty hide list, yet the lamp stays hidden: choosing a place hides
        // components but does not show again what an earlier place hid.
        QVERIFY(st.lampHidden());
    }

    // --- the message filter ---

    void theFilterSplitsIntoInclusionAndExclusionPatterns_data()
    {
        QTest::addColumn<QStringList>("filter");
        QTest::addColumn<QStringList>("include");
        QTest::addColumn<QStringList>("exclude");

        // The leading "~" sends a pattern to the exclusions and is itself removed, so "~T1.*" is
        // kept as "T1.*".
        QTest::newRow("one of each") << QStringList({"~T1.*", "N*"}) << QStringList({"N*"}) << QStringList({"T1.*"});
        // Trimming happens after the mark is cut off: "~ X? " becomes " X? " and then "X?". Each
        // list keeps the order of the filter, so "B*" stays before "A*".
        QTest::newRow("trimmed, order kept")
            << QStringList({"  B* ", "~ X? ", "A*", "~Y"}) << QStringList({"B*", "A*"}) << QStringList({"X?", "Y"});
        // The mark counts only as the very first character.
        QTest::newRow("blank before the mark includes") << QStringList({" ~Z"}) << QStringList({"~Z"}) << QStringList();
        // What counts is the text left after mark and blanks are removed. "~   " leaves nothing
        // and is dropped, so no empty pattern gets into either list.
        QTest::newRow("blank entries add nothing")
            << QStringList({"   ", "", "~", "~   ", "K?"}) << QStringList({"K?"}) << QStringList();
        QTest::newRow("empty filter") << QStringList() << QStringList() << QStringList();
    }

    void theFilterSplitsIntoInclusionAndExclusionPatterns()
    {
        QFETCH(QStringList, filter);
        QFETCH(QStringList, include);
        QFETCH(QStringList, exclude);

        Station st;
        st.addPlace(QStringLiteral("Пульт 1"), {}, filter);
        // The lists are filled when the place becomes current, so the project has to be started
        // before they are read.
        st.startAt(QStringLiteral("Пульт 1"));

        QCOMPARE(st.group->includeList(), include);
        QCOMPARE(st.group->excludeList(), exclude);
    }

    void aMessageConcernsThePlace_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("placeId");
        QTest::addColumn<int>("ownPlaceId");
        QTest::addColumn<IdList>("extPlaceIds");
        QTest::addColumn<QStringList>("include");
        QTest::addColumn<QStringList>("exclude");
        QTest::addColumn<bool>("concerns");

        // Own place 7, further places 9 and one the database did not know (-1).
        const IdList ext = {9, -1};
        const QStringList inc = {"N*"};
        const QStringList exc = {"T1.*"};
        // The rows fix an order of decisions. An exclusion match refuses the message, even at its
        // own place; otherwise an inclusion match accepts it from any place; otherwise the place
        // id must be the own one or a further one. "N5" from place 3 passes by its name alone,
        // while "K2" from place 3 fits neither pattern nor place and is refused.
        QTest::newRow("included name, other place") << "N5" << 3 << 7 << ext << inc << exc << true;
        QTest::newRow("excluded name, own place") << "T1.A" << 7 << 7 << ext << inc << exc << false;
        QTest::newRow("excluded name, other place") << "T1.A" << 3 << 7 << ext << inc << exc << false;
        QTest::newRow("plain name, own place") << "K2" << 7 << 7 << ext << inc << exc << true;
        QTest::newRow("plain name, further place") << "K2" << 9 << 7 << ext << inc << exc << true;
        QTest::newRow("plain name, other place") << "K2" << 3 << 7 << ext << inc << exc << false;
        QTest::newRow("included name, no place") << "N5" << -1 << 7 << ext << inc << exc << true;
        QTest::newRow("plain name, no place") << "K2" << -1 << 7 << ext << inc << exc << false;
        // "N5" fits both "N*" and "N?", and the exclusion wins.
        QTest::newRow("included and excluded") << "N5" << 3 << 7 << ext << inc << QStringList({"N?"}) << false;
        // The project's id is -1 until a login looked it up: a placeless message is still
        // no message of the own place.
        QTest::newRow("no place, id not looked up") << "K2" << -1 << -1 << IdList() << inc << exc << false;
        QTest::newRow("no place, unknown further place") << "K2" << -1 << 7 << IdList({-1}) << inc << exc << false;

        const QStringList none;
        // Without patterns the place ids alone decide, so an empty filter does not mean that
        // everything is accepted.
        QTest::newRow("empty filter, own place") << "K2" << 7 << 7 << ext << none << none << true;
        QTest::newRow("empty filter, other place") << "K2" << 3 << 7 << ext << none << none << false;
        QTest::newRow("empty filter, no place") << "K2" << -1 << 7 << ext << none << none << false;

        // "Silo2.T" fits "Silo*" but not "Silo1*" and passes. "Silo12.T" in the next row fits both
        // and is refused, so a broad inclusion can be narrowed by an exclusion.
        QTest::newRow("wider include, narrower exclude: accepted")
            << "Silo2.T" << 3 << 7 << ext << QStringList({"Silo*"}) << QStringList({"Silo1*"}) << true;
        QTest::newRow("wider include, narrower exclude: refused")
            << "Silo12.T" << 3 << 7 << ext << QStringList({"Silo*"}) << QStringList({"Silo1*"}) << false;
        QTest::newRow("question mark is one character") << "K2" << 3 << 7 << ext << QStringList({"K?"}) << none << true;
        QTest::newRow("question mark is not two") << "K22" << 3 << 7 << ext << QStringList({"K?"}) << none << false;
        QTest::newRow("bracket set hit") << "B1" << 3 << 7 << ext << QStringList({"[AB]1"}) << none << true;
        QTest::newRow("bracket set miss") << "C1" << 3 << 7 << ext << QStringList({"[AB]1"}) << none << false;
        // Patterns are compared with case and against the whole name: "n*" does not find "N5", and
        // neither does a bare "N".
        QTest::newRow("case-sensitive") << "N5" << 3 << 7 << ext << QStringList({"n*"}) << none << false;
        QTest::newRow("whole name only") << "N5" << 3 << 7 << ext << QStringList({"N"}) << none << false;
        QTest::newRow("later pattern matches") << "K2" << 3 << 7 << ext << QStringList({"N*", "K*"}) << none << true;
        // An entry is one pattern: a ";" is part of it.
        QTest::newRow("semicolon not split, part") << "A" << 3 << 7 << ext << QStringList({"A;B"}) << none << false;
        QTest::newRow("semicolon not split, whole") << "A;B" << 3 << 7 << ext << QStringList({"A;B"}) << none << true;
    }

    void aMessageConcernsThePlace()
    {
        QFETCH(QString, name);
        QFETCH(int, placeId);
        QFETCH(int, ownPlaceId);
        QFETCH(IdList, extPlaceIds);
        QFETCH(QStringList, include);
        QFETCH(QStringList, exclude);
        QFETCH(bool, concerns);

        // The function is static and gets ids and patterns as arguments, so the rules are checked
        // here without a project, a login or a database.
        QCOMPARE(VisWorkPlaceGroup::concernsPlace(name, placeId, ownPlaceId, extPlaceIds, include, exclude), concerns);
    }

    // Through the running project, whose place id stays -1 without a login: only the
    // filter decides, and only while a work place is current.
    void theGroupAppliesTheFilterOfTheCurrentPlace()
    {
        Station st;
        st.addPlace(QStringLiteral("Пульт 1"), {}, {"~T1.*", "N*"});
        // No place is current before the start, so no filter applies and a name outside the
        // patterns is still accepted.
        QVERIFY(st.group->isMessageForPlace(QStringLiteral("K2"), 3));

        st.startAt(QStringLiteral("Пульт 1"));
        QCOMPARE(st.group->placeId(), -1);
        QVERIFY(st.group->isMessageForPlace(QStringLiteral("N5"), 3));
        QVERIFY(st.group->isMessageForPlace(QStringLiteral("N5"), -1));
        // "K2" fits neither pattern and the station's own id is -1, so nothing speaks for it. The
        // next line repeats this with a placeless message: -1 on both sides must not count as the
        // same place.
        QVERIFY(!st.group->isMessageForPlace(QStringLiteral("K2"), 3));
        QVERIFY(!st.group->isMessageForPlace(QStringLiteral("K2"), -1));
        QVERIFY(!st.group->isMessageForPlace(QStringLiteral("T1.A"), 3));

        st.root->workStop();
        QVERIFY(!st.group->currentPlace());
        // The same message was refused while the place was current. Stopping the project drops the
        // place and with it the filter.
        QVERIFY(st.group->isMessageForPlace(QStringLiteral("K2"), 3));
    }

    // --- who is logged in where ---

    void theGroupTellsWhoIsLoggedInAndWhere()
    {
        Station st;
        st.addPlace(QStringLiteral("Пульт 1"));
        // Before the project applied its settings the group knows no project.
        QVERIFY(!st.group->isUserLogged());
        // A missing user is reported as -1 here, and so is an unknown place.
        QCOMPARE(st.group->userId(), -1);
        QCOMPARE(st.group->userName(), QString());
        QCOMPARE(st.group->placeId(), -1);
        QCOMPARE(st.group->placeName(), QString());

        st.startAt(QStringLiteral("Пульт 1"));
        // The place name comes from the station's setting and is there without a login, while the
        // place id waits for one.
        QCOMPARE(st.group->placeName(), QString("Пульт 1"));
        // Nobody: the user object keeps id 0, which is nobody's id.
        QVERIFY(!st.group->isUserLogged());
        // The user object's 0 must not leak out: callers of the group see -1 for nobody.
        QCOMPARE(st.group->userId(), -1);
        QCOMPARE(st.group->userName(), QString());

        WemUser *user = st.screens->user();
        user->setClassic(QStringLiteral("Иванов"), 12, {1});
        QVERIFY(st.group->isUserLogged());
        QCOMPARE(st.group->userId(), 12);
        QCOMPARE(st.group->userName(), QString("Иванов"));

        // The second login replaces the first without a clear() in between, and the group answers
        // with the new user at once, so it must not hold on to the earlier id or name.
        user->setExtended(QStringLiteral("Петров"), 14, QStringLiteral("Пульт 1"), {}, {}, {});
        QVERIFY(st.group->isUserLogged());
        QCOMPARE(st.group->userId(), 14);
        QCOMPARE(st.group->userName(), QString("Петров"));

        user->clear();
        QVERIFY(!st.group->isUserLogged());
        QCOMPARE(st.group->userId(), -1);

        // Someone is logged in again before the stop. Otherwise the empty answers afterwards would
        // come from the missing user and prove nothing about the stop itself.
        user->setClassic(QStringLiteral("Иванов"), 12, {1});
        st.root->workStop();
        QVERIFY(!st.group->isUserLogged());
        QCOMPARE(st.group->userId(), -1);
        QCOMPARE(st.group->placeName(), QString());
    }
};

WEM_TEST_MAIN(TestWorkPlaces)
#include "tst_workplaces.moc"
