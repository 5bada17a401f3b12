/*
 * Keeps two parallel lists, the variable names and the bindings made from them, and moves values
 * between the bindings and the provider. A start builds the bindings and declares their tags; each
 * refresh then reads every named binding and sends what was queued for it, and a stop throws the
 * bindings away. In between, value and setValue touch the bindings alone, while tagNames and the
 * search work from the names and so need no start.
 */
#include "equipment/eqvarset.h"

#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/wemfunctions.h"
#include "equipment/equipmentgroup.h"

namespace {

// The character that stands for the tag root in variable names; tagRootId is only
// stored and copied.
const QChar varRootChar = QLatin1Char('^');

} // namespace

EqVarSet::EqVarSet(QObject *parent)
    : EqBase(parent)
{
}

int EqVarSet::value(int i) const
{
    // The range is tested first, as m_bindings[i] has no bounds check of its own.
    if (i < 0 || i >= count() || !m_bindings[size_t(i)].isFound())
        return 0;
    return m_bindings[size_t(i)].value;
}

void EqVarSet::setValue(int i, int v)
{
    if (i < 0 || i >= count() || !m_bindings[size_t(i)].isFound())
        return;
    m_bindings[size_t(i)].queueWrite(v);
}

bool EqVarSet::setValue(int i, const QVariant &v, const QString &writer)
{
    int whole = 0;
    // The plain conversion would make a text that is no number a 0 for the plant.
    if (!textToInt(v, &whole)) {
        logWarning(QStringLiteral("%1: \"%2\" is no value for variable %3 of %4, nothing written")
                       .arg(writer, v.toString())
                       .arg(i)
                       .arg(filetext::cut(fullName())),
                   WEM_SENDER);
        return false;
    }
    // True says only that the value converted to a number; the call below may still drop it, for
    // an index out of range or a tag not found.
    setValue(i, whole);
    return true;
}

QString EqVarSet::fullTagName(const QString &varName) const
{
    if (isAbsoluteTagName(varName))
        return stripAbsoluteMark(varName);
    return composeTagName(effectiveTagPath(), effectiveTagRoot(), varName, varRootChar);
}

QStringList EqVarSet::tagNames() const
{
    QStringList names;
    names.reserve(m_varNames.size());
    for (const QString &name : m_varNames)
        names << fullTagName(name);
    return names;
}

void EqVarSet::setVarNames(const QStringList &names)
{
    m_varNames = names;
    // The bindings follow the names only at the next start. Those left without a name
    // must not go on reading the tags of names no longer in the list.
    if (names.size() < count()) {
        // With 5 bindings and 3 names left, bindings 3 and 4 are reset. A longer list needs
        // nothing here: the extra names have no binding yet, and count() stays as it was.
        for (size_t i = size_t(names.size()); i < m_bindings.size(); ++i)
            m_bindings[i].reset();
        logWarning(QStringLiteral("%1: %2 variables named while running with %3; the rest read 0 until the next start")
                       .arg(filetext::cut(fullName()))
                       .arg(names.size())
                       .arg(count()),
                   WEM_SENDER);
    }
}

void EqVarSet::rebuildBindings()
{
    // The declarations hold pointers to the bindings, so they go before the vector is cleared. The
    // resize to full length comes before the first declareTag, since a later growth could move the
    // elements.
    clearDeclaredTags();
    m_bindings.clear();
    m_bindings.resize(size_t(m_varNames.size()));
    for (size_t i = 0; i < m_bindings.size(); ++i) {
        const int at = int(i);
        // The lambda captures the position, not the name: it composes the name from the list as it
        // is when called, and gives an empty one if the list has become shorter.
        declareTag(&m_bindings[i], ReadWriteTag, [this, at] {
            return at < m_varNames.size() ? fullTagName(m_varNames.at(at)) : QString();
        });
    }
}

void EqVarSet::start(ProcessController *controller)
{
    rebuildBindings();
    startTagReading(controller);
}

void EqVarSet::workStop()
{
    clearDeclaredTags();
    m_bindings.clear();
}

void EqVarSet::refreshState()
{
    if (!tagsReady())
        return;
    IWemCurrentTag *tags = currentTag();
    // A list shortened while running leaves bindings without a name: they stay idle.
    const size_t named = qMin(m_bindings.size(), size_t(m_varNames.size()));
    for (size_t i = 0; i < named; ++i) {
        EqTagBinding &binding = m_bindings[i];
        // The full name is composed only for a binding that still needs a look-up; the others go
        // straight to the exchange.
        if (binding.index < EqTagBinding::Absent)
            binding.lookUp(tags, fullTagName(m_varNames.at(int(i))));
        binding.exchange(tags, true);
    }
}

QList<ComponentProblem> EqVarSet::problems(int kind)
{
    if (kind != 0 && kind != 3)
        return {};
    return tagProblems(kind);
}

void EqVarSet::replaceInName(const QString &from, const QString &to, int flags)
{
    EqBase::replaceInName(from, to, flags);
    // The bindings are left alone: the list keeps its length, and a tag already found stays bound
    // until the next start.
    for (QString &name : m_varNames)
        replaceNamePart(name, from, to, flags);
}

void EqVarSet::matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result)
{
    if (flags.flag(7) && matchTextWhole(objectName(), pattern, result))
        return;
    if (flags.flag(4))
        matchTextList(tagNames(), pattern, result);
}

void EqVarSet::copyContentTo(Component *target)
{
    EqBase::copyContentTo(target);
    // Bindings are not copied; the copy builds its own when it is started.
    if (auto *copy = qobject_cast<EqVarSet *>(target)) {
        copy->m_tagRootId = m_tagRootId;
        copy->m_varNames = m_varNames;
    }
}

bool EqVarSet::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<EquipmentGroup *>(parent) != nullptr;
}
