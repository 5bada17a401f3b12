#pragma once

#include "core/wemlink.h"
#include "providers/db/dpibpbunkdb.h"
#include "visual/useractioncontroller.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class ProcessController;
class QAbstractButton;
class VisualProject;

// Knows the states of the plant's bunkers as the bunker-state database keeps them. The
// bunker visuals ask it for their state every cycle and change it through it; a start
// button that names it is refused while a bunker the start uses is not in "Норм" (1).
//
// The states are read off the GUI thread, a round at a time while the visuals refresh;
// a bunker whose state is not known stops every start it guards. The cached states change
// only when the database says it stored a change or a read gives them, so the screens
// never show a state the database does not hold. A stored change is journalled,
// since the state gates route starts.
class BunkerStateController : public UserActionController
{
    Q_OBJECT
    Q_PROPERTY(WemLink dataprovider READ dataprovider WRITE setDataprovider)
    Q_PROPERTY(WemLinkList usageButtons READ usageButtons WRITE setUsageButtons)
    Q_PROPERTY(WemLinkList usedVisBunks READ usedVisBunks WRITE setUsedVisBunks)
public:
    // The state that lets a start through.
    static constexpr int NormalState = 1;

    // The cached state of a bunker whose look-up has not answered: no start passes it.
    static constexpr int UnknownState = -1;

    struct Bunker
    {
        int reserved = 0;
        int state = UnknownState;
        QString name;
        int type = 0;
    };

    Q_INVOKABLE explicit BunkerStateController(QObject *parent = nullptr);
    ~BunkerStateController() override;

    WemLink dataprovider() const { return m_dataproviderLink; }
    void setDataprovider(const WemLink &link) { m_dataproviderLink = link; }
    WemLinkList usageButtons() const { return m_usageButtons; }
    void setUsageButtons(const WemLinkList &links) { m_usageButtons = links; }
    WemLinkList usedVisBunks() const { return m_usedVisBunks; }
    void setUsedVisBunks(const WemLinkList &links) { m_usedVisBunks = links; }

    // The texts of the states 0 to 3 as the bunker dialog lists them.
    static QStringList stateTexts();

    bool canBeChildOf(Component *parent, int mode) override;
    bool canAddChild(Component *child) override;
    void start(ProcessController *controller) override;
    void workStop() override;

    bool doAction(QObject *visual, UserActionParams params) override;
    // The start check: true when every listed bunker whose button is missing or checked
    // is in "Норм" and a user is logged in; otherwise the operator is told which bunker
    // stops the start.
    bool confirmAction(UserActionParams params) override;
    bool actionDone(UserActionParams) override { return true; }

    // The cached state of the named bunker (any letter case); -1 when it is not listed or
    // its state is not known.
    int get_state(const QString &name, int type);
    // Fills the list on first use; whether a bunker of that name is listed with a known
    // state. A listed bunker whose look-up failed is asked again here.
    bool hasBunker(const QString &name);
    // Whether the database is open; when not, the list is emptied so that it is filled
    // again once it is.
    bool isConnected();
    // Stores a state 0 to 3 off the GUI thread and journals it; the cache follows only a
    // stored change. Whether the change was asked of the database; one the database did
    // not store is told to the operator when its answer comes.
    bool setBunkerState(const QString &name, int state, int type);

    static QString notStoredText(const QString &name);
    static QString noRowText(const QString &name);

    // The listed bunkers, in list order.
    const QList<Bunker> &bunkers() const { return m_bunkers; }
    bool isFilled() const { return m_filled; }
    // Look-ups or changes asked of the database have not answered yet.
    bool isReading() const { return m_reading > 0 || m_storing > 0; }

private:
    void fill_process_list();
    // Lists the bunker with an unknown state.
    void add_toList(const QString &name, int type, QAbstractButton *button);
    // Asks the database for the state of every listed bunker, off the GUI thread, unless
    // a round is under way.
    void readStates();
    void stateRead(const QString &name, int state);
    void stateStored(const QString &name, int state, int type, DpIBPBunkDB::Store store);
    // Answers still to come are dropped: the list they were asked for is gone.
    void forgetAnswers();
    bool providerOpen();
    int indexOf(const QString &name) const;
    void clearList();
    static void trace(const QString &line);

    QPointer<VisualProject> m_project;
    QPointer<ProcessController> m_processController;
    QPointer<DpIBPBunkDB> m_provider;
    WemLink m_dataproviderLink;
    // Kept beside m_bunkers, index for index.
    QList<Bunker> m_bunkers;
    QList<QPointer<QAbstractButton>> m_buttons;
    WemLinkList m_usageButtons;
    WemLinkList m_usedVisBunks;
    bool m_filled = false;
    int m_reading = 0;
    int m_storing = 0;
    quint64 m_generation = 0;
    QDateTime m_roundStarted;
};
