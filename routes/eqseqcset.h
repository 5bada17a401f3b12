#pragma once

#include "equipment/eqbase.h"
#include "equipment/eqtagbinding.h"
#include "providers/db/dbfaultepisode.h"
#include "routes/structroots.h"

#include <QByteArray>
#include <QChar>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <memory>
#include <vector>

class FbAttacher;
class IBPPDataProvider;
class IDataProvider;
class VisualProject;

// One route slot of the sequence controller.
struct SeqcSlot
{
    quint8 number = 0;
    int stateIndex = -1;
    int currentIndex = -1;
    int codeIndex = -1;
    // base + "_" + variable name, UTF-8.
    QByteArray prefix;
    // The slot's state tag, read at every refresh: whether the slot is stopped may be
    // judged only from a value read since the link came back.
    EqTagBinding state;
};

// The route set of a sequence controller that runs transport routes. Each route slot is
// named by a variable name that a sequence-controller button registers at start; a click
// hands the set the name and an action code: 1 start, 2 stop, 8 load a route chosen from
// the routes database into the slot, 16 clear the slot.
//
// The slot's tags, with the prefix <tag base>_<name> and the tag base being the tag path
// + ".SEQC" with the tagRootId character replaced by the tag root: "_Sost" (above 0:
// the slot is not stopped), "_Current", "_Code" (the number of devices loaded), and per
// position k of the route "_Address<k>" (65535 after the last device), "_ModeFlags<k>"
// and "_Delays<k>".
//
// Loading, clearing and starting ask the logged-in user for the right to start and stop
// routes and are journalled; a route is written only whole and only into a stopped slot.
//
// The routes database is attached off the GUI thread (FbAttacher) when the set starts,
// and again in the background while it is down, its fault logged as it begins and as it
// ends; a load asked for meanwhile is refused with noRoutesDbText and the database's path,
// with the engine's reason for a file refused for its rights. The route dialog and the read of the chosen route run their
// statements off the GUI thread as well, and a server that falls silent after the attach
// is said (routesDbSilentText), so a button never waits on the database's server.
class EqSEQCSet : public EqBase
{
    Q_OBJECT
    Q_PROPERTY(QChar tagRootId READ tagRootId WRITE setTagRootId)
    Q_PROPERTY(QString getHost READ getHost WRITE setGetHost)
    Q_PROPERTY(QString getPath READ getPath WRITE setGetPath)
    Q_PROPERTY(QString getUser READ getUser WRITE setGetUser)
    // Empty: the station's login from "wem.ini", as the message database takes it.
    Q_PROPERTY(QString getPassword READ getPassword WRITE setGetPassword)
public:
    enum Action {
        StartAction = 1,
        StopAction = 2,
        SelectAction = 8,
        ClearAction = 16,
    };
    // The end mark after the last device of a loaded route.
    static constexpr int endMark = 65535;
    // Positions the conflict search compares.
    static constexpr int comparedPositions = 80;
    static QString noRoutesDbText()
    {
        return QStringLiteral("Нет связи с базой маршрутов. Маршрут не загружен.");
    }
    // Attached, but the server did not answer the read of the route.
    static QString routesDbSilentText()
    {
        return QStringLiteral("База маршрутов не отвечает. Маршрут не загружен.");
    }

    Q_INVOKABLE explicit EqSEQCSet(QObject *parent = nullptr);
    ~EqSEQCSet() override;

    QChar tagRootId() const { return m_tagRootId; }
    QString getHost() const { return m_host; }
    void setGetHost(const QString &host) { m_host = host; }
    QString getPath() const { return m_path; }
    void setGetPath(const QString &path) { m_path = path; }
    QString getUser() const { return m_user; }
    void setGetUser(const QString &user) { m_user = user; }
    QString getPassword() const { return m_password; }
    void setGetPassword(const QString &password) { m_password = password; }

    QStringList varNames() const { return m_varNames; }
    // Exact, case-sensitive.
    bool hasVarName(const QString &name) const;
    // Appends the name unless it is there already.
    void addVarName(const QString &name);
    // Carries out the action for the slot of that variable name.
    void apply_actionsByTag(QString &name, int &action);
    void applyAction(int slot, int action);

