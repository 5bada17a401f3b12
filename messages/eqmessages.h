#pragma once

#include "core/wemmessagedescription.h"
#include "equipment/eqbase.h"
#include "equipment/eqtagbinding.h"

#include <QChar>
#include <QStringList>
#include <vector>

// A project-defined list of messages of one piece of equipment: each entry names a tag,
// a condition on its value and the text to show while the condition holds. The entries
// are read like any equipment object's tags and are neither stored nor acknowledged;
// the parameters-and-messages pop-up of the indicators asks for the texts that hold.
//
// An entry's tag name has every tagRootId character replaced by the effective tag root;
// a name with ";" in it is then taken as it stands (the ";" marks removed), any other
// gets the effective tag path and "." in front.
class EqMessages : public EqBase
{
    Q_OBJECT
    Q_PROPERTY(QChar tagRootId READ tagRootId WRITE setTagRootId)
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(WemMessageDescriptionList messages READ messages WRITE setMessages)
public:
    Q_INVOKABLE explicit EqMessages(QObject *parent);
    Q_INVOKABLE EqMessages();

    QChar tagRootId() const { return m_tagRootId; }
    QString title() const { return m_title; }
    WemMessageDescriptionList messages() const { return m_messages; }

    // Full tag name of one entry's tag name.
    QString fullTagName(const QString &tagName) const;
    // The full tag names of all entries, in entry order.
    QStringList tagNames() const;
    // Empties the list, then appends in entry order the text of every entry whose tag
    // was found and whose condition holds for the value read at the last refresh.
    void activeMessageTexts(QStringList &texts) const;
    // One fresh binding per entry; the bindings follow the entries only from here.
    void createBindings();
    // Bindings made at the last start (or createBindings).
    int bindingCount() const { return int(m_bindings.size()); }

    // Takes the provider's current tags, makes the bindings, starts the children and
    // actions, and registers for refresh with the equipment.
    void start(ProcessController *controller) override;
    // Kinds 0 and 3: the entries whose tag the provider lacks; kinds 0 and 2: a missing
    // provider.
    QList<ComponentProblem> problems(int kind) override;
    // Top byte of the second flag word: the object name; low byte: the full tag names.
    void matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result) override;
    void copyContentTo(Component *target) override;
    bool canBeChildOf(Component *parent, int mode) override;

public slots:
    void refreshState();
    void setTagRootId(QChar id) { m_tagRootId = id; }
    void setTitle(const QString &title) { m_title = title; }
    // Takes effect on the bindings at the next start.
    void setMessages(const WemMessageDescriptionList &messages) { m_messages = messages; }

private:
    QChar m_tagRootId = QLatin1Char('^');
    QString m_title;
    WemMessageDescriptionList m_messages;
    // Sized once per createBindings and never grown: EqBase holds pointers into it.
    std::vector<EqTagBinding> m_bindings;
};
