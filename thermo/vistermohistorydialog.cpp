/*
 * Keeps a time window over the sensor curves and reads it again whenever it moves, is scaled or is
 * restyled. Those slots end in refreshTrends, which notes the requested interval and passes a read
 * to the loader; pointsLoaded then fills the graphs and sets the time axis and the label.
 * m_endTime and m_interval hold the window the operator steers, m_requestedBegin and
 * m_requestedEnd the one last asked for. Nothing is read before there is both a history source,
 * given in create, and a valid end time, which showing the widget supplies.
 */
#include "thermo/vistermohistorydialog.h"

#include "core/filetext.h"
#include "core/wemclock.h"
#include "core/wemmodal.h"
#include "core/wemtimer.h"
#include "messages/perioddialog.h"
#include "messages/plottoolbar.h"
#include "messages/settimedialog.h"
#include "messages/trendsviewer.h"
#include "messages/trendvalueticker.h"
#include "thermo/termohistorygate.h"
#include "thermo/visactiveframe.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const QString termoHistoryRangeFormat = QStringLiteral("HH:mm:ss dd.MM.yy");

// Keeps the order of the outer list, because pointsLoaded matches series to graphs by position
// alone.
HistorySeries termoHistoryToSeries(const WemTermoHistory &history)
{
    HistorySeries series;
    series.reserve(history.size());
    for (const QVector<QPointF> &points : history)
        series.append(points);
    return series;
}

} // namespace

