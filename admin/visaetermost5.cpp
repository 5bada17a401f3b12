/*
 * Keeps a list of silos and builds the page that shows their modules, handing it that list, the
 * project of the parent settings editor and the controller. start() has to come before
 * createWidget(), which passes the controller on just once. Leaving the panel emits fix(), which
 * reaches the page as fixChanges() and ends its test.
 */
#include "admin/visaetermost5.h"

#include "admin/visadminsettingseditor.h"
#include "admin/visaetermost5wdg.h"
#include "core/processcontroller.h"

VisAETermoST5::VisAETermoST5(QObject *parent)
    : VisAEPanel(parent)
{
}

VisAETermoST5::VisAETermoST5()
    : VisAETermoST5(nullptr)
{
}

void VisAETermoST5::start(ProcessController *controller)
{
    m_controller = controller;
}

bool VisAETermoST5::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisAdminSettingsEditor *>(parent) != nullptr;
}

void VisAETermoST5::copyContentTo(Component *target)
{
    VisAEPanel::copyContentTo(target);
    if (auto *other = qobject_cast<VisAETermoST5 *>(target))
        other->setEqSK(m_eqSK);
}

QWidget *VisAETermoST5::createWidget()
{
    auto *page = new VisAETermoST5Wdg;
    page->loadSilos(m_eqSK);
    auto *editor = qobject_cast<VisAdminSettingsEditor *>(parent());
    page->setRunContext(editor ? editor->visualProject() : nullptr, m_controller);
    connect(this, &VisAETermoST5::fix, page, &VisAETermoST5Wdg::fixChanges);
    return page;
}

void VisAETermoST5::leavePanel()
{
    emit fix();
}

void VisAETermoST5::setEqSK(const WemLinkList &silos)
{
    // Lists are equal when they link the same objects in the same order; the stored list is
    // replaced otherwise.
    bool same = silos.size() == m_eqSK.size();
    for (int i = 0; same && i < silos.size(); ++i)
        same = silos.at(i).object() == m_eqSK.at(i).object();
    if (!same)
        m_eqSK = silos;
    emit eqSKChanged();
}
