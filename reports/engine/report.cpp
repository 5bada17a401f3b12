#include "reports/engine/report.h"

#include "reports/engine/reportbounds.h"
#include "reports/engine/reportdrawbox.h"
#include "reports/engine/rpdataset.h"
#include "reports/engine/rpdatastorage.h"
#include "reports/engine/rpdbibpp.h"
#include "reports/engine/rpmaindata.h"
#include "reports/engine/rpmemo.h"
#include "reports/engine/rppage.h"
#include "reports/engine/rppagefix.h"
#include "reports/engine/rppagewidget.h"
#include "reports/engine/rpparameter.h"

#include <QDebug>
#include <QPointer>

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
    // A run still out is over: its answer is not taken.
    ++m_runs;
    m_busy = false;
    // The generated pages read their template objects: they go first.
    dropPages();
    // Refused pages of an earlier load go too: nothing else would ever reach them.
    const QList<RpPage *> pages = findChildren<RpPage *>(QString(), Qt::FindDirectChildrenOnly);
    qDeleteAll(pages);
    m_page = nullptr;
    // Destroying them also lets their connections go now rather than with the report.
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

RpPageFix *Report::page(int index) const
{
    return m_pages.value(index);
}

RpPageWidget *Report::createPageWidget(int index) const
{
    RpPageFix *fix = page(index);
    if (!fix)
        return nullptr;
    auto *widget = new RpPageWidget;
    widget->setPage(fix, m_drawBox);
    return widget;
}

void Report::dropPages()
{
    const QList<RpPageFix *> pages = m_pages;
    m_pages.clear();
    qDeleteAll(pages);
}

void Report::closeDataSets()
{
    for (RpDataSet *set : m_dataStorage->dataSets()) {
        if (set)
            set->close();
    }
}

void Report::resetScripts()
{
    if (!m_page)
        return;
    for (RpMemo *memo : m_page->findChildren<RpMemo *>())
        memo->resetScriptEngine();
}

bool Report::templateRefusal()
{
    if (!m_page) {
        m_errorString = QStringLiteral("Не определён шаблон страницы.");
        return true;
    }
    m_errorString = ReportBounds::refusal(this);
    return !m_errorString.isEmpty();
}

bool Report::prepare()
{
    m_prepared = false;
    if (templateRefusal())
        return false;
    if (!m_dataStorage->prepare(m_parameters, &m_errorString))
        return false;
    m_prepared = m_page->prepare(m_dataStorage, m_drawBox, &m_errorString);
    return m_prepared;
}

bool Report::generate()
{
    dropPages();
    qDebug() << "bool Report::generate()" << "...";
    if (!m_prepared) {
        m_errorString += QStringLiteral("Шаблон отчёта не прошёл предварительную подготовку.");
        return false;
    }
    if (!m_page) {
        m_errorString += QStringLiteral("Не определён шаблон страницы.");
        return false;
    }
    m_errorString.clear();
    resetScripts();
    qDebug() << "dataStorage init...";
    m_dataStorage->initRun();
    m_dataStorage->setPageCount(0);
    m_dataStorage->setPageNumber(0);
    const bool done = run();
    closeDataSets();
    if (!done)
        dropPages();
    return done;
}

bool Report::run()
{
    qDebug() << "page init...";
    m_page->initGeneration(m_dataStorage, m_drawBox, &m_errorString);
    if (!m_errorString.isEmpty())
        return false;
    qDebug() << "first pass...";
    const int limit = ReportBounds::pageLimit(m_maxPageCount);
    forever {
        const int built = m_pages.size();
        if (built > limit) {
            m_errorString += QStringLiteral("Ограничение количества страниц %1...").arg(limit);
            return false;
        }
        m_dataStorage->setPageNumber(built + 1);
        RpPageFix *fix = m_page->generatePage(m_dataStorage, !m_needTwoPasses, m_drawBox, &m_errorString);
        if (!m_errorString.isEmpty()) {
            delete fix;
            return false;
        }
        if (!fix)
            break;
        fix->setParent(this);
        m_pages.append(fix);
    }
    if (!m_needTwoPasses)
        return true;
    qDebug() << "second pass..." << m_pages.size();
    m_dataStorage->setPageCount(m_pages.size());
    for (RpPageFix *fix : qAsConst(m_pages)) {
        // A failing second pass (a memo script stopped by the watchdog, an expression
        // that fails) fails the run rather than print a half-made report.
        if (!fix->secondPass(m_dataStorage, m_drawBox, m_errorString))
            return false;
    }
    return true;
}

