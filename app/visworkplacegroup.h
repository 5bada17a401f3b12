#pragma once

#include "messages/iwemmessageconfig.h"
#include "visual/visbase.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class VisualProject;
class VisWorkPlace;

// The work places of a project, kept directly in its run-time project. Once the project
// has read the station's settings, the group takes the work place named like the
// station's place, hides what that station must not show and hands its further place
// names to the project; from then on it tells the message processing who is logged in,
// at which place, and which messages concern this station.
class VisWorkPlaceGroup : public VisBase, public IWemMessageConfig
{
    Q_OBJECT
    Q_INTERFACES(IWemMessageConfig)
public:
    Q_INVOKABLE explicit VisWorkPlaceGroup(QObject *parent);
    Q_INVOKABLE VisWorkPlaceGroup();
    // The work places go before the group.
    ~VisWorkPlaceGroup() override;

    bool isUserLogged() override;
    int userId() override;
    QString userName() override;
    int placeId() override;
    QString placeName() override;
    QStringList includeList() override;
    QStringList excludeList() override;
    // Without a current work place every message concerns the station.
    bool isMessageForPlace(const QString &tagName, int placeId) override;

    // The decision for a message once a work place is current: a message of another
    // place, or of none (a negative id), must match an inclusion pattern; then no
    // exclusion pattern may match. extPlaceIds may hold -1 for names the database lacks;
    // a negative id is never an own place.
    static bool concernsPlace(const QString &tagName, int placeId, int ownPlaceId, const QList<int> &extPlaceIds,
                              const QStringList &includeList, const QStringList &excludeList);

    // Only listens to the project; its work places are data and are not started.
    void start(ProcessController *controller) override;
    void workStop() override;
    bool canBeChildOf(Component *parent, int mode) override;
    bool canAddChild(Component *child) override;

    // The station's work place; null before the settings are applied or without a match.
    VisWorkPlace *currentPlace() const { return m_currentPlace; }

private slots:
    void settingsLoaded(VisualProject *prj);

private:
    QPointer<VisWorkPlace> m_currentPlace;
    QPointer<VisualProject> m_project;
    QStringList m_includeList;
    // Without their "~".
    QStringList m_excludeList;
};
