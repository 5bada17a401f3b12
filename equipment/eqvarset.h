#pragma once

#include "equipment/eqbase.h"
#include "equipment/eqtagbinding.h"

#include <QChar>
#include <QStringList>
#include <vector>

// An ordered list of tag names, its variables, bound to the current values of the data
// provider, so that scheme elements address a value by its position in the list (the
// variable index) rather than by tag name. It sits directly in an equipment group.
//
// A name with ";" in it is the full tag name as written (the ";" marks removed); any
// other is completed with the effective tag path and the effective tag root, which
// stands in the name as '^' (whatever tagRootId holds).
class EqVarSet : public EqBase
{
    Q_OBJECT
    // Read without the file's indentation, as tag names are.
    Q_CLASSINFO("nameLists", "varNames")
    Q_PROPERTY(QChar tagRootId READ tagRootId WRITE setTagRootId)
    Q_PROPERTY(QStringList varNames READ varNames WRITE setVarNames)
public:
    Q_INVOKABLE explicit EqVarSet(QObject *parent = nullptr);

    QChar tagRootId() const { return m_tagRootId; }
    QStringList varNames() const { return m_varNames; }

    // The value read for variable i at the last refresh; 0 outside the variables of the
    // last start and while its tag is not found.
    int value(int i) const;
    // Queues v for variable i, written after the read of the next refresh; dropped
    // outside the variables of the last start and while its tag is not found.
    void setValue(int i, int v);
    // The same for a value of a script: a number or a text of one (the decimal comma
    // counts as a point), rounded to the nearest integer. Anything else is logged with
    // `writer` and nothing is queued: false.
    bool setValue(int i, const QVariant &v, const QString &writer);
    // The number of variables at the last start; 0 before it and after a stop.
    int count() const { return int(m_bindings.size()); }
    // The full tag name of every variable, in order.
    QStringList tagNames() const;
    // The full tag name of one variable name.
    QString fullTagName(const QString &varName) const;

    // Kinds 0 and 3: the variables whose tag the provider lacks; kind 0 also a missing
    // provider; other kinds: nothing.
    QList<ComponentProblem> problems(int kind) override;
    void replaceInName(const QString &from, const QString &to, int flags) override;
    // Flag 7: the object name; flag 4: the full tag names.
    void matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result) override;
    // Registers for refresh, takes the provider's current tags and builds one binding per
    // variable. A set has no children, and its actions are not connected.
    void start(ProcessController *controller) override;
    // Drops the bindings: every value reads 0 until the next start.
    void workStop() override;
    void copyContentTo(Component *target) override;
    bool canBeChildOf(Component *parent, int mode) override;

public slots:
    void refreshState();
    void setTagRootId(QChar id) { m_tagRootId = id; }
    // Takes effect at the next start.
    void setVarNames(const QStringList &names);

private:
    void rebuildBindings();

    // Sized once per start and never grown: EqBase holds pointers into it.
    std::vector<EqTagBinding> m_bindings;
    QChar m_tagRootId = QLatin1Char('^');
    QStringList m_varNames;
};
