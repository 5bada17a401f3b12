#include "reports/engine/rppage.h"

#include "reports/engine/rpmaindata.h"
#include "reports/engine/rppagefooter.h"
#include "reports/engine/rppageheader.h"

RpPage::RpPage(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Страница"));
}

bool RpPage::addChild(QObject *child)
{
    int taken = lsTakeSingle(this, child, m_pageHeader);
    if (taken < 0)
        taken = lsTakeSingle(this, child, m_pageFooter);
    if (taken >= 0)
        return taken == 1;
    if (auto *mainData = qobject_cast<RpMainData *>(child)) {
        mainData->setParent(this);
        m_mainData.append(mainData);
        return true;
    }
    return false;
}

QObject *RpPage::child(int index)
{
    return lsChildAt(index, m_pageHeader, m_mainData, m_pageFooter);
}

int RpPage::bandCount() const
{
    return m_mainData.size() + (m_pageHeader ? 1 : 0) + (m_pageFooter ? 1 : 0);
}

bool RpPage::removeBand(QObject *band)
{
    if (!band)
        return false;
    if (band == m_pageHeader) {
        delete m_pageHeader;
        m_pageHeader = nullptr;
        return true;
    }
    if (band == m_pageFooter) {
        delete m_pageFooter;
        m_pageFooter = nullptr;
        return true;
    }
    for (int i = 0; i < m_mainData.size(); ++i) {
        if (m_mainData.at(i) == band) {
            m_mainData.removeAt(i);
            return true;
        }
    }
    return false;
}