VisTermoHistoryDialog::VisTermoHistoryDialog(QWidget *parent)
    : QWidget(parent)
    , m_loader(new HistoryLoader(this))
    , m_timer(new WemTimer(this))
{
    connect(m_loader, &HistoryLoader::loaded, this, &VisTermoHistoryDialog::pointsLoaded);
    // The timer ticks whether or not automatic update is on; autoUpdate looks at the button each
    // time.
    connect(m_timer, &WemTimer::timeout, this, &VisTermoHistoryDialog::autoUpdate);

    // bar is gone when the constructor ends, so the buttons that are needed later are kept in
    // members.
    PlotToolBar bar;
    QHBoxLayout *tools = bar.layout;
    m_autoButton = bar.autoButton;
    connect(m_autoButton, &QPushButton::clicked, this, &VisTermoHistoryDialog::autoUpdate);
    connect(bar.refreshButton, &QPushButton::clicked, this, &VisTermoHistoryDialog::refreshTrends);
    m_refreshPeriodButton = bar.refreshPeriodButton;
    connect(m_refreshPeriodButton, &QPushButton::clicked, this, &VisTermoHistoryDialog::editRefreshTime);
    connect(bar.printButton, &QPushButton::clicked, this, &VisTermoHistoryDialog::print);
    connect(bar.pdfButton, &QPushButton::clicked, this, &VisTermoHistoryDialog::exportToPdf);
    m_dateFormatButton = bar.dateFormatButton;
    connect(m_dateFormatButton, &QPushButton::clicked, this, &VisTermoHistoryDialog::changeDTFormat);
    // The slot names refer to scale, not length: incInterval makes the window shorter and
    // decInterval makes it longer.
    connect(bar.shorterButton, &QPushButton::clicked, this, &VisTermoHistoryDialog::incInterval);
    connect(bar.longerButton, &QPushButton::clicked, this, &VisTermoHistoryDialog::decInterval);
    connect(bar.intervalButton, &QPushButton::clicked, this, &VisTermoHistoryDialog::editInterval);
    connect(bar.leftButton, &QPushButton::clicked, this, &VisTermoHistoryDialog::goLeft);
    connect(bar.rightButton, &QPushButton::clicked, this, &VisTermoHistoryDialog::goRight);
    connect(bar.endButton, &QPushButton::clicked, this, &VisTermoHistoryDialog::editEndTime);
    m_autoLabel = new QLabel;
    tools->addWidget(m_autoLabel);
    tools->addStretch();

    m_plot = new QCustomPlot;
    m_plot->setMinimumSize(400, 200);
    m_plot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Dragging or zooming moves only the axes, not m_endTime or m_interval, so a moved time axis
    // lasts until the next load sets its range again.
    m_plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    // This ticker takes axis keys as seconds since the epoch, the unit in which pointsLoaded sets
    // the range.
    QSharedPointer<QCPAxisTickerDateTime> timeTicker(new QCPAxisTickerDateTime);
    timeTicker->setDateTimeSpec(Qt::LocalTime);
    timeTicker->setDateTimeFormat(QStringLiteral("hh:mm:ss"));
    m_plot->xAxis->setTicker(timeTicker);
    // The ticks of the value axis follow the plot's height, as in the trend viewer.
    m_plot->yAxis->setTicker(QSharedPointer<QCPAxisTicker>(new TrendValueTicker(m_plot)));
    m_plot->yAxis->setSubTicks(false);
    // A load does not touch this range, so the operator's zoom of the value axis survives updates.
    // A status code such as 3000 would lie far outside the starting view.
    m_plot->yAxis->setRange(-30.5, 80.5);
    m_plot->setBackground(QBrush(QColor(224, 224, 224), Qt::SolidPattern));
    m_plot->legend->setVisible(false);

    auto *plotRow = new QHBoxLayout;
    plotRow->setContentsMargins(0, 0, 0, 0);
    plotRow->setSpacing(0);
    plotRow->addWidget(m_plot, 1);
    plotRow->addWidget(buildSensorFrames());

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(2, 2, 2, 2);
    bottom->setSpacing(0);
    m_styleBox = new QComboBox;
    m_styleBox->addItems({QStringLiteral("Линии"), QStringLiteral("Точки"), QStringLiteral("Линии + Точки")});
    connect(m_styleBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &VisTermoHistoryDialog::changeStyle);
    bottom->addWidget(m_styleBox);
    bottom->addStretch();
    m_intervalLabel = new QLabel;
    bottom->addWidget(m_intervalLabel);
    bottom->addStretch();
    auto *closeButton = new QPushButton(QStringLiteral("Закрыть"));
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    bottom->addWidget(closeButton);

    // Only this layout is installed on the widget. Adding the nested layouts to it makes the
    // widget the parent, and so the owner, of the controls created above without one.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    layout->addLayout(tools);
    layout->addLayout(plotRow, 1);
    layout->addLayout(bottom);

    // With a parent the widget is meant to sit inside another one: it gets no window flags or
    // modality, and closeEvent does not delete it unless it is a window.
    if (!parent) {
        setWindowFlags(Qt::Window | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
        setWindowModality(Qt::ApplicationModal);
    }
    resize(600, 400);
}

VisTermoHistoryDialog::~VisTermoHistoryDialog() = default;

// Builds the legend and fills m_frames so that position k holds the frame of graph k, with the
// frame for all sensors last. applyStyle and setSensorColor rely on that order. In the grid, k = 0
// goes to row 6 and k = 5 to row 1, which leaves row 0 for the frame of all sensors.
QWidget *VisTermoHistoryDialog::buildSensorFrames()
{
    auto *legend = new QFrame;
    auto *layout = new QVBoxLayout(legend);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(3);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    layout->addStretch();
    m_frames.clear();
    for (int k = 0; k < sensorCount; ++k) {
        auto *frame = new VisActiveFrame;
        frame->setFixedSize(50, 15);
        frame->setIndex(k);
        // Sensor 6 at the top, sensor 1 at the bottom, as they hang in the silo.
        grid->addWidget(frame, sensorCount - k, 0);
        grid->addWidget(new QLabel(QString::number(k + 1)), sensorCount - k, 1);
        connect(frame, &VisActiveFrame::MouseReleaseEvent, this, &VisTermoHistoryDialog::colorFrameClicked);
        m_frames.append(frame);
    }
    auto *all = new VisActiveFrame;
    all->setFixedSize(50, 15);
    all->setIndex(-1);
    all->setColor(Qt::white);
    grid->addWidget(all, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Все")), 0, 1);
    connect(all, &VisActiveFrame::MouseReleaseEvent, this, &VisTermoHistoryDialog::colorFrameClicked);
    m_frames.append(all);
    return legend;
}

VisTermoHistoryDialog *VisTermoHistoryDialog::create(IWemTermoHistory *history, const QString &pdvName,
                                                     float precision, int sensors)
{
    auto *dialog = new VisTermoHistoryDialog;
    dialog->m_history.reset(history);
    dialog->setWindowTitle(filetext::cut(pdvName));
    dialog->m_pdvName = pdvName;
    dialog->m_precision = precision;
    // Examples: -1 gives 6, 3 stays 3 and 9 becomes 6. The cast passes std::min a temporary, as it
    // takes references and would otherwise need the constant to have an address.
    dialog->m_pdvSensors = sensors < 0 ? sensorCount : std::min(sensors, int(sensorCount));
    // The call reaches refreshTrends through applyStyle, but reads nothing yet, because m_endTime
    // is still invalid.
    dialog->initGraphs();
    return dialog;
}

void VisTermoHistoryDialog::initGraphs()
{
    m_loader->cancel();
    m_plot->clearGraphs();
    // Six graphs are made whatever the suspension's own sensor count, so that graph, colour and
    // legend frame share one index.
    for (int i = 0; i < sensorCount; ++i)
        m_plot->addGraph()->setName(QStringLiteral("Дачик № %1").arg(i + 1));
    m_colors = {Qt::red, QColor(241, 142, 0), Qt::darkGreen, Qt::magenta, Qt::blue, Qt::black};
    applyStyle();
}

// Gives each graph its colour and drawing style. The replot shows the new look at once on the
// points already held, before the read that follows brings newer ones.
void VisTermoHistoryDialog::applyStyle()
{
    for (int i = 0; i < m_plot->graphCount(); ++i) {
        const QColor color = m_colors.value(i, QColor(Qt::black));
        QCPGraph *graph = m_plot->graph(i);
        graph->setPen(QPen(color, 1, Qt::SolidLine));
        // This replaces a colour that setSensorColor gave the frame of a sensor.
        if (i < m_frames.size())
            m_frames.at(i)->setColor(color);
        // Each branch sets both line and scatter style, since a graph keeps what it had: after
        // Points, a missing lsLine would leave the curve without its line.
        switch (m_style) {
        case Points:
            graph->setLineStyle(QCPGraph::lsNone);
            graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 4));
            break;
        case LinesAndPoints:
            graph->setLineStyle(QCPGraph::lsLine);
            graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 4));
            break;
        default:
            graph->setLineStyle(QCPGraph::lsLine);
            graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone, 4));
            break;
        }
    }
    m_plot->replot();
    refreshTrends();
}

