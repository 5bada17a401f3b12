/*
 * Carries the linked serial lines of a panel from the project to the page that edits them.
 * createWidget hands the current list to a new page and ties the fix signal to it; leavePanel
 * emits that signal, and the page then settles its pending edits. The administrator settings stay
 * null until start runs with a controller.
 */
#include "admin/visaecomports.h"

#include "admin/visadminsettingseditor.h"
#include "admin/visaecomportswdg.h"
#include "core/processcontroller.h"
#include "core/wemsettings.h"

VisAEComPorts::VisAEComPorts(QObject *parent)
    : VisAEPanel(parent)
{
}

VisAEComPorts::VisAEComPorts()
    : VisAEComPorts(nullptr)
{
}

void VisAEComPorts::start(ProcessController *controller)
{
    m_adminSettings = controller ? controller->adminSettings() : nullptr;
}

bool VisAEComPorts::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisAdminSettingsEditor *>(parent) != nullptr;
}

void VisAEComPorts::copyContentTo(Component *target)
{
    VisAEPanel::copyContentTo(target);
    if (auto *other = qobject_cast<VisAEComPorts *>(target)) {
        other->setDataProviderGroup(m_dataProviderGroup);
        other->setPorts(m_ports);
    }
}

QWidget *VisAEComPorts::createWidget()
{
    auto *page = new VisAEComPortsWdg;
    page->setPorts(m_ports);
    // Qt drops this connection when either side is destroyed, so leavePanel needs no pointer to
    // the page.
    connect(this, &VisAEComPorts::fix, page, &VisAEComPortsWdg::fixChanges);
    return page;
}

void VisAEComPorts::leavePanel()
{
    emit fix();
}

void VisAEComPorts::setDataProviderGroup(const WemLink &link)
{
    m_dataProviderGroup = link;
    emit dataProviderGroupChanged();
}

void VisAEComPorts::setPorts(const WemLinkList &ports)
{
    // Links are not comparable: a list differs when any target does.
    bool same = ports.size() == m_ports.size();
    // The size test above keeps at(i) in range for both lists. Order counts: [A, B] against [B, A]
    // differs at index 0.
    for (int i = 0; same && i < ports.size(); ++i)
        same = ports.at(i).object() == m_ports.at(i).object();
    if (!same)
        m_ports = ports;
    emit portsChanged();
}