struct Report::OffThreadRun
{
    quint64 serial = 0;
    QPointer<QObject> context;
    Done done;
    // The bands whose data sets are still to be read ahead, and the data sets read.
    QList<QPointer<RpMainData>> bands;
    QList<QPointer<RpDataSet>> read;
};

std::shared_ptr<Report::OffThreadRun> Report::startRun(QObject *context, Done done)
{
    auto offThread = std::make_shared<OffThreadRun>();
    offThread->serial = ++m_runs;
    offThread->context = context;
    offThread->done = std::move(done);
    m_busy = true;
    return offThread;
}

bool Report::isCurrent(const OffThreadRun &offThread) const
{
    return offThread.serial == m_runs && offThread.context;
}

void Report::finishRun(const std::shared_ptr<OffThreadRun> &offThread, bool ok)
{
    if (!isCurrent(*offThread))
        return;
    m_busy = false;
    offThread->done(ok);
}

void Report::prepareOffThread(QObject *context, Done done)
{
    const std::shared_ptr<OffThreadRun> offThread = startRun(context, std::move(done));
    m_prepared = false;
    if (templateRefusal()) {
        finishRun(offThread, false);
        return;
    }
    const QPointer<Report> self(this);
    m_dataStorage->prepareOffThread(m_parameters, this, [self, offThread](bool ok, const QString &error) {
        if (!self || !self->isCurrent(*offThread))
            return;
        if (!ok) {
            self->m_errorString = error;
            self->finishRun(offThread, false);
            return;
        }
        self->m_prepared = self->m_page->prepare(self->m_dataStorage, self->m_drawBox, &self->m_errorString);
        self->finishRun(offThread, self->m_prepared);
    });
}

void Report::generateOffThread(QObject *context, Done done)
{
    const std::shared_ptr<OffThreadRun> offThread = startRun(context, std::move(done));
    // The pages of the last run are not this run's: nothing prints them meanwhile.
    dropPages();
    if (!m_prepared || !m_page) {
        // generate says why.
        finishRun(offThread, generate());
        return;
    }
    m_errorString.clear();
    for (RpMainData *band : m_page->mainData())
        offThread->bands << band;
    readAheadStep(offThread);
}

void Report::readAheadStep(const std::shared_ptr<OffThreadRun> &offThread)
{
    const QPointer<Report> self(this);
    while (!offThread->bands.isEmpty()) {
        RpMainData *band = offThread->bands.takeFirst();
        RpDataSet *set = band ? m_dataStorage->dataSet(band->dataSetName()) : nullptr;
        if (!set || offThread->read.contains(set))
            continue;
        offThread->read << set;
        // An answer may come at once, inside the call: the next step then runs from there.
        set->readAhead(m_dataStorage, this, [self, offThread](const QString &error) {
            if (!self || !self->isCurrent(*offThread))
                return;
            if (!error.isEmpty()) {
                self->m_errorString = error;
                // The rows read ahead of those before it wait for no run.
                for (RpDataSet *read : qAsConst(offThread->read)) {
                    if (read)
                        read->close();
                }
                self->finishRun(offThread, false);
                return;
            }
            self->readAheadStep(offThread);
        });
        return;
    }
    m_dataStorage->setRowsReadAhead(true);
    const bool generated = generate();
    m_dataStorage->setRowsReadAhead(false);
    finishRun(offThread, generated);
}
