/*
 * Gives the shared input module tester what is particular to an RKS module: the texts, figures and
 * Byte8 check of its design, and the linked object as a CpmRKS3.
 */
#include "providers/comm/vistestermdlrks.h"

#include "providers/comm/cpmrks3.h"

namespace {

VisInputModuleTester::Design visTesterMdlRksDesign()
{
    return {QStringLiteral("RKS модуль определён..."),
            QStringLiteral("Ошибка определения модуля RKS!"),
            QStringLiteral("Ошибка связи! RKS"),
            {0, 5, 10, 50, 100},
            100,
            7000,
            4500,
            InputChannelCheck::Byte8};
}

} // namespace

VisTesterMdlRKS::VisTesterMdlRKS(QObject *parent)
    : VisInputModuleTester(visTesterMdlRksDesign(), parent)
{
}

VisTesterMdlRKS::VisTesterMdlRKS()
    : VisTesterMdlRKS(nullptr)
{
}

void VisTesterMdlRKS::setModuleRks(const WemLink &link)
{
    if (m_moduleRks.object() != link.object())
        m_moduleRks = link;
    emit moduleRksChanged();
}

// An empty link and an object of any other class both come back as null, which callers must
// expect.
CpmInputModule *VisTesterMdlRKS::linkedModule() const
{
    return qobject_cast<CpmRKS3 *>(m_moduleRks.object());
}
