#include "templatepart.h"

#include "core/component.h"
#include "core/steplogger.h"
#include "editor/templates/templateaction.h"
#include "editor/templates/templateparametr.h"
#include "editor/templates/templateproperty.h"

TemplatePart::TemplatePart(QObject *parent)
    : QObject(parent)
{
    if (auto *parentPart = qobject_cast<TemplatePart *>(parent)) {
        connect(this, &TemplatePart::loggerUp, parentPart, &TemplatePart::loggerUp);
        connect(this, &TemplatePart::loggerDown, parentPart, &TemplatePart::loggerDown);
        connect(this, &TemplatePart::loggerMessage, parentPart, &TemplatePart::loggerMessage);
    }
}

TemplatePart::~TemplatePart()
{
    qDeleteAll(m_parameters);
    qDeleteAll(m_properties);
    qDeleteAll(m_actions);
}

void TemplatePart::addParameter(TemplateParametr *parameter)
{
    if (parameter)
        m_parameters.append(parameter);
}

void TemplatePart::addProperty(TemplateProperty *property)
{
    if (property)
        m_properties.append(property);
}

void TemplatePart::addAction(TemplateAction *action)
{
    if (action)
        m_actions.append(action);
}

Component *TemplatePart::component() const
{
    return m_component.data();
}

void TemplatePart::setComponent(Component *component)
{
    m_component = component;
}

void TemplatePart::connectLogger(StepLogger *logger)
{
    if (!logger)
        return;
    connect(this, &TemplatePart::loggerUp, logger, &StepLogger::up);
    connect(this, &TemplatePart::loggerDown, logger, &StepLogger::down);
    connect(this, &TemplatePart::loggerMessage, logger, &StepLogger::toLog);
}

QString TemplatePart::displayTitle() const
{
    return m_title.isEmpty() ? objectName() : m_title;
}

int TemplatePart::childPartCount() const
{
    return children().size();
}

TemplatePart *TemplatePart::childPart(int index) const
{
    const QObjectList &list = children();
    if (index < 0 || index >= list.size())
        return nullptr;
    return qobject_cast<TemplatePart *>(list.at(index));
}

TemplatePart *TemplatePart::childPartByName(const QString &name) const
{
    for (QObject *child : children()) {
        if (child->objectName() == name)
            return qobject_cast<TemplatePart *>(child);
    }
    return nullptr;
}

void TemplatePart::setCommand(const QString &name, const QString &text)
{
    if (name == QLatin1String("enable"))
        m_enable = text;
}

QString TemplatePart::parentPath() const
{
    for (const TemplateParametr *parameter : m_parameters) {
        if (parameter->objectName() == QLatin1String("parent"))
            return parameter->value();
    }
    return QString();
}