void VisTermoHistoryDialog::changeStyle(int idx)
{
    // An index outside the three styles, such as the -1 of a box with no selection, falls back to
    // Lines.
    m_style = idx == Points || idx == LinesAndPoints ? idx : Lines;
    applyStyle();
}

void VisTermoHistoryDialog::setEndTime(const QDateTime &end)
{
    // With an invalid time refreshTrends returns at once and the curves stay as they are.
    m_endTime = end;
    refreshTrends();
}

void VisTermoHistoryDialog::setRefreshPeriod(int seconds)
{
    if (seconds > 0)
        m_refreshPeriod = seconds;
    restartTimer();
}

void VisTermoHistoryDialog::stopTimer()
{
    m_timer->stop();
}

bool VisTermoHistoryDialog::isTimerRunning() const
{
    return m_timer->isActive();
}

void VisTermoHistoryDialog::restartTimer()
{
    m_timer->stop();
    m_timer->start(m_refreshPeriod * 1000);
}

// Changes the legend only; the curve's pen keeps its colour from m_colors. Index 6 is the frame of
// all sensors.
void VisTermoHistoryDialog::setSensorColor(int index, const QColor &color)
{
    if (index >= 0 && index < m_frames.size())
        m_frames.at(index)->setColor(color);
}

void VisTermoHistoryDialog::setInterval(qint64 seconds)
{
    // The bounds are applied while the value is still 64 bits wide, so a period too long for int
    // is cut down before the narrowing cast.
    m_interval = int(qBound<qint64>(TrendsViewer::minWindowSeconds, seconds, TrendsViewer::maxWindowSeconds));
}

void VisTermoHistoryDialog::incInterval()
{
    // From 1200 seconds this gives 900, and decInterval would give 1800. The end stays where it is
    // and only the beginning moves.
    setInterval(qint64(m_interval * 0.75));
    refreshTrends();
}

void VisTermoHistoryDialog::decInterval()
{
    setInterval(qint64(m_interval * 1.5));
    refreshTrends();
}

void VisTermoHistoryDialog::editInterval()
{
    // The modal call runs an event loop in which this widget can be destroyed. The period dialog
    // is its child and goes with it, so after a failed check neither may be touched, nor the
    // dialog deleted again.
    const QPointer<VisTermoHistoryDialog> self(this);
    auto *dialog = new PeriodDialog(0, this);
    dialog->setPeriod(m_endTime.isValid() ? m_endTime : WemClock::now(), m_interval);
    const bool accepted = WemModal::exec(dialog) == QDialog::Accepted;
    if (!self)
        return;
    if (accepted)
        setInterval(dialog->periodSeconds());
    delete dialog;
    // The window is read again even when the dialog was cancelled.
    refreshTrends();
}