    void startRoute(int slot);
    void stop_route(int &slot);
    void selectRoute(int slot);
    void clearRoute(int slot);
    bool isRouteRunning(int slot);
    // Whether another slot's route shares a device with this slot's.
    bool routeSetInAnotherSlot(int slot);
    // Whether the two slots' routes have a device in common, at any positions.
    bool routesShareDevice(int a, int b);

    // The slot prefixes' common part: tag path + ".SEQC", tagRootId replaced by the root.
    QString tagBase() const;
    int slotCount() const { return int(m_slots.size()); }
    const SeqcSlot *slotAt(int slot) const;
    // A chosen route's devices are being read for a slot.
    bool isReadingRoute() const { return m_routeReads > 0; }
    // The routes database's provider from the start on; null before.
    IDataProvider *routesDatabase() const;
    // The screens whose user is asked for the rights and whose place goes into the journal;
    // by default the first VisualProject under the same project root.
    void setVisualProject(VisualProject *project);

    static int modeWord(const StructRoots &device);
    static int delayWord(const StructRoots &device);

    void start(ProcessController *controller) override;
    void workStop() override;
    void copyContentTo(Component *target) override;
    bool canBeChildOf(Component *parent, int mode) override;

public slots:
    void refreshState();
    void setTagRootId(QChar id) { m_tagRootId = id; }
    void setVarNames(const QStringList &names);

private:
    void createTagList();
    // Starts attaching the routes database unless it is attached or an attach runs.
    void attachRoutesDb();
    bool prepareSlot(int slot);
    // Why the slot may not be loaded or cleared now: it runs, or its state was not read
    // since the link came back; empty when it may.
    QString slotRefusal(int slot, const QString &runningText);
    // The rights check of a slot action; the caller checks that the set lives on.
    bool checkRight(const QString &operation);
    VisualProject *visualProject();
    void journal(const QString &messageText, const QString &text);
    void refuse(const QString &text);
    // The device addresses of the slot's route (low 16 bits), up to its end mark or the
    // last position the controller has.
    QSet<int> routeAddresses(int slot);
    // The tag index of a slot tag looked up now; -1 without current tags.
    int slotTagIndex(int slot, const QString &suffix) const;
    // Checks the route against the controller's tags and value ranges; the refusal, or
    // empty when the route may be written.
    QString routeRefusal(int slot, const RouteRecordList &devices);
    void writeRoute(int slot, const RouteRecordList &devices);
    // Reads the chosen route's devices off the GUI thread and writes them into the slot
    // when they come, if the slot may still take them.
    void loadChosenRoute(int slot, int routeId, const QString &routeName);
    QString slotName(int slot) const;

    QChar m_tagRootId = QLatin1Char('^');
    QString m_host;
    QString m_path;
    QString m_user;
    QString m_password;
    QStringList m_varNames;
    // Each slot stays where it is while the list lives: EqBase holds its state binding.
    std::vector<std::unique_ptr<SeqcSlot>> m_slots;
    bool m_slotsBuilt = false;
    std::shared_ptr<IBPPDataProvider> m_routesDb;
    FbAttacher *m_attacher = nullptr;
    // The routes database could not be attached: logged once until it attaches again.
    DbFaultEpisode m_attachFault;
    // What the refusal of a load names while the database is down: its path, and the
    // engine's reason for a file refused for its rights.
    QString m_routesDbFault;
    QPointer<ProcessController> m_controller;
    QPointer<VisualProject> m_project;
    // Counts starts and stops, so that an action that ran the event loop sees whether the
    // project stopped meanwhile.
    quint64 m_runSerial = 0;
    bool m_running = false;
    // The route last loaded into each slot by this station, for the journal of a start.
    QHash<int, QString> m_loadedRoute;
    // Counts the loads and clearings of each slot: a route read for the slot is written
    // only when nothing was done to the slot since it was asked for.
    QHash<int, quint64> m_slotActions;
    int m_routeReads = 0;
};
