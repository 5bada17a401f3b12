// The tag-server and controller-server client panels against their simulators on
// loopback: the settings tab (saved, bad ports refused), the live table (filters,
// sorting, cell writes that reach the simulator, "Установить всем..." after its
// question), the remembered filter text, and the rows following a reloaded tag list; a
// server that never answers holds the page up nowhere and is told under the table.

#include "tests/admin/adminpanelcheck.h"
#include "tests/support/classlogspy.h"
#include "tests/support/clockdrive.h"
#include "tests/support/faketagprovider.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenfit.h"
#include "tests/support/silentserver.h"
#include "tests/support/stallmeter.h"
#include "tests/support/wemtest.h"

#include "admin/providerlinklabel.h"
#include "admin/visadminsettingseditor.h"
#include "admin/visaekvbusclient.h"
#include "admin/visaekvbusmodel.h"
#include "admin/visaekvbuswdg.h"
#include "admin/visaetnsvr.h"
#include "admin/visaetnsvrmodel.h"
#include "admin/visaetnsvrwdg.h"
#include "core/classregistry.h"
#include "core/processcontroller.h"
#include "core/vismessagedialog.h"
#include "core/wemclock.h"
#include "core/wemsettings.h"
#include "providers/comm/kvbusclient.h"
#include "providers/comm/kvbustag.h"
#include "providers/comm/kvbusthread.h"
#include "providers/comm/tnsvrtcpclient.h"
#include "providers/comm/tnsvrthread.h"
#include "tools/kvbussim/kvbussimserver.h"
#include "tools/tnsvrsim/tnsvrsimserver.h"
#include "visual/viseditorsgroup.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExp>
#include <QSortFilterProxyModel>
#include <QTableView>

#include <atomic>
#include <memory>

namespace {

// A tag-server client on the simulator, its cycles on the test clock.
struct KvLoop
{
    // The simulator is declared first and so outlives the client. The lambda set in connect()
    // writes to steps, which is declared after the client and would die before it; the destructor
    // therefore drops the client in its body, while all members still exist.
    KvBusSimServer sim;
    std::unique_ptr<KvBusClient> client;
    // Atomic because the counting lambda is connected without a receiver object, so it runs in
    // whichever thread emits dataChanged, while cycle() reads the count in the test's thread.
    std::atomic_int steps{0};

