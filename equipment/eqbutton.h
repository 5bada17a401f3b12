#pragma once

#include "equipment/eqbase.h"
#include "equipment/eqtagbinding.h"

#include <QChar>

// The tag of an operator button of the plant controller, kept in an equipment folder:
// the button visuals show its value and write to it when clicked. The tag is
// path + ".BTN_" + tagName + "_Input", the tagRootId character of the name standing for
// the tag root; a tagName with ";" names the tag directly (path + "." + name).
class EqButton : public EqBase
{
    Q_OBJECT
    Q_PROPERTY(QChar tagRootId READ tagRootId WRITE setTagRootId)
    Q_PROPERTY(QString tagName READ tagName WRITE setTagName)
public:
    Q_INVOKABLE explicit EqButton(QObject *parent = nullptr);

    QChar tagRootId() const { return m_tagRootId; }
    void setTagRootId(QChar id) { m_tagRootId = id; }
    QString tagName() const { return m_tagName; }
    void setTagName(const QString &name) { m_tagName = name; }

    // The value read at the last refresh.
    int value() const { return m_binding.value; }
    // Written at the next refresh, after its read; a later value before then replaces it.
    void setValue(int value);

    // The full tag name, computed anew (the direct form without its ";" marks).
    QString fullTagName() const;

    void start(ProcessController *controller) override;
    // The lost tag (as tagName reads) and the missing provider.
    QList<ComponentProblem> problems(int kind) override;
    // Flag 2: the full name; flag 7: the object name; flag 4: the tag name without
    // "_Input".
    void matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result) override;
    // The addressing and the name, not the provider link: a copy uses its new folder's.
    void copyContentTo(Component *target) override;
    bool canBeChildOf(Component *parent, int mode) override;
    bool canAddChild(Component *child) override;

public slots:
    void refreshState();

private:
    // The name searched for: the full name without the "_Input" suffix.
    QString searchedTagName() const;
    // The name looked up. A direct name is made direct for good: the ";" marks leave the
    // property, and later look-ups keep the direct form.
    QString lookUpName();

    QChar m_tagRootId = QLatin1Char('^');
    QString m_tagName;
    bool m_direct = false;
    EqTagBinding m_binding;
};

// The name part of an object whose tagName may carry the direct-name mark ";": true when
// the name is direct, by its mark or by the flag of an earlier look-up.
bool isDirectTagName(const QString &tagName, bool directFlag);
// At a look-up of a direct name: the marks leave the stored name and the flag is set.
void settleDirectTagName(QString &tagName, bool &directFlag);
