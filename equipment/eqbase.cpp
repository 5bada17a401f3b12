/*
 * Resolves the addressing an equipment object inherits and runs its tag exchange. Path, root and
 * provider are each climbed for separately, so one object may take them from different ancestors.
 * A tag object declares its bindings, calls startTagReading to take the provider's tags, and then
 * refreshes on each tick; before that start the tag interface is null and a tick only resets the
 * bindings. The binding's index carries the state between ticks: below Absent it still has to be
 * looked up, at Absent the provider had no such name.
 */
#include "equipment/eqbase.h"

#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/processcontroller.h"
#include "core/wemdataprovider.h"
#include "equipment/eqdynamicparameters.h"
#include "equipment/eqtagbinding.h"
#include "equipment/equipmentsubunit.h"
#include "providers/comm/iwemcurrenttag.h"
#include "providers/comm/iwemiomodchan.h"

EqBase::EqBase(QObject *parent)
    : Component(parent)
{
}

EqBase::~EqBase() = default;

QString EqBase::effectiveTagPath() const
{
    // Empty means unset, so a child cannot replace an inherited path with an empty one.
    if (!m_tagPath.isEmpty())
        return m_tagPath;
    if (auto *up = qobject_cast<EqBase *>(parent()))
        return up->effectiveTagPath();
    return QString();
}

QString EqBase::effectiveTagRoot() const
{
    if (!m_tagRoot.isEmpty())
        return m_tagRoot;
    if (auto *up = qobject_cast<EqBase *>(parent()))
        return up->effectiveTagRoot();
    return QString();
}

WemDataProvider *EqBase::effectiveDataProvider() const
{
    if (Component *target = m_dataProvider.object())
        return qobject_cast<WemDataProvider *>(target);
    if (auto *up = qobject_cast<EqBase *>(parent()))
        return up->effectiveDataProvider();
    return nullptr;
}

void EqBase::ioModuleChannels(QList<IOModChanMap *> &maps)
{
    // The maps must be heap objects owned by the list. The clear has to follow at once, since the
    // freed pointers would otherwise stay in front of the new ones; without a suitable provider
    // the caller gets an empty list.
    qDeleteAll(maps);
    maps.clear();
    if (auto *channels = qobject_cast<IWemIOModChan *>(effectiveDataProvider()))
        channels->channelMaps(maps);
}

EqDynamicParameters *EqBase::createDynamicParameters()
{
    auto *table = new EqDynamicParameters(nullptr);
    for (int i = 0; i < childCount(); ++i) {
        if (auto *device = qobject_cast<EquipmentSubUnit *>(child(i)))
            device->declareParameters(table);
    }
    // The cast passes null through, so without a provider the table is bound to no tags.
    table->setCurrentTag(qobject_cast<IWemCurrentTag *>(effectiveDataProvider()));
    return table;
}

int EqBase::refreshGroup()
{
    return 0;
}

void EqBase::replaceInName(const QString &from, const QString &to, int flags)
{
    Component::replaceInName(from, to, flags);
    // Paths and roots take the replacement as it is: no dot-to-underscore step here.
    replaceNamePart(m_tagPath, from, to, flags);
    replaceNamePart(m_tagRoot, from, to, flags);
}

void EqBase::copyContentTo(Component *target)
{
    Component::copyContentTo(target);
    // The declared tags and the current tag interface are not copied: the entries point at the
    // source's bindings, and a copy takes its provider at its own start.
    if (auto *copy = qobject_cast<EqBase *>(target)) {
        copy->m_tagPath = m_tagPath;
        copy->m_tagRoot = m_tagRoot;
        copy->m_dataProvider = m_dataProvider;
    }
}

void EqBase::declareTag(EqTagBinding *binding, TagUse use, std::function<QString()> fullName,
                        std::function<QString()> shownName)
{
    if (!binding)
        return;
    // Marked on the binding because exchange is told only whether writing is allowed, not that the
    // write is a command.
    binding->command = use == CommandTag;
    m_tags.append({binding, use, std::move(fullName), std::move(shownName)});
}

void EqBase::clearDeclaredTags()
{
    // Only the declarations go; the bindings keep their index, value and queued write.
    m_tags.clear();
}

void EqBase::startTagReading(ProcessController *controller)
{
    if (controller)
        controller->registerRefresh(this);
    // Taken once here: a provider link changed later has no effect on the exchange until the next
    // start.
    m_currentTag.reset(qobject_cast<IWemCurrentTag *>(effectiveDataProvider()));
    resetTags();
}

IWemCurrentTag *EqBase::currentTag() const
{
    return m_currentTag.get();
}

bool EqBase::tagsReady()
{
    IWemCurrentTag *tags = currentTag();
    if (tags && tags->isReady())
        return true;
    // Must precede the reset, which drops the queued writes. On the next tick nothing is pending,
    // so an outage logs each write once and not on every tick.
    logDroppedWrites();
    resetTags();
    return false;
}

