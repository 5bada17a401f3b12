#include "reports/engine/report.h"

#include "core/filetext.h"
#include "core/wemclock.h"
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
#include <QTimer>

#include <utility>

Report::Report(QObject *parent)
    : QObject(parent), m_dataStorage(new RpDataStorage(this)), m_drawBox(new ReportDrawBox(this))
{
    setObjectName(QStringLiteral("Новый отчёт"));
    m_dataStorage->setRunHeld([this] { return pagesHeld(); }, [this] { return heldRefusal(); });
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
    abandonSlicedRun();
    // A run still out is over: its answer is not taken.
    ++m_runs;
    m_busy = false;
    m_waitingRun.reset();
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

RpReadBound Report::readBound(const QString &dataSetName)
{
    boundReads();
    return m_dataStorage->readBound(m_dataStorage->dataSet(dataSetName));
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
    return m_sliced ? nullptr : m_pages.value(index);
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

namespace {

// A run that lays out fewer bands and passes fewer pages than this is built in one call,
// however long it takes; a longer one gives the calling thread's other events their turn
// whenever its slice has laid out as many again or taken sliceMs.
constexpr qint64 sliceWork = 1000;
constexpr qint64 sliceMs = 25;

} // namespace

bool Report::generate()
{
    abandonSlicedRun();
    if (!beginGeneration())
        return false;
    return endGeneration(generationSlice(false) == Slice::Done);
}

void Report::abandonSlicedRun()
{
    if (!m_sliced)
        return;
    // Its answer is not taken.
    ++m_runs;
    m_busy = false;
    m_sliced = false;
    endGeneration(false);
}

bool Report::beginGeneration()
{
    dropPages();
    m_stage = Stage::Idle;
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
    boundReads();
    m_heldBytes = 0;
    m_passing = nullptr;
    qDebug() << "page init...";
    m_page->initGeneration(m_dataStorage, m_drawBox, &m_errorString);
    m_rowBytes = m_dataStorage->rowBytes();
    m_pageOpen = false;
    m_passedPages = 0;
    m_runWork = 0;
    if (!m_errorString.isEmpty()) {
        endGeneration(false);
        return false;
    }
    qDebug() << "first pass...";
    m_stage = Stage::FirstPass;
    return true;
}

bool Report::endGeneration(bool done)
{
    m_stage = Stage::Idle;
    m_pageOpen = false;
    m_passing = nullptr;
    closeDataSets();
    if (!done)
        dropPages();
    return done;
}

bool Report::sliceSpent()
{
    ++m_runWork;
    ++m_sliceWork;
    if (m_runWork < sliceWork)
        return false;
    return m_sliceWork >= sliceWork || WemClock::elapsedMs() - m_sliceStartMs >= sliceMs;
}

qint64 Report::pagesHeld() const
{
    switch (m_stage) {
    case Stage::FirstPass:
        return m_heldBytes + (m_page && m_page->openPage() ? m_page->openPage()->heldBytes() : 0);
    case Stage::SecondPass:
        return m_heldBytes + (m_passing ? m_passing->heldBytes() - m_passingBefore : 0);
    case Stage::Idle:
        break;
    }
    return 0;
}

void Report::boundReads()
{
    // A band that takes room prints no more rows on a page than the page's height holds
    // strips of its height: more rows than the page limit's pages hold fail the run at the
    // limit, however many more are read. A band of no height prints them all on its page
    // (a report of totals), and leaves its data set bound by memory alone.
    const int limit = ReportBounds::pageLimit(m_maxPageCount);
    QHash<QString, qint64> rows;
    if (m_page) {
        const qint64 pageHeight = m_drawBox->toSize(m_page->width(), m_page->height()).height();
        for (const RpMainData *band : m_page->mainData()) {
            const int strip = band->stripHeight(m_drawBox);
            const qint64 printable = strip > 0 ? qint64(limit) * (pageHeight / strip + 1) : -1;
            const auto known = rows.find(band->dataSetName());
            if (known == rows.end())
                rows.insert(band->dataSetName(), printable);
            else if (known.value() >= 0)
                known.value() = printable < 0 ? -1 : qMax(known.value(), printable);
        }
    }
    m_dataStorage->setRunBounds(objectName(), limit, rows);
}

QString Report::heldRefusal() const
{
    return QStringLiteral("Отчёт \"%1\" не сформирован: его страницы и строки данных заняли бы в памяти больше %2 МБ "
                          "(превышено на странице %3). Уменьшите ограничение количества страниц (maxPageCount) "
                          "или число строк данных, увеличьте высоту полосы строк, уберите из неё лишние ячейки "
                          "или сократите их тексты.")
        .arg(filetext::cut(objectName()))
        .arg(ReportBounds::runBytes() >> 20)
        .arg(m_stage == Stage::SecondPass ? m_passedPages : m_dataStorage->pageNumber());
}

Report::Slice Report::generationSlice(bool mayPause)
{
    m_sliceWork = 0;
    m_sliceStartMs = WemClock::elapsedMs();
    const int limit = ReportBounds::pageLimit(m_maxPageCount);
    const RpPage::StepCheck check = [this, mayPause](const RpPageFix *page) {
        // One page of many rows may outgrow the run by itself: the bound stops it there,
        // between two bands.
        if (m_rowBytes + m_heldBytes + page->heldBytes() > ReportBounds::runBytes()) {
            m_errorString = heldRefusal();
            return RpPage::Step::Stop;
        }
        return sliceSpent() && mayPause ? RpPage::Step::Pause : RpPage::Step::Go;
    };
    while (m_stage == Stage::FirstPass) {
        if (!m_pageOpen) {
            const int built = m_pages.size();
            if (built > limit) {
                m_errorString += QStringLiteral("Ограничение количества страниц %1...").arg(limit);
                return Slice::Failed;
            }
            m_dataStorage->setPageNumber(built + 1);
        }
        bool paused = false;
        RpPageFix *fix =
            m_page->generatePage(m_dataStorage, !m_needTwoPasses, m_drawBox, &m_errorString, check, &paused);
        m_pageOpen = paused;
        if (paused)
            return Slice::Pending;
        if (!m_errorString.isEmpty()) {
            delete fix;
            return Slice::Failed;
        }
        if (!fix) {
            if (!m_needTwoPasses)
                return Slice::Done;
            qDebug() << "second pass..." << m_pages.size();
            m_dataStorage->setPageCount(m_pages.size());
            m_stage = Stage::SecondPass;
            break;
        }
        fix->setParent(this);
        m_pages.append(fix);
        m_heldBytes += fix->heldBytes();
        if (sliceSpent() && mayPause)
            return Slice::Pending;
    }
    while (m_passedPages < m_pages.size()) {
        RpPageFix *fix = m_pages.at(m_passedPages++);
        const qint64 before = fix->heldBytes();
        bool overLimit = false;
        // A failing second pass (a memo script stopped by the watchdog, an expression
        // that fails) fails the run rather than print a half-made report.
        const qint64 left = qMax<qint64>(0, ReportBounds::runBytes() - m_rowBytes - (m_heldBytes - before));
        m_passing = fix;
        m_passingBefore = before;
        const bool passed = fix->secondPass(m_dataStorage, m_drawBox, m_errorString, left, &overLimit);
        m_passing = nullptr;
        m_heldBytes += fix->heldBytes() - before;
        if (overLimit) {
            m_dataStorage->setPageNumber(m_passedPages);
            m_errorString = heldRefusal();
        }
        if (!passed)
            return Slice::Failed;
        if (sliceSpent() && mayPause)
            return Slice::Pending;
    }
    return Slice::Done;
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
    abandonSlicedRun();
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
        // Says why.
        finishRun(offThread, beginGeneration());
        return;
    }
    m_errorString.clear();
    boundReads();
    for (RpMainData *band : m_page->mainData())
        offThread->bands << band;
    // What a run replaced still reads is of no use: it stops at its next row.
    for (RpDataSet *set : m_dataStorage->dataSets()) {
        if (set && set->isReadingAhead())
            set->close();
    }
    readAheadStep(offThread);
}

void Report::readAheadStep(const std::shared_ptr<OffThreadRun> &offThread)
{
    // One read at a time, also across runs: a read still out, of a run replaced, holds
    // what it has read until it is back, and the run goes on only then. However often a
    // run is asked for meanwhile, the reads hold no more than one run may.
    for (RpDataSet *set : m_dataStorage->dataSets()) {
        if (set && set->isReadingAhead()) {
            m_waitingRun = offThread;
            connect(set, &RpDataSet::readAheadEnded, this, &Report::readAheadBack,
                    Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
            return;
        }
    }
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
    // The rows read ahead are taken when the data sets open, at the start of the run.
    m_dataStorage->setRowsReadAhead(true);
    const bool begun = beginGeneration();
    m_dataStorage->setRowsReadAhead(false);
    if (!begun) {
        finishRun(offThread, false);
        return;
    }
    m_sliced = true;
    generationStep(offThread);
}

void Report::readAheadBack()
{
    const std::shared_ptr<OffThreadRun> waiting = std::exchange(m_waitingRun, nullptr);
    if (waiting && isCurrent(*waiting))
        readAheadStep(waiting);
}

void Report::generationStep(const std::shared_ptr<OffThreadRun> &offThread)
{
    const Slice slice = generationSlice(true);
    if (slice == Slice::Pending) {
        const QPointer<Report> self(this);
        QTimer::singleShot(0, this, [self, offThread] {
            // A run replaced meanwhile was tidied up by what replaced it.
            if (!self || !self->m_sliced || offThread->serial != self->m_runs)
                return;
            // Nobody waits for it any more.
            if (!offThread->context) {
                self->abandonSlicedRun();
                return;
            }
            self->generationStep(offThread);
        });
        return;
    }
    m_sliced = false;
    finishRun(offThread, endGeneration(slice == Slice::Done));
}