    KvLoop()
    {
        // The tests lean on this list: its seven tags give the unfiltered row count, N9 and N10
        // sort differently as text and as numbers, and the shared prefixes let a filter pick out a
        // pair. Adding a tag changes the expected counts.
        sim.addTag("M1_Sost", KvBusTag::ttINT, 3);
        sim.addTag("M1_Cmd", KvBusTag::ttINT, 0);
        sim.addTag("N9", KvBusTag::ttINT, 9);
        sim.addTag("N10", KvBusTag::ttINT, 10);
        sim.addTag("Temp", KvBusTag::ttDOUBLE, 1.5);
        sim.addTag("Temp2", KvBusTag::ttDOUBLE, 0.25);
        sim.addTag("Text", KvBusTag::ttSTRING, QStringLiteral("hello"));
    }
    ~KvLoop()
    {
        client.reset();
        sim.stop();
    }
    // Starts the simulator and returns true only if the client is ready as soon as connectToHost()
    // returns. The port is whatever start(0) reports, so no fixed number is needed; zero or less
    // means failure. The step counter is connected before the client connects, so early data is
    // counted too.
    bool connect()
    {
        const int port = sim.start(0);
        if (port <= 0)
            return false;
        client.reset(new KvBusClient);
        client->setObjectName("kvbus");
        client->setHostName("127.0.0.1");
        client->setHostPort(port);
        QObject::connect(client->thread(), &ProviderThread::dataChanged, [this] { ++steps; });
        client->connectToHost();
        return client->isReady();
    }
    // Moves the test clock by one provider cycle and waits, in real time, until data has come in.
    // The count is taken before the clock moves, or a fast step could be missed and the wait would
    // run out. False means that nothing came within ten seconds.
    bool cycle()
    {
        const int before = steps;
        WemClock::advance(ProviderThread::cycleMs);
        return QTest::qWaitFor([&] { return steps > before; }, 10000);
    }
};

// The texts of one column as the table shows them, after the filter and in the current sort order.
QStringList column(QSortFilterProxyModel *proxy, int col)
{
    QStringList texts;
    for (int row = 0; row < proxy->rowCount(); ++row)
        texts << proxy->index(row, col).data().toString();
    return texts;
}

// The value cell, column 1, of the row whose name is exactly this tag. A tag that is filtered out
// gives an invalid index, whose row is -1 and whose data is empty. Look the cell up again after a
// filter, sort or reload instead of keeping it.
QModelIndex cellOf(QSortFilterProxyModel *proxy, const QString &tag)
{
    for (int row = 0; row < proxy->rowCount(); ++row) {
        if (proxy->index(row, 0).data().toString() == tag)
            return proxy->index(row, 1);
    }
    return QModelIndex();
}

// The client page's table over a fake provider whose tag list the test replaces at will,
// without the model's refresh tick seeing it (the tick runs on the test clock).
class FakeClientModel : public VisAEClientTagModel
{
public:
    explicit FakeClientModel(FakeTagProvider *provider)
        : m_provider(provider)
    {
        // Called here because only in this constructor's body do virtual calls reach the overrides
        // below, and m_provider, which they read, is set by then.
        resetClient(provider, provider);
    }

protected:
    bool clientReadOnly() const override { return false; }
    int clientTagCount() const override { return m_provider->tagCount(); }
    QString clientTagName(int index) const override { return m_provider->tagName(index); }
    QVariant tagValue(int index) const override { return tags()->readText(index); }
    // Text that does not fit the tag's type is refused before the provider sees it, so writesOf()
    // lists accepted writes only.
    bool writeTag(int index, const QVariant &value) override
    {
        if (!textFits(tags()->tagType(index), value.toString()))
            return false;
        tags()->writeText(index, value.toString());
        return true;
    }

private:
    // Not owned: the provider must outlive the model, so tests declare it before the page.
    FakeTagProvider *m_provider;
};

class FakeClientPage : public VisAEClientWdg
{
public:
    explicit FakeClientPage(FakeTagProvider *provider)
        : VisAEClientWdg(new FakeClientModel(provider), false, 0)
    {
    }

protected:
    // Stores nothing and reports failure; this page is for the table, not for the settings tab.
    bool storeClientSettings(const QString &, int, const QString &, bool, bool, bool) override { return false; }
};

// "name=value" of every write that reached the fake provider, sorted.
QStringList writesOf(const FakeTagProvider &provider)
{
    QStringList seen;
    for (const FakeTagProvider::Write &w : provider.writes())
        seen << w.name + "=" + w.value.toString();
    // Sorted, so that a test compares what was written and not the order of the rows.
    seen.sort();
    return seen;
}

} // namespace

