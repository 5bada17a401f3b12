#pragma once

#include "reports/engine/ilsfilterclass.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class IRpDataSetExt;
class ReportDrawBox;
class RpDataSet;
class RpDataStorage;
class RpDbIBPP;
class RpPage;
class RpPageFix;
class RpPageWidget;
class RpParameter;
struct RpReadBound;

// The root of a report template: one page template with its bands, and beside it the
// report's parameters, databases and data sets (the last two in its data storage).
// Hosts clear it, load a template file into it (LSFilter with an RpClassFactory), then
// prepare and generate it. A screen does both with the databases' work off the GUI
// thread (prepareOffThread, generateOffThread); prepare and generate do it on the
// calling thread, for a caller that may wait on a server (a tool, a test).
class Report : public QObject, public ILSFilterClass
{
    Q_OBJECT
    Q_INTERFACES(ILSFilterClass)
    Q_PROPERTY(int maxPageCount READ maxPageCount WRITE setMaxPageCount)
    Q_PROPERTY(bool needTwoPasses READ needTwoPasses WRITE setNeedTwoPasses)
    Q_PROPERTY(Orientation orientation READ orientation WRITE setOrientation NOTIFY orientationChanged)
public:
    // For the printer; generation does not use it.
    enum Orientation { Portrait = 0, Landscape = 1 };
    Q_ENUM(Orientation)

    Q_INVOKABLE explicit Report(QObject *parent = nullptr);

    // Takes one page (a second is refused but stays a Qt child until clear), databases,
    // data sets and parameters (of any kind).
    bool addChild(QObject *child) override;
    // The parameters, the databases, the data sets, then the page.
    QObject *child(int index) override;

    // Destroys the page template with its bands, the parameters, the databases and the
    // data sets, and puts maxPageCount and needTwoPasses back to their defaults;
    // orientation, name and error text stay.
    void clear();

    // Connects the databases, prepares the parameters and parses every memo; false with
    // the reason in errorString. A report is generated only once it is prepared. A
    // template without a page, or with a length, a font size or a page limit out of
    // bounds (ReportBounds), is refused before any of it.
    bool prepare();
    // Builds the pages anew (those of the last run are destroyed first), with a second
    // pass over them when the template asks for one; false with the reason in
    // errorString and no pages. Every data set is closed when the run ends. A run makes
    // no more pages than ReportBounds::pageLimit of maxPageCount, and its pages, the rows
    // its data sets read and the texts its cells make hold no more than
    // ReportBounds::runBytes; a data set reads no more rows than its bands could print
    // within the page limit. A run of generateOffThread still out is
    // replaced: its answer does not come.
    bool generate();

    using Done = std::function<void(bool ok)>;
    // As prepare, the databases attached and the SQL lists read off the calling thread
    // (RpDataStorage::prepareOffThread). As generate, the SQL and CSV data sets of the
    // bands read ahead off the calling thread first, one after another in the bands'
    // order, a read failed when its server falls silent (the attach unanswered for
    // FbAttacher::connectTimeoutMs, the query or a fetch of its rows while the server
    // leaves a probe unanswered too), or when its query goes without an answer for
    // FbAttacher::readAnswerTimeoutMs on a server that works, however long a server that
    // keeps answering takes for the whole of it; the pages of the last run go
    // at once. Then the pages are built on the calling thread, a long run in slices
    // between its other events (values and alarms go on meanwhile). done comes on the
    // calling thread (at once when nothing waits for a database or a file and the run is
    // short), never after context is gone; a run that another run, generate() or clear()
    // replaced is not answered. The reads of a run replaced by another stop at their next
    // row, and the other reads once they are back: one read at a time, however often a
    // run is asked for.
    // errorString says why it failed, naming a database that did not answer.
    void prepareOffThread(QObject *context, Done done);
    void generateOffThread(QObject *context, Done done);
    // A run of those two is out.
    bool isBusy() const { return m_busy; }
    // None while a run of generateOffThread is still building them.
    int pageCount() const { return m_sliced ? 0 : m_pages.size(); }
    // The generated page; nullptr outside 0 .. pageCount() - 1.
    RpPageFix *page(int index) const;
    // A new widget (owned by the caller) showing the generated page; nullptr outside
    // 0 .. pageCount() - 1.
    RpPageWidget *createPageWidget(int index) const;

    RpPage *pageTemplate() const { return m_page; }
    RpDataStorage *dataStorage() const { return m_dataStorage; }
    ReportDrawBox *drawBox() const { return m_drawBox; }

