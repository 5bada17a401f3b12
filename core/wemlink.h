#pragma once

#include <QList>
#include <QMetaType>
#include <QPointer>
#include <QString>

class Component;

// A property value naming another project object. The link is weak: it shares the
// guard record that Qt keeps for the object, so it turns empty by itself when the object
// is destroyed, in every copy, and never dangles. Links are not compared and not
// streamed; the project file stores them as paths.
class WemLink
{
public:
    WemLink() = default;
    WemLink(Component *object);

    // The linked component while it lives, else null.
    Component *object() const;
    // Its object name while it lives, else empty.
    QString name() const;

private:
    QPointer<QObject> m_object;
};

using WemLinkList = QList<WemLink>;

Q_DECLARE_METATYPE(WemLink)
Q_DECLARE_METATYPE(WemLinkList)
