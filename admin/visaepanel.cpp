#include "admin/visaepanel.h"

VisAEPanel::VisAEPanel(QObject *parent)
    : Component(parent)
{
}

QWidget *VisAEPanel::createWidget()
{
    return nullptr;
}

void VisAEPanel::leavePanel()
{
}

void VisAEPanel::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged();
}
