#pragma once

#include "core/wemlink.h"
#include "visual/visbase.h"

#include <QString>
#include <QStringList>

// One operator station of the plant, as the project describes it: its name (the station's
// "CurrentPlace" setting), the further stations whose messages it also shows, which
// messages concern it, and which screen elements it must not show. It lives only in the
// work-place group, which reads it once the project has loaded its settings.
class VisWorkPlace : public VisBase
{
    Q_OBJECT
    // Read without the file's indentation, as the place names and patterns they match are.
    Q_CLASSINFO("nameLists", "placeNameExt,messageFilter")
    Q_PROPERTY(QString placeName READ placeName WRITE setPlaceName)
    Q_PROPERTY(QStringList placeNameExt READ placeNameExt WRITE setPlaceNameExt)
    Q_PROPERTY(QStringList messageFilter READ messageFilter WRITE setMessageFilter)
    Q_PROPERTY(WemLinkList hideComps READ hideComps WRITE setHideComps)
public:
    Q_INVOKABLE explicit VisWorkPlace(QObject *parent);
    Q_INVOKABLE VisWorkPlace();

    // Compared exactly, case included, with the project's place.
    QString placeName() const { return m_placeName; }
    QStringList placeNameExt() const { return m_placeNameExt; }
    // Wildcard patterns of message names; an entry starting with "~" excludes.
    QStringList messageFilter() const { return m_messageFilter; }
    WemLinkList hideComps() const { return m_hideComps; }

    bool canBeChildOf(Component *parent, int mode) override;
    // The description of the place goes with a copy (the additional screen copies the
    // screens with their work places).
    void copyContentTo(Component *target) override;

public slots:
    void setPlaceName(const QString &placeName) { m_placeName = placeName; }
    void setPlaceNameExt(const QStringList &names) { m_placeNameExt = names; }
    void setMessageFilter(const QStringList &filter) { m_messageFilter = filter; }
    void setHideComps(const WemLinkList &links) { m_hideComps = links; }

private:
    QString m_placeName;
    QStringList m_placeNameExt;
    QStringList m_messageFilter;
    WemLinkList m_hideComps;
};