class TestVisAEClients : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerComponentClasses(); }
    // Runs before each test function and each data row. From here on, code that follows WemClock
    // moves only when a test advances it.
    void init() { WemClock::useTestClock(); }

    void settingsAreSavedAndBadPortsRefused_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("saved");
        // One port inside 1 to 65535 and three ways to miss: no number, below the range, above it.
        QTest::newRow("a port") << "4321" << true;
        QTest::newRow("letters") << "abc" << false;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("too large") << "70000" << false;
    }
    void settingsAreSavedAndBadPortsRefused()
    {
        QFETCH(QString, port);
        QFETCH(bool, saved);
        const QString file = wemtest::workDir() + "/clients.project.ini";
        QFile::remove(file);
        ProcessController controller;
        controller.setUp(file, wemtest::workDir() + "/clients.admin.ini", nullptr);
        KvBusClient client;
        client.setObjectName("kvbus");
        client.setHostName("server1");
        client.setHostPort(1000);
        // Starting the client with the controller gives it the settings file that the save writes
        // to; the next test leaves this step out on purpose.
        client.start(&controller);
        VisAEKvBusWdg page;
        page.setup(&client, nullptr, "Admin/Kv", nullptr);
        QCOMPARE(page.hostEdit()->text(), QString("server1"));
        QCOMPARE(page.portEdit()->text(), QString("1000"));
        QCOMPARE(page.serverFilterEdit()->text(), QString("*"));
        page.hostEdit()->setText("server2");
        page.portEdit()->setText(port);
        page.crcBox()->setChecked(true);
        page.readOnlyBox()->setChecked(true);
        ModalScript modals;
        // The answer is queued before the click, because a modal box would keep click() from
        // returning until something closes it.
        if (!saved)
            modals.answer(1);
        page.saveButton()->click();
        WemSettings check;
        check.setFileName(file);
        if (saved) {
            QCOMPARE(modals.seen().size(), 0);
            QCOMPARE(client.hostPort(), 4321);
            QVERIFY(client.useCRC() && client.readOnlyTags());
            QCOMPARE(check.value(client.fullName(), "hostPort").toInt(), 4321);
            QCOMPARE(check.value(client.fullName(), "hostName").toString(), QString("server2"));
        } else {
            // A bad port holds back the whole form. The host was edited to server2 as well, yet
            // the client keeps server1 and port 1000, and the file gets no hostPort key.
            QCOMPARE(modals.seen().size(), 1);
            QVERIFY(modals.seen().first().text.contains("от 1 до 65535"));
            QCOMPARE(client.hostPort(), 1000);
            QCOMPARE(client.hostName(), QString("server1"));
            QVERIFY(!check.value(client.fullName(), "hostPort").isValid());
        }
        client.workStop();
    }

    void aSaveThatMissesTheFileSaysSo()
    {
        // Not started: the client has no settings file.
        KvBusClient client;
        client.setObjectName("kvbus");
        VisAEKvBusWdg page;
        page.setup(&client, nullptr, "Admin/Kv", nullptr);
        // A good port, so the one message that appears comes from the missing file and not from
        // the port check.
        page.portEdit()->setText("4321");
        ModalScript modals;
        modals.answer(1);
        page.saveButton()->click();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().text, QString("Не удалось записать настройки клиента в файл настроек проекта."));
    }

    void theTableFiltersAndSortsAsText()
    {
        KvLoop loop;
        QVERIFY(loop.connect());
        VisAEKvBusWdg page;
        page.setup(loop.client.get(), nullptr, "Admin/Kv", nullptr);
        QSortFilterProxyModel *proxy = page.proxy();
        QCOMPARE(proxy->rowCount(), 7);
        QCOMPARE(proxy->headerData(0, Qt::Horizontal).toString(), QString("Название тега"));
        QCOMPARE(proxy->headerData(1, Qt::Horizontal).toString(), QString("Значение"));

        page.filterEdit()->setText("M1*");
        // No column has been sorted yet, so the rows keep the client's order, in which M1_Sost was
        // added before M1_Cmd.
        QCOMPARE(column(proxy, 0), QStringList({"M1_Sost", "M1_Cmd"}));
        // The same text as an expression: "^" is no wildcard.
        page.filterEdit()->setText("^N");
        QCOMPARE(proxy->rowCount(), 0);
        // Ticking the box must apply the text already in the edit again, without it being retyped.
        page.regExpBox()->setChecked(true);
        QCOMPARE(column(proxy, 0), QStringList({"N9", "N10"}));
        // An expression that is not one hides nothing.
        page.filterEdit()->setText("(");
        QCOMPARE(proxy->rowCount(), 7);
        page.filterEdit()->setText("^N");

        page.table()->sortByColumn(1, Qt::AscendingOrder);
        // Values sort as text on this page: "10" comes before "9" because the character 1 comes
        // before 9. The names follow the same rule, N10 before N9.
        QCOMPARE(column(proxy, 1), QStringList({"10", "9"}));
        page.table()->sortByColumn(0, Qt::AscendingOrder);
        QCOMPARE(column(proxy, 0), QStringList({"N10", "N9"}));
    }

    void aCellIsWrittenThroughTheClientAndLogged()
    {
        KvLoop loop;
        QVERIFY(loop.connect());
        VisAEKvBusWdg page;
        page.setup(loop.client.get(), nullptr, "Admin/Kv", nullptr);
        ClassLogSpy log;
        // True means the client took the write; it reaches the simulator only with the cycle
        // below.
        QVERIFY(page.proxy()->setData(cellOf(page.proxy(), "M1_Cmd"), "7"));
        // A value the tag cannot take goes nowhere.
        QVERIFY(!page.proxy()->setData(cellOf(page.proxy(), "M1_Sost"), "1.5"));
        // Column 0 holds the tag names and takes no edits.
        QVERIFY(!page.proxy()->setData(page.proxy()->index(0, 0), "7"));
        // One cycle after all three attempts, so a refused write that slipped through would also
        // arrive and raise the count above one.
        QVERIFY(loop.cycle());
        QCOMPARE(loop.sim.writes().size(), 1);
        QCOMPARE(loop.sim.writes().first().name, QString("M1_Cmd"));
        QCOMPARE(loop.sim.writes().first().value.toInt(), 7);
        QCOMPARE(log.count("\"M1_Cmd\" = \"7\"", "пользователь"), 1);
        QCOMPARE(log.count("\"1.5\" не подходит тегу \"M1_Sost\""), 1);
    }

    void setToAllAsksAndWritesTheCellsText_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("written");
        // The filter N* shows N9 and N10. The value of the current cell, 10, goes to both shown
        // rows, its own included, which makes the two writes.
        QTest::newRow("integers, Да") << "N*" << "N10" << int(VisMessageDialog::ResultYes)
                                      << "Записать 10 в 2 тегов?" << QStringList({"N10=10", "N9=10"});
        QTest::newRow("Нет") << "N*" << "N10" << int(VisMessageDialog::ResultNo) << "Записать 10 в 2 тегов?"
                             << QStringList();
        // Closing the question counts as a refusal, the same as answering Нет.
        QTest::newRow("closed") << "N*" << "N10" << int(VisMessageDialog::ResultCancel)
                                << "Записать 10 в 2 тегов?" << QStringList();
        // 1.5 stays 1.5.
        QTest::newRow("a fraction") << "Temp*" << "Temp" << int(VisMessageDialog::ResultYes)
                                    << "Записать 1.5 в 2 тегов?" << QStringList({"Temp2=1.5", "Temp=1.5"});
    }
    void setToAllAsksAndWritesTheCellsText()
    {
        QFETCH(QString, filter);
        QFETCH(QString, cell);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(QStringList, written);
        KvLoop loop;
        QVERIFY(loop.connect());
        VisAEKvBusWdg page;
        page.setup(loop.client.get(), nullptr, "Admin/Kv", nullptr);
        page.filterEdit()->setText(filter);
        ModalScript modals;
        // The name column: nothing.
        page.table()->setCurrentIndex(cellOf(page.proxy(), cell).siblingAtColumn(0));
        page.setValueToAll();
        QCOMPARE(modals.seen().size(), 0);
        page.table()->setCurrentIndex(cellOf(page.proxy(), cell));
        // Only now is an answer queued: with the name column current no question may open.
        modals.answer(answer);
        page.setValueToAll();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().text, question);
        // The cycle runs even when nothing should be written, to give an unwanted write time to
        // show itself.
        QVERIFY(loop.cycle());
        QStringList seen;
        for (const KvBusSimServer::Write &w : loop.sim.writes())
            seen << w.name + "=" + w.value.toString();
        // Whole strings are sorted, so Temp2=1.5 comes before Temp=1.5: at the fifth character 2
        // is lower than the equals sign. The expected lists must keep that order.
        seen.sort();
        QCOMPARE(seen, written);
    }

    void aValueTheTagsRefuseIsReported()
    {
        KvLoop loop;
        QVERIFY(loop.connect());
        VisAEKvBusWdg page;
        page.setup(loop.client.get(), nullptr, "Admin/Kv", nullptr);
        // The anchors keep the match to these two names. Once the box below is ticked, the table
        // holds one text tag and one integer tag.
        page.filterEdit()->setText("^(Text|M1_Sost)$");
        page.regExpBox()->setChecked(true);
        page.table()->setCurrentIndex(cellOf(page.proxy(), "Text"));
        ModalScript modals;
        // Two answers in the order the boxes open: yes to the question, then closing the report on
        // the refused tag.
        modals.answer(int(VisMessageDialog::ResultYes));
        modals.answer(1);
        page.setValueToAll();
        QCOMPARE(modals.seen().size(), 2);
        QCOMPARE(modals.seen().last().text, QString("Значение hello не записано в 1 тегов: они его не принимают."));
        QVERIFY(loop.cycle());
        // One refusal does not stop the rest: hello is no integer, so M1_Sost is left alone, while
        // Text still gets its write.
        QCOMPARE(loop.sim.writes().size(), 1);
        QCOMPARE(loop.sim.writes().first().name, QString("Text"));
    }

    // A read-only client would drop a write without a word: the page refuses it, says
    // so, and logs it refused; "Установить всем..." tells how many it refused.
    void aReadOnlyClientsWritesAreRefusedAndTold()
    {
        KvLoop loop;
        QVERIFY(loop.connect());
        // Set after connecting, so the tags are loaded and shown and only the writing is barred.
        loop.client->setReadOnlyTags(true);
        VisAEKvBusWdg page;
        page.setup(loop.client.get(), nullptr, "Admin/Kv", nullptr);
        ClassLogSpy log;
        ModalScript modals;
        modals.answer(1);
        QVERIFY(!page.proxy()->setData(cellOf(page.proxy(), "M1_Cmd"), "7"));
        // The message may be put off to the event loop, so pending events run before the boxes are
        // counted.
        QCoreApplication::processEvents();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().text, QString("Тег \"M1_Cmd\" не записан: клиент только для чтения."));
        QCOMPARE(log.count("\"M1_Cmd\" = \"7\" не записан", "клиент только для чтения"), 1);
        // The line for a successful write must be absent: a refused write is logged as refused and
        // never as done.
        QCOMPARE(log.count("\"M1_Cmd\" = \"7\" записан"), 0);

        page.filterEdit()->setText("N*");
        page.table()->setCurrentIndex(cellOf(page.proxy(), "N10"));
        // Yes to the question, then closing the notice. With the earlier notice for M1_Cmd that
        // makes the three boxes counted below.
        modals.answer(int(VisMessageDialog::ResultYes)).answer(1);
        page.setValueToAll();
        QCoreApplication::processEvents();
        QCOMPARE(modals.seen().size(), 3);
        QCOMPARE(modals.seen().last().text, QString("Значение 10 не записано в 2 тегов: клиент только для чтения."));
        // One refusal is logged for each tag: M1_Cmd from the single cell, then N9 and N10 from
        // the write to all.
        QCOMPARE(log.count("не записан из настроек проекта", "клиент только для чтения"), 3);
        QVERIFY(loop.cycle());
        QVERIFY(loop.sim.writes().isEmpty());
    }

    // The client reloaded its list, as long as before, and the table has not been
    // refreshed yet: a cell still writes to the tag it shows, or to none when that tag
    // is gone; the next refresh shows the new list.
    void aCellWritesTheTagItShowsAfterAReload_data()
    {
        QTest::addColumn<QStringList>("reloaded");
        QTest::addColumn<bool>("toAll");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QString>("told");
        // The list keeps its length of four, so a count check would not notice the reload. N1 was
        // first and X2 now stands there: a write that went by position would land on X2.
        const QStringList reversed{"X2", "X1", "N2", "N1"};
        // N1 is gone and N9 is new. N9 matches the filter too, but the table does not show it yet,
        // so a write to all must pass it by and report one missing tag.
        const QStringList oneGone{"X2", "X1", "N2", "N9"};
        QTest::newRow("one cell, list reordered") << reversed << false << QStringList{"N1=5"} << QString();
        QTest::newRow("to all, list reordered") << reversed << true << QStringList{"N1=2", "N2=2"} << QString();
        QTest::newRow("one cell, its tag gone")
            << oneGone << false << QStringList() << QString("Тег \"N1\" не записан: тега больше нет в списке клиента.");
        QTest::newRow("to all, one tag gone")
            << oneGone << true << QStringList{"N2=2"}
            << QString("Значение 2 не записано в 1 тегов: их больше нет в списке клиента.");
    }
    void aCellWritesTheTagItShowsAfterAReload()
    {
        QFETCH(QStringList, reloaded);
        QFETCH(bool, toAll);
        QFETCH(QStringList, written);
        QFETCH(QString, told);
        // Values belong to names, so a tag keeps its value wherever the reload puts it.
        const QHash<QString, int> values{{"N1", 1}, {"N2", 2}, {"X1", 11}, {"X2", 12}, {"N9", 9}};
        FakeTagProvider provider;
        for (const QString &name : {"N1", "N2", "X1", "X2"})
            provider.addTag(name, IWemCurrentTag::TagInt, values.value(name));
        FakeClientPage page(&provider);
        page.filterEdit()->setText("N*");
        // "Установить всем..." from N2, whose tag stays in every list.
        const QString shownName = toAll ? QStringLiteral("N2") : QStringLiteral("N1");
        // Taken before the reload and used afterwards as a plain row number, as a user would act
        // on a table that has not changed yet.
        const int row = cellOf(page.proxy(), shownName).row();
        QVERIFY(row >= 0);
        page.table()->setCurrentIndex(page.proxy()->index(row, 1));

        // The clock stands still while the list is replaced, so the model's refresh tick does not
        // run and the table goes on showing the old names.
        provider.clearTags();
        for (const QString &name : reloaded)
            provider.addTag(name, IWemCurrentTag::TagInt, values.value(name));
        ModalScript modals;
        if (toAll) {
            modals.answer(int(VisMessageDialog::ResultYes));
            // A second box, the report, opens only in the rows where a tag has vanished.
            if (!told.isEmpty())
                modals.answer(1);
            page.setValueToAll();
            QCOMPARE(modals.seen().first().text, QString("Записать 2 в 2 тегов?"));
        } else {
            if (!told.isEmpty())
                modals.answer(1);
            // The write succeeds exactly when there is nothing to tell: in the row where N1 is
            // gone, setData must return false.
            QCOMPARE(page.proxy()->setData(page.proxy()->index(row, 1), "5"), told.isEmpty());
            QCoreApplication::processEvents();
        }
        QCOMPARE(writesOf(provider), written);
        // The write itself must not refresh the table: the same row still shows the same name.
        QCOMPARE(page.proxy()->index(row, 0).data().toString(), shownName);
        // Every queued answer was used, so each expected box did open.
        QCOMPARE(modals.pending(), 0);
        if (!told.isEmpty())
            QCOMPARE(modals.seen().last().text, told);

        // One refresh interval is enough for the table to take over the new list.
        WemClock::advance(VisAEClientTagModel::refreshMs);
        QStringList shown = column(page.proxy(), 0);
        shown.sort();
        // The same choice as the page's N* filter: N1 and N2 after the reordering, N2 and N9 when
        // N1 is gone. Both sides are sorted, as row order is not the point here.
        QStringList expected = reloaded.filter(QRegExp("^N"));
        expected.sort();
        QCOMPARE(shown, expected);
    }

    void rowsFollowAReloadedTagList()
    {
        KvLoop loop;
        QVERIFY(loop.connect());
        VisAEKvBusWdg page;
        page.setup(loop.client.get(), nullptr, "Admin/Kv", nullptr);
        QCOMPARE(page.proxy()->rowCount(), 7);
        // The simulator gains a tag while the client still holds its list of seven; the table can
        // show eight only after the client has loaded the list again.
        loop.sim.addTag("New", KvBusTag::ttINT, 1);
        // The client takes the new list when it connects again.
        loop.client->setReloadOnWrgTags(true);
        QVERIFY(wemtest::paceClockUntil([&] { return page.proxy()->rowCount() == 8; }, 100, 5));
        // Values follow on the refresh tick.
        loop.sim.setValue("N9", 99);
        // A value passes from the simulator to the client and then to the model, which may take
        // several cycles; twenty is the limit. The loop can also end by running out, so the
        // comparison after it decides.
        for (int i = 0; i < 20 && cellOf(page.proxy(), "N9").data().toString() != "99"; ++i)
            QVERIFY(loop.cycle());
        QCOMPARE(cellOf(page.proxy(), "N9").data().toString(), QString("99"));
    }

    void theFilterTextIsKeptPerPanel()
    {
        const QString file = wemtest::workDir() + "/filter.admin.ini";
        QFile::remove(file);
        WemSettings admin;
        admin.setFileName(file);
        {
            // The first page is destroyed at the end of this block, so the second page can get the
            // text only from the settings.
            VisAEKvBusWdg page;
            page.setup(nullptr, &admin, "Admin/Kv1", nullptr);
            page.filterEdit()->setText("M1*");
        }
        VisAEKvBusWdg same;
        same.setup(nullptr, &admin, "Admin/Kv1", nullptr);
        QCOMPARE(same.filterEdit()->text(), QString("M1*"));
        VisAEKvBusWdg other;
        other.setup(nullptr, &admin, "Admin/Kv2", nullptr);
        QCOMPARE(other.filterEdit()->text(), QString());
        // Without a client nothing is shown and nothing saved.
        QCOMPARE(other.proxy()->rowCount(), 0);
        // No answer is queued, since without a client the save must open no box.
        ModalScript modals;
        other.saveButton()->click();
        QCOMPARE(modals.seen().size(), 0);
    }

    void theControllerServerPageWritesIntegersAndSortsNumbers()
    {
        TnSvrSimServer sim;
        // The controller server's first tag is never written.
        sim.addTag("Zero", 5);
        sim.addTag("N9", 9);
        sim.addTag("N10", 10);
        sim.addTag("Other", 1);
        std::unique_ptr<TnSvrTcpClient> client(new TnSvrTcpClient);
        client->setObjectName("TnSvr");
        client->setHostName("127.0.0.1");
        client->setTagFilter("*");
        // The simulator listens first: its port is known only afterwards, and the client needs it
        // before connecting.
        QVERIFY(sim.listen(0));
        client->setHostPort(sim.port());
        client->connectToHost();
        // The same idea as KvLoop::cycle(), but progress is read from the thread's own step count,
        // taken before the clock moves.
        auto cycle = [&] {
            const int before = client->thread()->stepCount();
            WemClock::advance(ProviderThread::cycleMs);
            return QTest::qWaitFor([&] { return client->thread()->stepCount() > before; }, 20000);
        };
        // Readiness is checked only after a first cycle, unlike the tag-server client, which must
        // be ready once connectToHost() returns.
        QVERIFY(cycle());
        QVERIFY(client->isReady());
        VisAETnSvrWdg page;
        page.setup(client.get(), nullptr, "Admin/Tn", nullptr);
        // This page has no checksum box, so the getter gives null.
        QVERIFY(!page.crcBox());
        page.filterEdit()->setText("N*");
        page.table()->sortByColumn(1, Qt::AscendingOrder);
        // Here the values sort as numbers, so 9 comes before 10; the tag-server page puts "10"
        // first.
        QCOMPARE(column(page.proxy(), 0), QStringList({"N9", "N10"}));
        // This page writes integers only, so a fraction is refused.
        QVERIFY(!page.proxy()->setData(cellOf(page.proxy(), "N9"), "1.5"));
        page.table()->setCurrentIndex(cellOf(page.proxy(), "N10"));
        ModalScript modals;
        modals.answer(int(VisMessageDialog::ResultYes));
        page.setValueToAll();
        QCOMPARE(modals.seen().first().text, QString("Записать 10 в 2 тегов?"));
        // The write may need several cycles to reach the simulator; the comparison below settles
        // it if ten were not enough.
        for (int i = 0; i < 10 && sim.value("N9") != 10; ++i)
            QVERIFY(cycle());
        QCOMPARE(sim.value("N9"), 10);
        // The filter hid this tag, so the write to all must not have touched it.
        QCOMPARE(sim.value("Other"), 1);
        // Read-only: refused and told, nothing sent.
        client->setReadOnlyTags(true);
        modals.answer(1);
        QVERIFY(!page.proxy()->setData(cellOf(page.proxy(), "N9"), "3"));
        QCoreApplication::processEvents();
        QCOMPARE(modals.seen().last().text, QString("Тег \"N9\" не записан: клиент только для чтения."));
        // A cycle passes before the check, so a write of 3 that got through would be seen.
        QVERIFY(cycle());
        QCOMPARE(sim.value("N9"), 10);
        // The client ends while the simulator still runs and the page still exists, so the page
        // has to bear losing it.
        client.reset();
    }

    // A server that takes the connection and never answers: the page opens, filters and
    // refreshes without holding the GUI thread, and says under the table that the client
    // has no link, naming it.
    void aSilentServerHoldsNothingUpAndIsTold_data()
    {
        QTest::addColumn<bool>("tagServer");
        QTest::newRow("tag server") << true;
        QTest::newRow("controller server") << false;
    }
    void aSilentServerHoldsNothingUpAndIsTold()
    {
        QFETCH(bool, tagServer);
        SilentServer silent;
        QVERIFY(silent.isListening());
        // The page is declared last and so goes before the client it was set up with, also when a
        // failed check leaves the test early.
        std::unique_ptr<KvBusClient> kv;
        std::unique_ptr<TnSvrTcpClient> tn;
        std::unique_ptr<VisAEClientWdg> page;
        if (tagServer) {
            kv.reset(new KvBusClient);
            kv->setObjectName("kvbus");
            // Host and port are set on the client as well as passed to its thread: the link text
            // below must name them.
            kv->setHostName("127.0.0.1");
            kv->setHostPort(silent.port());
            // The thread alone: the provider's own open waits while it connects.
            kv->thread()->connectTo("127.0.0.1", silent.port(), "*", false);
            QVERIFY(kv->thread()->startWork());
            auto *kvPage = new VisAEKvBusWdg;
            kvPage->setup(kv.get(), nullptr, "Admin/Kv", nullptr);
            page.reset(kvPage);
        } else {
            tn.reset(new TnSvrTcpClient);
            tn->setObjectName("tnsvr");
            tn->setHostName("127.0.0.1");
            tn->setHostPort(silent.port());
            tn->thread()->connectTo("127.0.0.1", silent.port(), "*");
            QVERIFY(tn->thread()->startWork());
            auto *tnPage = new VisAETnSvrWdg;
            tnPage->setup(tn.get(), nullptr, "Admin/Tn", nullptr);
            page.reset(tnPage);
        }
        // The platform's first window (fonts, style) is not the page's doing: made before
        // the meter runs.
        {
            QLabel warm(QStringLiteral("Сервер"));
            warm.show();
            QTest::qWait(20);
        }
        StallMeter meter;
        // The tab is chosen before the page is shown, because isVisible() below is true only for a
        // label on the open tab.
        page->tabs()->setCurrentIndex(1);
        page->show();
        // Without an accepted connection the test would measure a client that is still connecting,
        // not one waiting for an answer.
        QVERIFY(wemtest::waitUntil([&] { return silent.connectionCount() > 0; }, 10000));
        // Several refreshes of the table and the server's answer time-out on the way.
        for (int i = 0; i < 40; ++i) {
            // Forty steps of 100 ms put four seconds on the test clock in a fraction of that real
            // time. The short wait lets events run after each step.
            WemClock::advance(100);
            QTest::qWait(2);
        }
        page->filterEdit()->setText("M*");
        page->regExpBox()->setChecked(true);
        QTest::qWait(20);
        // The meter's longest stall is put into the failure text, so a failure shows how long the
        // thread was held.
        QVERIFY2(meter.longestMs() < StallMeter::silentPeerBoundMs, qPrintable(QString::number(meter.longestMs())));
        QCOMPARE(page->proxy()->rowCount(), 0);
        QVERIFY(page->linkStateLabel()->isVisible());
        const QString name = tagServer ? QStringLiteral("kvbus") : QStringLiteral("tnsvr");
        // Only the start is compared, so the label may say more after the client's name and
        // address.
        QVERIFY2(page->linkStateLabel()->text().startsWith(QStringLiteral("Нет связи с сервером данных!\n%1(127.0.0.1:%2)")
                                                                .arg(name)
                                                                .arg(silent.port())),
                 qPrintable(page->linkStateLabel()->text()));
        // The page goes first, while the client it shows is still there.
        page.reset();
    }

    // A client that delivers data shows no link text.
    void anOnlineClientShowsNoLinkText()
    {
        KvLoop loop;
        QVERIFY(loop.connect());
        VisAEKvBusWdg page;
        page.setup(loop.client.get(), nullptr, "Admin/Kv", nullptr);
        // isHidden() and not isVisible(): the page is never shown, so isVisible() would be false
        // in any case, while isHidden() tells that the label itself was hidden.
        QVERIFY(page.linkStateLabel()->isHidden());
        QVERIFY(page.linkStateLabel()->text().isEmpty());
    }

    void panelsAreMadeByNameAndFit_data()
    {
        QTest::addColumn<QString>("panelClass");
        QTest::newRow("tag server") << "VisAEKvBusClient";
        QTest::newRow("controller server") << "VisAETnSvr";
    }
    void panelsAreMadeByNameAndFit()
    {
        QFETCH(QString, panelClass);
        // The helper returns a description of what is wrong, empty when nothing is; comparing the
        // text makes a failure print it.
        QCOMPARE(adminPanelFault(panelClass), QString());
    }
};

WEM_TEST_MAIN(TestVisAEClients)
#include "tst_visaeclients.moc"
