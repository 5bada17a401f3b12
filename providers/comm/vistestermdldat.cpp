/*
 * Gives the shared input module tester what is particular to a DAT module: the texts, figures and
 * Word16 check of its design, and the linked object as a CpmDat3.
 */
#include "providers/comm/vistestermdldat.h"

#include "providers/comm/cpmdat3.h"

namespace {

VisInputModuleTester::Design visTesterMdlDatDesign()
{
    return {QStringLiteral("DAT модуль определён..."),
            QStringLiteral("Ошибка определения модуля DAT!"),
            QStringLiteral("Ошибка связи! DAT"),
            {0, 105, 200, 400, 950},
            300,
            2000,
            1500,
            InputChannelCheck::Word16};
}

} // namespace

VisTesterMdlDat::VisTesterMdlDat(QObject *parent)
    : VisInputModuleTester(visTesterMdlDatDesign(), parent)
{
}

VisTesterMdlDat::VisTesterMdlDat()
    : VisTesterMdlDat(nullptr)
{
}

void VisTesterMdlDat::setModuleDat(const WemLink &link)
{
    if (m_moduleDat.object() != link.object())
        m_moduleDat = link;
    emit moduleDatChanged();
}

// The cast yields null for an empty link as well as for an object of another class, so callers see
// both as no module.
CpmInputModule *VisTesterMdlDat::linkedModule() const
{
    return qobject_cast<CpmDat3 *>(m_moduleDat.object());
}
