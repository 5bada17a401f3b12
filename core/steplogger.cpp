#include "core/steplogger.h"

StepLogger::StepLogger(QObject *parent)
    : QObject(parent)
{
}

int StepLogger::level() const
{
    return m_level;
}

void StepLogger::init()
{
    m_level = 0;
}

void StepLogger::up()
{
    ++m_level;
}

// Unbalanced calls may take the level below 0; such lines are simply not indented.
void StepLogger::down()
{
    --m_level;
}

void StepLogger::toLog(QString message)
{
    const QString indent = m_level > 0 ? QString(m_level * m_indentWidth, m_fillChar) : QString();
    emit saveToLog(message, indent, m_level);
    emit saveFullString(indent + message);
}
