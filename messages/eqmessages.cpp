/*
 * Turns a configured list of messages into tag readings and reports the texts whose conditions
 * hold. start() makes one binding per entry, refreshState() updates the values, and
 * activeMessageTexts() pairs binding i with entry i to test them. Replacing the entries does not
 * touch the bindings until the next start.
 */
#include "messages/eqmessages.h"

#include "equipment/equipmentgroup.h"

EqMessages::EqMessages(QObject *parent)
    : EqBase(parent)
{
}

EqMessages::EqMessages()
    : EqMessages(nullptr)
{
}

QString EqMessages::fullTagName(const QString &tagName) const
{
    QString name = tagName;
    // The root is put in before the test for an absolute name. With root "K1" and path "Plc",
    // "^_Alarm" becomes "Plc.K1_Alarm", while ";^_Alarm" becomes "K1_Alarm".
    name.replace(m_tagRootId, effectiveTagRoot());
    if (isAbsoluteTagName(name))
        return stripAbsoluteMark(name);
    return effectiveTagPath() + QLatin1Char('.') + name;
}

QStringList EqMessages::tagNames() const
{
    QStringList names;
    names.reserve(m_messages.size());
    for (const WemMessageDescription &message : m_messages)
        names << fullTagName(message.tagName);
    return names;
}

void EqMessages::activeMessageTexts(QStringList &texts) const
{
    texts.clear();
    // Entries changed while running are tested against the bindings of the last start:
    // an entry beyond them has not been read, a binding beyond them reads for nobody.
    const size_t count = qMin(m_bindings.size(), size_t(m_messages.size()));
    for (size_t i = 0; i < count; ++i) {
        const EqTagBinding &binding = m_bindings[i];
        const WemMessageDescription &message = m_messages.at(int(i));
        if (binding.isFound() && message.test(binding.value))
            texts << message.text;
    }
}

void EqMessages::createBindings()
{
    // The old declarations point into m_bindings, so they are withdrawn before the vector is
    // cleared.
    clearDeclaredTags();
    m_bindings.clear();
    m_bindings.resize(size_t(m_messages.size()));
    for (size_t i = 0; i < m_bindings.size(); ++i) {
        const int at = int(i);
        // The name is worked out from the index when asked for; if the list has become shorter by
        // then, the name is empty.
        declareTag(&m_bindings[i], ReadTag, [this, at] {
            return at < m_messages.size() ? fullTagName(m_messages.at(at).tagName) : QString();
        });
    }
}

void EqMessages::start(ProcessController *controller)
{
    createBindings();
    startTagReading(controller);
    EqBase::start(controller);
}

void EqMessages::refreshState()
{
    refreshTags();
}

QList<ComponentProblem> EqMessages::problems(int kind)
{
    return tagProblems(kind);
}

void EqMessages::matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result)
{
    if (flags.flag(7) && matchTextWhole(objectName(), pattern, result))
        return;
    if (flags.flag(4))
        matchTextList(tagNames(), pattern, result);
}

void EqMessages::copyContentTo(Component *target)
{
    EqBase::copyContentTo(target);
    if (auto *copy = qobject_cast<EqMessages *>(target)) {
        copy->m_tagRootId = m_tagRootId;
        copy->m_title = m_title;
        // The bindings are not copied: the target makes its own when it is started.
        copy->m_messages = m_messages;
    }
}

bool EqMessages::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<EquipmentGroup *>(parent) != nullptr;
}
