/*
 * Answers questions about a suspension by handing them to the child module that knows its name.
 * Each single-name query goes through moduleForPdv, which yields the module and an index that has
 * meaning only inside that module. When no module is found, the query gives its own fallback: the
 * NoSuspension code, an empty list or -1.
 */
#include "thermo/eqtermosk.h"

#include "equipment/equipmentgroup.h"
#include "thermo/eqtermomb.h"
#include "thermo/termovalue.h"

EqTermoSK::EqTermoSK(QObject *parent)
    : EqBase(parent)
{
}

EqTermoSK::EqTermoSK()
    : EqTermoSK(nullptr)
{
}

EqTermoSK::~EqTermoSK()
{
    deleteChildren();
}

void EqTermoSK::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged();
}

EqTermoMB *EqTermoSK::moduleForPdv(const QString &name, int &index)
{
    index = -1;
    for (int i = 0; i < childCount(); ++i) {
        auto *module = qobject_cast<EqTermoMB *>(child(i));
        if (!module)
            continue;
        // The search ends at the first hit: a name held by the second and third modules is always
        // served by the second.
        const int found = module->indexOfName(name);
        if (found >= 0) {
            index = found;
            return module;
        }
    }
    return nullptr;
}

float EqTermoSK::temperature(const QString &name, int sensor)
{
    int index = -1;
    EqTermoMB *module = moduleForPdv(name, index);
    return module ? module->temperature(index, sensor) : TermoValue::NoSuspension;
}

float EqTermoSK::maxTemperature(const QString &name, bool *error)
{
    // Cleared before the search, so the caller gets a defined false even when no module serves the
    // name.
    if (error)
        *error = false;
    int index = -1;
    EqTermoMB *module = moduleForPdv(name, index);
    return module ? module->maxTemperature(index, error) : TermoValue::NoSuspension;
}

QVector<float> EqTermoSK::temperatures(const QString &name)
{
    int index = -1;
    EqTermoMB *module = moduleForPdv(name, index);
    return module ? module->temperatures(index) : QVector<float>();
}

int EqTermoSK::sensorCount(const QString &name)
{
    int index = -1;
    EqTermoMB *module = moduleForPdv(name, index);
    return module ? module->sensorCount(index) : -1;
}

QStringList EqTermoSK::pdvNames()
{
    QStringList names;
    for (int i = 0; i < childCount(); ++i) {
        auto *module = qobject_cast<EqTermoMB *>(child(i));
        if (!module)
            continue;
        for (const QString &name : module->names()) {
            // Blank names and those that begin with a dash are left out: "12", "-13" and " " yield
            // just "12".
            if (name.trimmed().isEmpty() || name.startsWith(QLatin1Char('-')))
                continue;
            names.append(name);
        }
    }
    return names;
}

bool EqTermoSK::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<EquipmentGroup *>(parent) != nullptr;
}

bool EqTermoSK::canAddChild(Component *child)
{
    Q_UNUSED(child)
    return true;
}

void EqTermoSK::copyContentTo(Component *target)
{
    EqBase::copyContentTo(target);
    // Goes through the setter, so the copy emits titleChanged if its title differs.
    if (auto *copy = qobject_cast<EqTermoSK *>(target))
        copy->setTitle(m_title);
}

void EqTermoSK::matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result)
{
    // A title match ends the search here, and the object name is then not tested, whatever flag 7
    // says.
    if (flags.flag(2) && matchTextWhole(m_title, pattern, result))
        return;
    if (flags.flag(7))
        matchText(objectName(), pattern, result);
}