void VisTermoHistoryDialog::goLeft()
{
    // Steps by a whole window, so the old beginning becomes the new end: with 1200 seconds, 12:00
    // turns into 11:40. While automatic update is on, the next tick brings the end back to the
    // present.
    m_endTime = (m_endTime.isValid() ? m_endTime : WemClock::now()).addSecs(-m_interval);
    refreshTrends();
}

void VisTermoHistoryDialog::goRight()
{
    // Nothing holds the end at the present, so the window can run into the future.
    m_endTime = (m_endTime.isValid() ? m_endTime : WemClock::now()).addSecs(m_interval);
    refreshTrends();
}

void VisTermoHistoryDialog::editEndTime()
{
    const QPointer<VisTermoHistoryDialog> self(this);
    SetTimeDialog dialog(this);
    dialog.setDateTime(m_endTime.isValid() ? m_endTime : WemClock::now());
    const bool accepted = WemModal::exec(&dialog) == QDialog::Accepted;
    if (!self || !accepted)
        return;
    m_endTime = dialog.dateTime();
    refreshTrends();
}

void VisTermoHistoryDialog::changeDTFormat()
{
    // The cast gives null if the axis has been given another kind of ticker. A new format is not
    // drawn until the plot is replotted, which happens when the read below comes back.
    auto ticker = m_plot->xAxis->ticker().dynamicCast<QCPAxisTickerDateTime>();
    if (ticker)
        ticker->setDateTimeFormat(m_dateFormatButton->isChecked() ? QStringLiteral("hh:mm:ss\ndd.MM.yyyy")
                                                                  : QStringLiteral("hh:mm:ss"));
    refreshTrends();
}

void VisTermoHistoryDialog::editRefreshTime()
{
    const QPointer<VisTermoHistoryDialog> self(this);
    bool ok = false;
    const int seconds = WemModal::getInt(this, QStringLiteral("Изменение интервала обновления"),
                                         QStringLiteral("Время, 1..100 сек "), m_refreshPeriod, 1, 100, &ok);
    // self is tested before any member is used, since the widget can disappear while the input
    // dialog is open.
    if (!self || !ok || seconds <= 0)
        return;
    m_refreshPeriod = seconds;
    restartTimer();
}

// Moves the end to the present and then reads, whereas refreshTrends reads the window as it was
// chosen.
void VisTermoHistoryDialog::refresh()
{
    m_endTime = WemClock::now();
    refreshTrends();
}

// Serves both the timer and a click on the button, so switching automatic update on refreshes at
// once instead of after a full period.
void VisTermoHistoryDialog::autoUpdate()
{
    if (m_autoButton->isChecked()) {
        m_autoLabel->setText(QStringLiteral("Автообновление включено"));
        refresh();
        return;
    }
    m_autoLabel->clear();
    m_autoLabel->repaint();
}

void VisTermoHistoryDialog::refreshTrends()
{
    IWemTermoHistory *history = m_history.get();
    if (!history || !m_endTime.isValid())
        return;
    // The window is noted at the time of the request, because the operator may move m_endTime or
    // m_interval before the points arrive, and label and axis must match what was asked for.
    m_requestedEnd = m_endTime;
    m_requestedBegin = m_endTime.addSecs(-m_interval);
    const QString name = m_pdvName;
    const QDateTime from = m_requestedBegin;
    const QDateTime to = m_requestedEnd;
    const int sensors = m_pdvSensors;
    if (std::shared_ptr<TermoHistoryGate> gate = history->historyGate()) {
        // The read runs off the GUI thread, so it works on copies and touches no member of the
        // dialog. The captured shared pointer keeps the gate alive until the read is over.
        m_loader->load([gate, name, sensors, from, to](HistorySeries &series) {
            WemTermoHistory out;
            const bool ok = gate->read(name, sensors, from, to, out);
            series = termoHistoryToSeries(out);
            return ok;
        });
        return;
    }
    // A provider without a gate is read on the GUI thread, and only while it lives.
    const QPointer<QObject> alive(dynamic_cast<QObject *>(history));
    // alive is also null when the provider is not a QObject; the read then reports failure without
    // calling it.
    m_loader->loadHere([history, alive, name, sensors, from, to](HistorySeries &series) {
        if (!alive)
            return false;
        WemTermoHistory out;
        const bool ok = history->getTermoHistory(name, sensors, from, to, out);
        series = termoHistoryToSeries(out);
        return ok;
    });
}

