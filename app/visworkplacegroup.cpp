/*
 * Chooses the work place of this station and answers the message processing from it. start() only
 * subscribes to the project and forgets the previous choice; the real work happens in
 * settingsLoaded(), which sets m_project, m_currentPlace and the two pattern lists together. The
 * user and place queries read through m_project at each call, so a later login shows without
 * another signal. The message decision combines the project's place ids with the lists.
 */
#include "app/visworkplacegroup.h"

#include "app/visualproject.h"
#include "app/visworkplace.h"
#include "core/wemfunctions.h"
#include "core/wemlink.h"
#include "core/wemuser.h"

namespace {

// The first pattern that matches ends the search.
bool matchesAny(const QString &name, const QStringList &patterns)
{
    // An empty list matches nothing: with no inclusion patterns messages of other places are
    // refused, with no exclusion patterns none is dropped.
    for (const QString &pattern : patterns) {
        if (matchWildcard(name, pattern))
            return true;
    }
    return false;
}

} // namespace

VisWorkPlaceGroup::VisWorkPlaceGroup(QObject *parent)
    : VisBase(parent)
{
}

VisWorkPlaceGroup::VisWorkPlaceGroup()
    : VisWorkPlaceGroup(nullptr)
{
}

VisWorkPlaceGroup::~VisWorkPlaceGroup()
{
    // Done here while the object is still a whole group; in the base destructor its own members
    // would already be gone.
    deleteChildren();
}

bool VisWorkPlaceGroup::isUserLogged()
{
    // A user object alone is not a login: kind 0 counts as nobody.
    return m_project && m_project->user() && m_project->user()->kind != 0;
}

// The user object of nobody keeps id 0; the message processing expects -1 for nobody.
int VisWorkPlaceGroup::userId()
{
    return isUserLogged() ? m_project->user()->id : -1;
}

QString VisWorkPlaceGroup::userName()
{
    return isUserLogged() ? m_project->user()->name : QString();
}

int VisWorkPlaceGroup::placeId()
{
    return m_project ? m_project->placeId() : -1;
}

QString VisWorkPlaceGroup::placeName()
{
    return m_project ? m_project->place() : QString();
}

QStringList VisWorkPlaceGroup::includeList()
{
    return m_includeList;
}

QStringList VisWorkPlaceGroup::excludeList()
{
    return m_excludeList;
}

bool VisWorkPlaceGroup::isMessageForPlace(const QString &tagName, int placeId)
{
    if (!m_currentPlace)
        return true;
    const int ownPlaceId = m_project ? m_project->placeId() : -1;
    const QList<int> extPlaceIds = m_project ? m_project->extPlaceIds() : QList<int>();
    return concernsPlace(tagName, placeId, ownPlaceId, extPlaceIds, m_includeList, m_excludeList);
}

bool VisWorkPlaceGroup::concernsPlace(const QString &tagName, int placeId, int ownPlaceId,
                                      const QList<int> &extPlaceIds, const QStringList &includeList,
                                      const QStringList &excludeList)
{
    // The project's id is -1 until the login has looked it up, and the database's -1
    // for an unknown further place must not make a placeless message an own one.
    const bool ownPlace = placeId >= 0 && (placeId == ownPlaceId || extPlaceIds.contains(placeId));
    // With own place 1 and further places {3, -1}, a message of place 3 passes without an
    // inclusion pattern, one of place 2 or -1 needs a match.
    if (!ownPlace && !matchesAny(tagName, includeList))
        return false;
    return !matchesAny(tagName, excludeList);
}

void VisWorkPlaceGroup::start(ProcessController *controller)
{
    Q_UNUSED(controller)
    if (VisualProject *prj = visualProject()) {
        // A second start must not apply the place twice per emission.
        connect(prj, &VisualProject::settingsLoaded, this, &VisWorkPlaceGroup::settingsLoaded,
                Qt::UniqueConnection);
    }
    // Until the settings arrive, both ids read -1 and every message is accepted.
    m_currentPlace = nullptr;
    m_project = nullptr;
}

void VisWorkPlaceGroup::workStop()
{
    m_currentPlace = nullptr;
    m_project = nullptr;
}

bool VisWorkPlaceGroup::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisualProject *>(parent) != nullptr;
}

bool VisWorkPlaceGroup::canAddChild(Component *child)
{
    return qobject_cast<VisWorkPlace *>(child) != nullptr;
}

void VisWorkPlaceGroup::settingsLoaded(VisualProject *prj)
{
    m_project = prj;
    const QString name = prj ? prj->place() : QString();
    m_currentPlace = nullptr;
    // The search does not stop at a match: of two work places with the same name, the later child
    // becomes current.
    for (int i = 0; i < childCount(); ++i) {
        auto *place = qobject_cast<VisWorkPlace *>(child(i));
        if (!place || place->placeName() != name)
            continue;
        m_currentPlace = place;
        if (prj)
            prj->setExtPlaceNames(place->placeNameExt());
    }

    // Emptied before the early return, so that patterns of an earlier place do not outlive a load
    // without a match.
    m_includeList.clear();
    m_excludeList.clear();
    if (!m_currentPlace)
        return;
    for (const QString &entry : m_currentPlace->messageFilter()) {
        // "~ Pump*" becomes the exclusion "Pump*"; a lone "~" or a blank entry is dropped.
        if (entry.startsWith(QLatin1Char('~'))) {
            const QString pattern = entry.mid(1).trimmed();
            if (!pattern.isEmpty())
                m_excludeList.append(pattern);
        } else {
            const QString pattern = entry.trimmed();
            if (!pattern.isEmpty())
                m_includeList.append(pattern);
        }
    }

    // Hidden for this run only: nothing is shown again until the project is loaded anew.
    for (const WemLink &link : m_currentPlace->hideComps()) {
        if (Component *target = link.object())
            target->applyPlaceMode(1);
    }
}
