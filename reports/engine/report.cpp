#include "reports/engine/report.h"

#include "reports/engine/reportdrawbox.h"
#include "reports/engine/rpdataset.h"
#include "reports/engine/rpdatastorage.h"
#include "reports/engine/rpdbibpp.h"
#include "reports/engine/rppage.h"
#include "reports/engine/rpparameter.h"

Report::Report(QObject *parent)
    : QObject(parent), m_dataStorage(new RpDataStorage(this)), m_drawBox(new ReportDrawBox(this))
{
    setObjectName(QStringLiteral("Новый отчёт"));
}

bool Report::addChild(QObject *child)
{
    if (auto *page = qobject_cast<RpPage *>(child)) {
        page->setParent(this);
        if (m_page)
            return false;
        m_page = page;
        return true;
    }
    if (auto *database = qobject_cast<RpDbIBPP *>(child)) {
        database->setParent(this);
        m_dataStorage->appendDatabase(database);
        return true;
    }
    if (auto *dataSet = qobject_cast<RpDataSet *>(child)) {
        dataSet->setParent(this);
        m_dataStorage->appendDataSet(dataSet);
        return true;
    }
    if (auto *parameter = qobject_cast<RpParameter *>(child)) {
        parameter->setParent(this);
        m_parameters.append(parameter);
        return true;
    }
    return false;
}

QObject *Report::child(int index)
{
    if (index < 0)
        return nullptr;
    if (index < m_parameters.size())
        return m_parameters.at(index);
    index -= m_parameters.size();
    const QList<RpDbIBPP *> &databases = m_dataStorage->databases();
    if (index < databases.size())
        return databases.at(index);
    index -= databases.size();
    const QList<RpDataSet *> &dataSets = m_dataStorage->dataSets();
    if (index < dataSets.size())
        return dataSets.at(index);
    index -= dataSets.size();
    return index == 0 ? m_page : nullptr;
}

void Report::clear()
{
    // Refused pages of an earlier load go too: nothing else would ever reach them.
    const QList<RpPage *> pages = findChildren<RpPage *>(QString(), Qt::FindDirectChildrenOnly);
    qDeleteAll(pages);
    m_page = nullptr;
    // Destroying them also closes their connections now rather than with the report.
    const QList<RpDbIBPP *> databases = m_dataStorage->databases();
    const QList<RpDataSet *> dataSets = m_dataStorage->dataSets();
    m_dataStorage->clear();
    qDeleteAll(databases);
    qDeleteAll(dataSets);
    const QList<RpParameter *> parameters = m_parameters;
    m_parameters.clear();
    qDeleteAll(parameters);
    m_prepared = false;
    m_maxPageCount = 100;
    m_needTwoPasses = false;
}

RpParameter *Report::parameter(int index) const
{
    return m_parameters.value(index);
}

bool Report::setParameterValue(const QString &name, const QVariant &value)
{
    for (RpParameter *parameter : qAsConst(m_parameters)) {
        if (parameter->objectName() == name) {
            parameter->setValue(value);
            return true;
        }
    }
    return false;
}

bool Report::setExtDataSource(const QString &dataSetName, IRpDataSetExt *source)
{
    return m_dataStorage->setExtDataSource(dataSetName, source);
}

bool Report::removeDatabase(RpDbIBPP *database)
{
    return m_dataStorage->removeDatabase(database);
}

bool Report::removeDataSet(RpDataSet *dataSet)
{
    return m_dataStorage->removeDataSet(dataSet);
}

bool Report::removeParameter(RpParameter *parameter)
{
    return m_parameters.removeOne(parameter);
}

void Report::setOrientation(Orientation orientation)
{
    if (m_orientation == orientation)
        return;
    m_orientation = orientation;
    emit orientationChanged(orientation);
}
