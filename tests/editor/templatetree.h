/*
 * Allocates template parts, parameters, properties and actions and hangs each on a part, so a test
 * can write a template tree as a few calls. part() makes the nodes; what it returns is passed on
 * as the parent of deeper parts or as the owner in the other helpers.
 */
#pragma once

#include "core/classregistry.h"
#include "editor/templates/templateaction.h"
#include "editor/templates/templateparametr.h"
#include "editor/templates/templatepart.h"
#include "editor/templates/templateproperty.h"
#include "tests/support/testallproperties.h"

#include <QStringList>

// Builds template part trees in code, as the template reader would fill them.
namespace templatetree {

inline TemplatePart *part(TemplatePart *parent, const QString &name,
                          const QString &className = QStringLiteral("TestAllProperties"))
{
    auto *made = new TemplatePart(parent);
    made->setObjectName(name);
    made->setClassName(className);
    return made;
}

inline TemplateParametr *parameter(TemplatePart *part, const QString &name, const QString &value)
{
    auto *made = new TemplateParametr;
    made->setObjectName(name);
    made->setValue(value);
    part->addParameter(made);
    return made;
}

// "name=value" entries, the value after the first "=".
inline void parameters(TemplatePart *part, const QStringList &entries)
{
    // An entry without "=" gets an empty value, and "a=b=c" gives the name a with the value "b=c",
    // since the second section runs to the end.
    for (const QString &entry : entries)
        parameter(part, entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
}

// By default the property is anchored and not variable, so a test names the flags just where they
// matter.
inline TemplateProperty *property(TemplatePart *part, const QString &name, const QString &value,
                                  bool variable = false, bool anchor = true)
{
    auto *made = new TemplateProperty;
    made->setName(name);
    made->setValue(value);
    made->setVariable(variable);
    made->setAnchored(anchor);
    part->addProperty(made);
    return made;
}

inline TemplateAction *action(TemplatePart *part, const QString &signal, const QString &target,
                              const QString &slot)
{
    auto *made = new TemplateAction;
    made->setSignal(signal);
    made->setTarget(target);
    made->setSlot(slot);
    part->addAction(made);
    return made;
}

} // namespace templatetree