void VisTermoHistoryDialog::pointsLoaded(const HistorySeries &series, bool ok)
{
    // Whatever came is drawn; an empty answer keeps the curves.
    Q_UNUSED(ok)
    const int count = qMin(series.size(), m_plot->graphCount());
    // Three series for six graphs replace the first three curves and leave the others. A series
    // that is present but empty clears its curve, while an answer with no series at all skips the
    // loop; label and time axis move in either case.
    for (int v = 0; v < count; ++v) {
        const QVector<QPointF> &points = series.at(v);
        QVector<QCPGraphData> data;
        data.reserve(points.size());
        for (const QPointF &point : points) {
            // Rounds to the nearest multiple of the step: with a step of 0.5, 21.37 / 0.5 = 42.74
            // becomes 43, which gives 21.5.
            double value = point.y();
            // A step of 0 or less rounds nothing: dividing by it would give no number.
            if (m_precision > 0)
                value = std::round(value / double(m_precision)) * double(m_precision);
            data.append(QCPGraphData(point.x(), value));
        }
        // The false says that the points may be out of order, so the container sorts them by time.
        m_plot->graph(v)->data()->set(data, false);
    }
    m_intervalLabel->setText(m_requestedBegin.toString(termoHistoryRangeFormat) + QStringLiteral(" - ") +
                             m_requestedEnd.toString(termoHistoryRangeFormat));
    m_plot->xAxis->setRange(double(m_requestedBegin.toSecsSinceEpoch()), double(m_requestedEnd.toSecsSinceEpoch()));
    m_plot->replot();
    // Emitted after a failed read too, since ok is not looked at.
    emit trendsRefreshed();
}

void VisTermoHistoryDialog::colorFrameClicked(VisActiveFrame *activeFrame)
{
    if (!activeFrame)
        return;
    // The clicked frame alone decides the new state. If sensor 2 is hidden and the frame of all
    // sensors is still active, a click on the latter hides every curve and a second click shows
    // them all, sensor 2 included.
    const bool state = !activeFrame->active();
    changeSensorSost(activeFrame, state);
    if (activeFrame->index() < 0) {
        for (VisActiveFrame *frame : qAsConst(m_frames))
            changeSensorSost(frame, state);
    }
    m_plot->replot();
}

// Sets a given state rather than toggling it, so a repeated call changes nothing. The frame must
// not be null, and the caller replots, which lets one click on all sensors cost a single replot. A
// hidden curve still receives new points, and its frame keeps its colour in the palette for when
// it is shown again.
void VisTermoHistoryDialog::changeSensorSost(VisActiveFrame *activeFrame, bool active)
{
    activeFrame->setActive(active ? 1 : 0);
    // An inactive frame loses its colour.
    activeFrame->setAutoFillBackground(active);
    activeFrame->update();
    const int index = activeFrame->index();
    // The frame of all sensors has index -1 and no graph of its own.
    if (index >= 0 && index < m_plot->graphCount())
        m_plot->graph(index)->setVisible(active);
}

void VisTermoHistoryDialog::print()
{
    TrendsViewer::printPlot(this, m_plot, m_pdvName);
}

void VisTermoHistoryDialog::exportToPdf()
{
    TrendsViewer::exportPlotToPdf(this, m_plot, m_pdvName);
}

bool VisTermoHistoryDialog::drawPrintPage(QPrinter *printer)
{
    return TrendsViewer::drawPlotPage(printer, m_plot, m_pdvName);
}

void VisTermoHistoryDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each showing starts at the present, so an end time set beforehand is replaced here.
    m_endTime = WemClock::now();
    refreshTrends();
    restartTimer();
    refresh();
}

void VisTermoHistoryDialog::closeEvent(QCloseEvent *event)
{
    // Timer and pending read are stopped first, so that a closed dialog does not go on asking the
    // provider. A later show event starts the timer again.
    stopTimer();
    m_loader->cancel();
    QWidget::closeEvent(event);
    // Deletion is put off because this object is still handling its own close event. An embedded
    // widget stays with its parent.
    if (isWindow())
        deleteLater();
}
