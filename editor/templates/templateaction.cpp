/*
 * Starts an action with empty strings, filled later by the setters.
 */
#include "templateaction.h"

TemplateAction::TemplateAction(QObject *parent)
    : QObject(parent)
{
}
