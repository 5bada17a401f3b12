#pragma once

#include "core/wemlink.h"
#include "visual/useractioncontroller.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class GraphWdg;
class IWemTagHistory;

// The trend controller of a control group: a button, label or indicator that names it
// opens a trend-set window, with the tag history of the provider `getLink` names.
// The window holds every set of the controller's trend-set file, or, right after a
// visual called setTrendSource, the one set built from that visual's selection.
class VisGraphController : public UserActionController
{
    Q_OBJECT
    Q_PROPERTY(WemLink getLink READ getLink WRITE setGetLink)
    Q_PROPERTY(QString iniFileName READ iniFileName WRITE setIniFileName)
public:
    Q_INVOKABLE explicit VisGraphController(QObject *parent);
    Q_INVOKABLE VisGraphController();
    ~VisGraphController() override;

    WemLink getLink() const { return m_getLink; }
    void setGetLink(const WemLink &link) { m_getLink = link; }
    QString iniFileName() const { return m_iniFileName; }
    void setIniFileName(const QString &name) { m_iniFileName = name; }

    bool canBeChildOf(Component *parent, int mode) override;
    void copyContentTo(Component *target) override;

    // The trend-set file: the project folder (the working folder before the project
    // runs), "/", iniFileName and ".ini", or "trends.ini" there when iniFileName is
    // empty. Empty, with the reason logged, when iniFileName holds a path.
    QString trendsIniPath() const;

    // The next activation shows the set built from this selection (see buildTrendSet).
    void setTrendSource(const QString &selection, const QString &tagPrefix, const QStringList &names);

    // The set of a selection S over the names N with the prefix P. "0,2/10" picks names
    // by index, each with its divisor ("/1" when none); "[1..2];10,100" picks a range and
    // gives the divisors after ";" to its tags in order. Indexes outside N are skipped
    // (a range is cut to N). False, and nothing built, for a "[" without a "]".
    static bool buildTrendSet(const QString &selection, const QString &tagPrefix, const QStringList &names,
                              QString &tags, QString &legends);

    bool doAction(QObject *visual, UserActionParams params) override;
    bool confirmAction(UserActionParams params) override;
    bool actionDone(UserActionParams params) override;

    // The window opened last; null once it is closed (it frees itself).
    GraphWdg *window() const;
    bool usesFile() const { return m_useFile; }

private:
    void addFileSets(GraphWdg *window) const;

    WemLink m_getLink;
    QString m_iniFileName;
    QPointer<GraphWdg> m_window;
    bool m_useFile = true;
    QString m_selection;
    QString m_tagPrefix;
    QStringList m_names;
};
