#pragma once

#include "equipment/eqbase.h"
#include "equipment/eqtagbinding.h"

#include <QChar>

// Holds a tag at a configured value: whenever the tag reads something else, the value is
// written back in the same refresh. Kept in an equipment folder; the tag is
// path + "." + tagName, the tagRootId character of the name standing for the tag root
// (";" marks in the name are dropped at the first look-up).
class EqCycleVar : public EqBase
{
    Q_OBJECT
    Q_PROPERTY(QChar tagRootId READ tagRootId WRITE setTagRootId)
    Q_PROPERTY(QString tagName READ tagName WRITE setTagName)
    Q_PROPERTY(int tagValue READ tagValue WRITE setTagValue)
public:
    Q_INVOKABLE explicit EqCycleVar(QObject *parent = nullptr);

    QChar tagRootId() const { return m_tagRootId; }
    void setTagRootId(QChar id) { m_tagRootId = id; }
    QString tagName() const { return m_tagName; }
    void setTagName(const QString &name) { m_tagName = name; }
    int tagValue() const { return m_tagValue; }
    // Written at the next refresh whose read differs from it.
    void setTagValue(int value) { m_tagValue = value; }

    // The value read at the last refresh.
    int value() const { return m_binding.value; }
    // The full tag name, computed anew.
    QString fullTagName() const;

    void start(ProcessController *controller) override;
    QList<ComponentProblem> problems(int kind) override;
    // The addressing and the name; not the provider link, not the value.
    void copyContentTo(Component *target) override;
    bool canBeChildOf(Component *parent, int mode) override;
    bool canAddChild(Component *child) override;

public slots:
    void refreshState();

private:
    QString lookUpName();

    QChar m_tagRootId = QLatin1Char('^');
    QString m_tagName;
    int m_tagValue = 0;
    bool m_direct = false;
    EqTagBinding m_binding;
};