    int parameterCount() const { return m_parameters.size(); }
    // nullptr outside 0 .. parameterCount() - 1.
    RpParameter *parameter(int index) const;
    // The first parameter whose name is exactly name takes the value; false when none.
    bool setParameterValue(const QString &name, const QVariant &value);
    // Hands an outside row source to the data set of that name; false when there is none
    // or it takes no source.
    bool setExtDataSource(const QString &dataSetName, IRpDataSetExt *source);
    // What the data set of that name may read for the next run, by the run's bounds as
    // generate sets them (RpDataStorage::readBound): for an outside source that reads its
    // rows before the run.
    RpReadBound readBound(const QString &dataSetName);
    // Take the first occurrence out of its list; nothing is destroyed.
    bool removeDatabase(RpDbIBPP *database);
    bool removeDataSet(RpDataSet *dataSet);
    bool removeParameter(RpParameter *parameter);

    int maxPageCount() const { return m_maxPageCount; }
    bool needTwoPasses() const { return m_needTwoPasses; }
    Orientation orientation() const { return m_orientation; }
    void setOrientation(Orientation orientation);
    bool isPrepared() const { return m_prepared; }
    QString errorString() const { return m_errorString; }

public slots:
    void setMaxPageCount(int count) { m_maxPageCount = count; }
    void setNeedTwoPasses(bool twoPasses) { m_needTwoPasses = twoPasses; }

signals:
    void orientationChanged(Orientation orientation);

private:
    struct OffThreadRun;
    enum class Slice { Done, Pending, Failed };
    enum class Stage { Idle, FirstPass, SecondPass };
    // The start of a run up to its data sets opened; false (the run over) when it fails.
    bool beginGeneration();
    // Builds pages until the run is done or fails, or, when it may pause, until a slice
    // of the calling thread's time is spent.
    Slice generationSlice(bool mayPause);
    // Closes the data sets; a run that failed leaves no pages. Returns done.
    bool endGeneration(bool done);
    // A run in slices still out is over: its pages and its data sets go.
    void abandonSlicedRun();
    void generationStep(const std::shared_ptr<OffThreadRun> &offThread);
    // After a band laid out or a page passed: whether the slice is spent.
    bool sliceSpent();
    // Why the run stops once its pages, rows and texts would hold more than they may.
    QString heldRefusal() const;
    // What the run's pages hold now, the page being laid out or passed included.
    qint64 pagesHeld() const;
    // Tells the data storage the run's bounds: its name, its page limit, and the rows each
    // data set may read, those its bands could print within the page limit.
    void boundReads();
    // Why the template cannot be prepared, in m_errorString: true when it cannot.
    bool templateRefusal();
    // Starts a run of the two above: the one out is replaced.
    std::shared_ptr<OffThreadRun> startRun(QObject *context, Done done);
    void finishRun(const std::shared_ptr<OffThreadRun> &offThread, bool ok);
    bool isCurrent(const OffThreadRun &offThread) const;
    void readAheadStep(const std::shared_ptr<OffThreadRun> &offThread);
    // A read ahead came back: the run that waits for it goes on.
    void readAheadBack();
    void dropPages();
    void closeDataSets();
    void resetScripts();

    RpPage *m_page = nullptr;
    QList<RpPageFix *> m_pages;
    QList<RpParameter *> m_parameters;
    RpDataStorage *m_dataStorage;
    ReportDrawBox *m_drawBox;
    int m_maxPageCount = 100;
    bool m_needTwoPasses = false;
    Orientation m_orientation = Portrait;
    bool m_prepared = false;
    QString m_errorString;
    bool m_busy = false;
    // The run being built: its stage, the page of the second pass, what its finished pages
    // hold, its work (bands laid out, pages passed) in all and in the current slice.
    Stage m_stage = Stage::Idle;
    bool m_sliced = false;
    bool m_pageOpen = false;
    int m_passedPages = 0;
    // What the finished pages hold (and the page in its second pass held before it), and
    // the rows of the data sets, which stay as they are read when the run starts.
    qint64 m_heldBytes = 0;
    const RpPageFix *m_passing = nullptr;
    qint64 m_passingBefore = 0;
    qint64 m_rowBytes = 0;
    qint64 m_runWork = 0;
    qint64 m_sliceWork = 0;
    qint64 m_sliceStartMs = 0;
    // Counts the runs and clears: an answer for an earlier one is not taken.
    quint64 m_runs = 0;
    // The run that waits for the reads of one it replaced to come back.
    std::shared_ptr<OffThreadRun> m_waitingRun;
};
