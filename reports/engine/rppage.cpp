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
    if (auto *header = qobject_cast<RpPageHeader *>(child)) {
        if (m_pageHeader)
            return false;
        header->setParent(this);
        m_pageHeader = header;
        return true;
    }
    if (auto *footer = qobject_cast<RpPageFooter *>(child)) {
        if (m_pageFooter)
            return false;
        footer->setParent(this);
        m_pageFooter = footer;
        return true;
    }
    if (auto *mainData = qobject_cast<RpMainData *>(child)) {
        mainData->setParent(this);
        m_mainData.append(mainData);
        return true;
    }
    return false;
}

QObject *RpPage::child(int index)
{
    if (index < 0)
        return nullptr;
    if (m_pageHeader) {
        if (index == 0)
            return m_pageHeader;
        --index;
    }
    if (index < m_mainData.size())
        return m_mainData.at(index);
    index -= m_mainData.size();
    if (m_pageFooter && index == 0)
        return m_pageFooter;
    return nullptr;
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