void EqBase::logDroppedWrites() const
{
    // The operator saw the command accepted at the click: say that it never went out.
    for (const DeclaredTag &tag : m_tags) {
        if (!tag.binding->writePending)
            continue;
        // This composes the tag's name; the plain fullName() below is the component's own.
        const QString name = tag.fullName ? tag.fullName() : QString();
        logWarning(QStringLiteral("%1: команда %2 на тег \"%3\" не отправлена: нет связи с контроллером")
                       .arg(filetext::cut(fullName()))
                       .arg(tag.binding->writeValue)
                       .arg(filetext::cut(name)),
                   WEM_SENDER);
    }
}

void EqBase::refreshTag(EqTagBinding *binding)
{
    IWemCurrentTag *tags = currentTag();
    if (!tags)
        return;
    // Bindings are matched by address, and one that was never declared is ignored.
    for (const DeclaredTag &tag : qAsConst(m_tags)) {
        if (tag.binding == binding) {
            refreshDeclared(tag, tags);
            return;
        }
    }
}

bool EqBase::lookUpAgain(EqTagBinding *binding)
{
    if (binding->isFound())
        return true;
    IWemCurrentTag *tags = currentTag();
    if (!tags)
        return false;
    // Taken before the look-up: a list replaced meanwhile gives another serial next time.
    const quint64 serial = tags->tagListSerial();
    // With a tag absent from list 7, calls return here until the serial changes to 8. Serial 0
    // identifies no list, so the tag is then searched for on every call.
    if (binding->index == EqTagBinding::Absent && serial != 0 && binding->absentInList == serial)
        return false;
    for (const DeclaredTag &tag : qAsConst(m_tags)) {
        if (tag.binding == binding) {
            binding->lookUp(tags, tag.fullName ? tag.fullName() : QString());
            break;
        }
    }
    binding->absentInList = binding->index == EqTagBinding::Absent ? serial : 0;
    return binding->isFound();
}

void EqBase::refreshTags()
{
    if (!tagsReady())
        return;
    IWemCurrentTag *tags = currentTag();
    for (const DeclaredTag &tag : qAsConst(m_tags))
        refreshDeclared(tag, tags);
}

void EqBase::refreshDeclared(const DeclaredTag &tag, IWemCurrentTag *tags)
{
    EqTagBinding *binding = tag.binding;
    // The name is composed only while the tag is not looked up.
    if (binding->index < EqTagBinding::Absent)
        binding->lookUp(tags, tag.fullName ? tag.fullName() : QString());
    // A look-up-only tag stops here; reading and writing it is left to its owner.
    if (tag.use != LookUpTag)
        binding->exchange(tags, tag.use == ReadWriteTag || tag.use == CommandTag);
}

void EqBase::resetTags()
{
    for (const DeclaredTag &tag : qAsConst(m_tags))
        tag.binding->reset();
}

QList<ComponentProblem> EqBase::tagProblems(int kind) const
{
    QList<ComponentProblem> found;
    if (kind == 0 || kind == 3) {
        for (const DeclaredTag &tag : m_tags) {
            // Only a look-up that was made and failed counts as a loss, not a tag still waiting
            // for one.
            if (tag.binding->index != EqTagBinding::Absent)
                continue;
            const std::function<QString()> &name = tag.shownName ? tag.shownName : tag.fullName;
            found.append({fullName(), name ? name() : QString(), QStringLiteral("Тэг потерян"), QString()});
        }
    }
    // Tests the tags taken at the last start, not the link, so an object never started is reported
    // too.
    if ((kind == 0 || kind == 2) && !currentTag())
        found.append({fullName(), QString(), QStringLiteral("не указан DataProvider"), QString()});
    return found;
}

QString composeTagName(const QString &path, const QString &root, const QString &name, QChar rootChar)
{
    QString part = name;
    // The path is joined afterwards and keeps its root characters: path "P^", root "A", name "^5"
    // and '^' give "P^.A5".
    part.replace(rootChar, root);
    return path + QLatin1Char('.') + part;
}

QString composeTagBase(const QString &path, const QString &root, const QString &kindPrefix,
                       const QString &name, QChar rootChar)
{
    QString base = path + kindPrefix + name;
    // Replaced after joining, so the path changes too: "P^", ".MCHB_", "^5" and root "A" give
    // "PA.MCHB_A5".
    base.replace(rootChar, root);
    return base;
}

bool isAbsoluteTagName(const QString &name)
{
    return name.contains(QLatin1Char(';'));
}

QString stripAbsoluteMark(const QString &name)
{
    QString stripped = name;
    // Removes the mark wherever it stands: ";A;B" becomes "AB".
    stripped.remove(QLatin1Char(';'));
    return stripped;
}
