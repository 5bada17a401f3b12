/*
 * Draws archived tag values as step curves over a time window given by its end and its length in
 * seconds. refreshTrends() fixes that window, pairs each tag with its scale and hands both to the
 * loader; the values are scaled on the loader's worker, and curvesLoaded() then puts the finished
 * containers into the plot, sets both axes and replots. Tags, graphs and results are matched by
 * position, so m_tagNames and the plot's graphs must grow and be cleared together. The plot can
 * also be drawn as a page on a printer or into a PDF file.
 */
#include "messages/trendsviewer.h"

#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/numbertext.h"
#include "core/runwindows.h"
#include "core/wemclock.h"
#include "core/wemmodal.h"
#include "core/wemtimer.h"
#include "messages/perioddialog.h"
#include "messages/plottoolbar.h"
#include "messages/settimedialog.h"
#include "messages/trendvalueticker.h"
#include "providers/db/iwemtaghistory.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include <cmath>
#include <limits>

namespace {

// Shared by the viewers of the process: updateDivisorValue() writes it from whichever window was
// edited, and createWindow() starts a new window with it. Windows already open keep their own
// m_divisor.
int trendsViewerLastDivisor = 1;

const QString trendsRangeFormat = QStringLiteral("HH:mm:ss dd.MM.yy");
const QString trendsPrintFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");

// The curves of one read as the worker makes them: one data container per curve, its
// values divided, and the bounds of all values (lowest above highest when none came).
struct TrendsViewerCurves
{
    QVector<QSharedPointer<QCPGraphDataContainer>> data;
    // The two infinities are swapped on purpose, so that the first finite value replaces both
    // bounds.
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -std::numeric_limits<double>::infinity();
};

// How a curve's values are scaled: implied decimals when there are any, else the divisor.
struct TrendsViewerScale
{
    double divisor = 1;
    int places = 0;
};

// Runs on the loader's worker: the GUI thread then only hands each container to its curve.
TrendsViewerCurves trendsViewerMakeCurves(const HistorySeries &series, const QVector<TrendsViewerScale> &scales)
{
    TrendsViewerCurves curves;
    curves.data.reserve(series.size());
    for (int i = 0; i < series.size(); ++i) {
        // value() gives the default scale, divisor 1 and no places, for a series beyond the end of
        // the list.
        const TrendsViewerScale scale = scales.value(i);
        const double divisor = scale.divisor;
        const int places = scale.places;
        const QVector<QPointF> &points = series.at(i);
        const int n = points.size();
        // Written field by field: a constructor of the curve data is a call into the plot
        // library, and sizing the vector already costs one per point.
        QVector<QCPGraphData> data(n);
        QCPGraphData *out = data.data();
        const QPointF *in = points.constData();
        for (int k = 0; k < n; ++k) {
            // Implied decimals win over the divisor. With no places, a raw 1234 and divisor 10
            // give 123.4.
            const double v = places > 0 ? numbertext::shifted(in[k].y(), places) : in[k].y() / divisor;
            out[k].key = in[k].x();
            out[k].value = v;
            // A NaN fails both comparisons, so it never moves the bounds that the value axis is
            // made from.
            if (v < curves.lowest)
                curves.lowest = v;
            if (v > curves.highest)
                curves.highest = v;
        }
        auto container = QSharedPointer<QCPGraphDataContainer>::create();
        // The loader gives every series sorted by time.
        container->set(data, true);
        // Appended for an empty series too, so that container i stays the one of curve i.
        curves.data.append(container);
    }
    return curves;
}

} // namespace

// Lets the curves travel inside a QVariant from the worker's callback to curvesLoaded().
Q_DECLARE_METATYPE(TrendsViewerCurves)

TrendsViewer::TrendsViewer(QWidget *parent)
    : QWidget(parent)
    , m_loader(new HistoryLoader(this))
    , m_timer(new WemTimer(this))
{
    // A read ends in one of two ways: curvesLoaded() redraws the plot, while noAnswer only sets
    // the status text and leaves the curves and axes as they are.
    connect(m_loader, &HistoryLoader::prepared, this, &TrendsViewer::curvesLoaded);
    connect(m_loader, &HistoryLoader::noAnswer, this,
            [this] { showStatus(HistoryLoader::noAnswerText()); });
    connect(m_timer, &WemTimer::timeout, this, &TrendsViewer::timerTick);

    PlotToolBar bar;
    QHBoxLayout *tools = bar.layout;
    m_autoButton = bar.autoButton;
    // On from the start: timerTick() follows the present time only while this button is checked.
    m_autoButton->setChecked(true);
    connect(bar.refreshButton, &QPushButton::clicked, this, &TrendsViewer::refreshTrends);
    m_refreshPeriodButton = bar.refreshPeriodButton;
    connect(m_refreshPeriodButton, &QPushButton::clicked, this, &TrendsViewer::editRefreshTime);
    connect(bar.printButton, &QPushButton::clicked, this, &TrendsViewer::print);
    connect(bar.pdfButton, &QPushButton::clicked, this, &TrendsViewer::exportToPdf);
    m_dateFormatButton = bar.dateFormatButton;
    connect(m_dateFormatButton, &QPushButton::clicked, this, &TrendsViewer::changeDTFormat);
    connect(bar.shorterButton, &QPushButton::clicked, this, &TrendsViewer::incInterval);
    connect(bar.longerButton, &QPushButton::clicked, this, &TrendsViewer::decInterval);
    connect(bar.intervalButton, &QPushButton::clicked, this, &TrendsViewer::editInterval);
    connect(bar.leftButton, &QPushButton::clicked, this, &TrendsViewer::goLeft);
    connect(bar.rightButton, &QPushButton::clicked, this, &TrendsViewer::goRight);
    connect(bar.endButton, &QPushButton::clicked, this, &TrendsViewer::editEndTime);
    m_rangeLabel = new QLabel;
    tools->addWidget(m_rangeLabel);
    tools->addStretch();
    tools->addWidget(new QLabel(QStringLiteral("Делитель")));
    tools->addSpacing(15);
    m_divisorEdit = new QLineEdit(QStringLiteral("1"));
    m_divisorEdit->setFixedWidth(60);
    // The pattern accepts an empty field as well. QLineEdit emits editingFinished only for text
    // its validator accepts, so a cleared field still reaches updateDivisorValue(), which turns it
    // into 1.
    m_divisorEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), m_divisorEdit));
    connect(m_divisorEdit, &QLineEdit::editingFinished, this, &TrendsViewer::updateDivisorValue);
    tools->addWidget(m_divisorEdit);

    m_plot = new QCustomPlot;
    m_plot->setMinimumSize(400, 200);
    m_plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    QSharedPointer<QCPAxisTickerDateTime> timeTicker(new QCPAxisTickerDateTime);
    timeTicker->setDateTimeSpec(Qt::LocalTime);
    m_plot->xAxis->setTicker(timeTicker);
    m_plot->yAxis->setTicker(QSharedPointer<QCPAxisTicker>(new TrendValueTicker(m_plot)));
    m_plot->yAxis->setSubTicks(false);
    m_plot->yAxis->setRange(-0.5, 10.5);
    m_plot->legend->setVisible(true);

    m_infoLabel = new QLabel;
    m_infoLabel->setBackgroundRole(QPalette::Base);
    QPalette infoPalette = m_infoLabel->palette();
    infoPalette.setColor(QPalette::Window, Qt::white);
    m_infoLabel->setPalette(infoPalette);
    m_infoLabel->setAutoFillBackground(true);
    m_infoLabel->hide();

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(2, 2, 2, 2);
    bottom->setSpacing(0);
    m_statusLabel = new QLabel;
    // Keeps Qt from guessing that a status text is rich text and reading its characters as markup.
    m_statusLabel->setTextFormat(Qt::PlainText);
    QPalette statusPalette = m_statusLabel->palette();
    statusPalette.setColor(QPalette::WindowText, Qt::red);
    m_statusLabel->setPalette(statusPalette);
    m_statusLabel->hide();
    bottom->addWidget(m_statusLabel);
    bottom->addStretch();
    m_closeButton = new QPushButton(QStringLiteral("Закрыть"));
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
    bottom->addWidget(m_closeButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    layout->addLayout(tools);
    layout->addWidget(m_plot, 1);
    layout->addWidget(m_infoLabel);
    layout->addLayout(bottom);

    // Without a parent the viewer is a window of its own that blocks the rest of the application;
    // with one it is an embedded widget.
    if (!parent) {
        setWindowFlags(Qt::Window | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
        setWindowModality(Qt::ApplicationModal);
    }
    resize(600, 400);
    // Gives the time axis its first label format. No history is set yet, so the refresh inside it
    // returns without a read.
    changeDTFormat();
}

TrendsViewer::~TrendsViewer() = default;

TrendsViewer *TrendsViewer::createWindow(IWemTagHistory *history, const QString &title,
                                         bool showRefreshPeriodButton, int refreshPeriod)
{
    // Made without a parent, so closeEvent() deletes it once it is closed. Whoever keeps the
    // pointer must expect it to go by itself.
    auto *viewer = new TrendsViewer;
    viewer->setTagHistory(history);
    viewer->setWindowTitle(filetext::cut(title));
    viewer->m_refreshPeriodButton->setVisible(showRefreshPeriodButton);
    if (refreshPeriod > 0)
        viewer->m_refreshPeriod = refreshPeriod;
    // The number and its text are set together, because setText() does not emit editingFinished
    // and so would not run updateDivisorValue().
    viewer->m_divisor = trendsViewerLastDivisor;
    viewer->m_divisorEdit->setText(QString::number(trendsViewerLastDivisor));
    return viewer;
}

TrendsViewer *TrendsViewer::showDeviceTrend(IWemTagHistory *history, const QString &title,
                                            const QList<Curve> &curves, const QString &infoText)
{
    // The caller gets null when there is no active history, and no window is made.
    if (!history || !history->isActive())
        return nullptr;
    TrendsViewer *viewer = createWindow(history, title, false, 1);
    for (const Curve &curve : curves) {
        // Places come before a divisor. A divisor of 1 or less counts as none, and the curve then
        // follows the divisor field of the window.
        if (curve.places > 0)
            viewer->addGraphWithPlaces(curve.tag, curve.legend, curve.colour, curve.places);
        else if (curve.divisor > 1)
            viewer->addGraphWithDivisor(curve.tag, curve.legend, curve.colour, curve.divisor);
        else
            viewer->addGraph(curve.tag, curve.legend, curve.colour);
    }
    viewer->appendInfoText(infoText);
    // The device's archive is the run's: the window goes with the run.
    RunWindows::tie(viewer, dynamic_cast<QObject *>(history));
    // Shown last: showEvent() starts the first read, and an addGraph() after it would cancel that
    // read.
    viewer->show();
    return viewer;
}

int TrendsViewer::lastDivisor()
{
    return trendsViewerLastDivisor;
}

void TrendsViewer::setTagHistory(IWemTagHistory *history)
{
    m_history.reset(history);
}

IWemTagHistory *TrendsViewer::tagHistory() const
{
    // A provider deleted while the window is open is not used any more.
    return m_history.get();
}

void TrendsViewer::addGraph(const QString &tag, const QString &legend, const QColor &colour)
{
    // A read under way is for the curves as they were.
    m_loader->cancel();
    // One name and one graph are added together, which keeps tag i on graph i for curvesLoaded().
    m_tagNames.append(tag);
    QCPGraph *graph = m_plot->addGraph();
    // The legend comes from the project; the plot lays it out at every replot.
    graph->setName(filetext::caption(legend));
    // Each archived value holds until the next one, so the line runs level and then jumps instead
    // of sloping between points.
    graph->setLineStyle(QCPGraph::lsStepLeft);
    graph->setPen(QPen(colour.isValid() ? colour : QColor(Qt::blue)));
}

void TrendsViewer::addGraphWithDivisor(const QString &tag, const QString &legend, const QColor &colour,
                                       int divisor)
{
    // Kept by tag, not by curve: if a tag is added twice, the later divisor applies to both
    // curves.
    m_tagDivisors.insert(tag, divisor);
    addGraph(tag, legend, colour);
}

void TrendsViewer::addGraphWithPlaces(const QString &tag, const QString &legend, const QColor &colour, int places)
{
    m_tagPlaces.insert(tag, places);
    addGraph(tag, legend, colour);
}

void TrendsViewer::appendInfoText(const QString &text)
{
    // The bound is applied to the old and new text together, so repeated calls cannot make the
    // label grow past it.
    m_infoLabel->setText(filetext::caption(m_infoLabel->text() + text));
    m_infoLabel->show();
    // Fixed at what the text needs now, so the remaining height goes to the plot.
    m_infoLabel->setFixedHeight(m_infoLabel->sizeHint().height());
}

void TrendsViewer::clearTrends()
{
    // Cancelled first, since results are matched by position: a late answer would otherwise land
    // in whatever graphs are added next.
    m_loader->cancel();
    m_plotTitle.clear();
    m_plot->clearGraphs();
    m_tagNames.clear();
    m_tagDivisors.clear();
    m_tagPlaces.clear();
}

void TrendsViewer::setRefreshPeriod(int seconds)
{
    // Zero or a negative number keeps the old period, but the timer is restarted all the same.
    if (seconds > 0)
        m_refreshPeriod = qMin(seconds, maxRefreshSeconds);
    restartTimer();
}

void TrendsViewer::stopTimer()
{
    m_timer->stop();
}

bool TrendsViewer::isTimerRunning() const
{
    return m_timer->isActive();
}

void TrendsViewer::restartTimer()
{
    m_timer->stop();
    m_timer->start(m_refreshPeriod * 1000);
}

void TrendsViewer::timerTick()
{
    // The timer keeps running while the button is off, so checking it again takes effect at the
    // next tick.
    if (m_autoButton->isChecked())
        refreshToNow();
}

void TrendsViewer::refreshToNow()
{
    m_windowEnd = WemClock::now();
    refreshTrends();
}

void TrendsViewer::setEndTime(const QDateTime &end)
{
    // An invalid time is accepted here; refreshTrends() replaces it with the present.
    m_windowEnd = end;
    refreshTrends();
}

void TrendsViewer::setCloseButtonVisible(bool visible)
{
    m_closeButton->setVisible(visible);
}

void TrendsViewer::setWindowSeconds(qint64 seconds)
{
    // Bounded while still 64 bits wide, so a huge length becomes maxWindowSeconds instead of being
    // cut by the cast.
    m_windowSeconds = int(qBound<qint64>(minWindowSeconds, seconds, maxWindowSeconds));
}

void TrendsViewer::changeDTFormat()
{
    auto ticker = m_plot->xAxis->ticker().dynamicCast<QCPAxisTickerDateTime>();
    if (ticker)
        ticker->setDateTimeFormat(m_dateFormatButton->isChecked() ? QStringLiteral("hh:mm:ss\ndd.MM.yyyy")
                                                                  : QStringLiteral("hh:mm:ss"));
    refreshTrends();
}

// Shortens the window to three quarters, whatever the name suggests: 3600 s gives 2700 s before
// bounding, with any fraction dropped. Nothing is read here; the next refreshTrends() uses the new
// length.
void TrendsViewer::incInterval()
{
    setWindowSeconds(qint64(m_windowSeconds * 0.75));
}

// Lengthens the window by half: 3600 s gives 5400 s before bounding. As in incInterval(), the next
// read applies it.
void TrendsViewer::decInterval()
{
    setWindowSeconds(qint64(m_windowSeconds * 1.5));
}

void TrendsViewer::editInterval()
{
    // The modal dialog runs an event loop in which the viewer itself may be deleted, so members
    // may be touched afterwards only if this pointer still holds.
    const QPointer<TrendsViewer> self(this);
    auto *dialog = new PeriodDialog(0, this);
    dialog->setPeriod(m_windowEnd.isValid() ? m_windowEnd : WemClock::now(), m_windowSeconds);
    const bool accepted = WemModal::exec(dialog) == QDialog::Accepted;
    // The dialog is a child of the viewer and was deleted along with it, so it must not be deleted
    // again here.
    if (!self)
        return;
    if (accepted)
        setWindowSeconds(dialog->periodSeconds());
    delete dialog;
    refreshTrends();
}

// Moves by one whole window, so the new one ends where the old began: 10:00 - 11:00 becomes 09:00
// - 10:00. With the auto button checked, the next timer tick brings the end back to now.
void TrendsViewer::goLeft()
{
    if (!m_windowEnd.isValid())
        m_windowEnd = WemClock::now();
    m_windowEnd = m_windowEnd.addSecs(-m_windowSeconds);
    refreshTrends();
}

void TrendsViewer::goRight()
{
    if (!m_windowEnd.isValid())
        m_windowEnd = WemClock::now();
    m_windowEnd = m_windowEnd.addSecs(m_windowSeconds);
    refreshTrends();
}

void TrendsViewer::editEndTime()
{
    const QPointer<TrendsViewer> self(this);
    SetTimeDialog dialog(this);
    dialog.setDateTime(m_windowEnd.isValid() ? m_windowEnd : WemClock::now());
    const bool accepted = WemModal::exec(&dialog) == QDialog::Accepted;
    if (!self || !accepted)
        return;
    m_windowEnd = dialog.dateTime();
    refreshTrends();
}

void TrendsViewer::refreshTrends()
{
    IWemTagHistory *history = tagHistory();
    if (!history)
        return;
    if (!m_windowEnd.isValid())
        m_windowEnd = WemClock::now();
    // Kept apart from the window's own end and length, which may change before the answer comes.
    // The label and the time axis must show the span that was really asked for.
    m_requestedEnd = m_windowEnd;
    m_requestedBegin = m_windowEnd.addSecs(-m_windowSeconds);
    QVector<TrendsViewerScale> scales;
    scales.reserve(m_tagNames.size());
    for (const QString &tag : qAsConst(m_tagNames)) {
        TrendsViewerScale scale;
        scale.places = m_tagPlaces.value(tag, 0);
        const int own = m_tagDivisors.value(tag, 0);
        // The tag's own divisor beats the window's: with 10 for the tag and 100 in the field, 10
        // is used; without one of its own, 100.
        scale.divisor = own > 1 ? own : (m_divisor > 1 ? m_divisor : 1);
        scales.append(scale);
    }
    // The callback holds its own copy of the scales and no pointer to the viewer, so the worker
    // shares no member with the GUI thread.
    m_loader->loadTags(history, m_tagNames, m_requestedBegin, m_requestedEnd,
                       [scales](const HistorySeries &series) {
                           return QVariant::fromValue(trendsViewerMakeCurves(series, scales));
                       });
}

void TrendsViewer::showStatus(const QString &text)
{
    m_statusLabel->setText(text);
    m_statusLabel->setVisible(!text.isEmpty());
}

void TrendsViewer::curvesLoaded(const QVariant &result, bool ok)
{
    // A good read also clears a message left by an earlier failure or a missing answer.
    showStatus(ok ? QString() : HistoryLoader::failedText());
    // A result without curves becomes an empty set: no graph is touched, so the old curves stay,
    // and the value axis falls back to 0..100.
    const TrendsViewerCurves curves = result.value<TrendsViewerCurves>();
    const int count = qMin(curves.data.size(), m_plot->graphCount());
    // The plot takes the shared container itself, without copying its points.
    for (int i = 0; i < count; ++i)
        m_plot->graph(i)->setData(curves.data.at(i));
    const double lowest = curves.lowest;
    const double highest = curves.highest;
    double lower = 0;
    double upper = 100;
    if (lowest <= highest) {
        // Rounded outwards to whole numbers: values from 2.3 to 7.8 give an axis of 2..8.
        lower = std::floor(lowest);
        upper = std::ceil(highest);
        // A constant series would ask for an empty range.
        if (upper - lower < 1) {
            // Only equal bounds get here, as both are whole numbers: a constant 5 gives 4..6,
            // while a constant 5.2 already has 5..6.
            lower -= 1;
            upper += 1;
        }
    }
    m_rangeLabel->setText(m_requestedBegin.toString(trendsRangeFormat) + QStringLiteral(" - ") +
                          m_requestedEnd.toString(trendsRangeFormat));
    // Seconds since the epoch, the unit in which the date ticker reads axis positions.
    m_plot->xAxis->setRange(double(m_requestedBegin.toSecsSinceEpoch()), double(m_requestedEnd.toSecsSinceEpoch()));
    m_plot->yAxis->setRange(lower, upper);
    m_plot->replot();
    // Emitted after a failed read too, but not when the loader reports no answer.
    emit trendsRefreshed();
}

void TrendsViewer::editRefreshTime()
{
    const QPointer<TrendsViewer> self(this);
    bool ok = false;
    const int seconds = WemModal::getInt(this, QStringLiteral("Изменение интервала обновления"),
                                         QStringLiteral("Время, 1..100 сек "), m_refreshPeriod, 1, 100, &ok);
    if (!self || !ok)
        return;
    m_refreshPeriod = seconds;
    // Started anew, so the new period counts from now and not from the last tick.
    restartTimer();
}

void TrendsViewer::updateDivisorValue()
{
    bool ok = false;
    // An empty field, a zero or a number too large for an int ends as divisor 1, and the field is
    // rewritten to show it. The curves change at the next read.
    const int value = m_divisorEdit->text().toInt(&ok, 10);
    m_divisor = ok && value > 0 ? value : 1;
    if (m_divisor == 1)
        m_divisorEdit->setText(QStringLiteral("1"));
    trendsViewerLastDivisor = m_divisor;
}

void TrendsViewer::print()
{
    printPlot(this, m_plot, m_plotTitle);
}

void TrendsViewer::exportToPdf()
{
    exportPlotToPdf(this, m_plot, m_plotTitle);
}

// The title is taken by value, so the page carries the one from the moment of the call even if
// clearTrends() empties m_plotTitle while the dialog is open.
void TrendsViewer::printPlot(QWidget *window, QCustomPlot *plot, QString title)
{
    const QPointer<QWidget> self(window);
    const QPointer<QCustomPlot> guard(plot);
    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(600);
    printer.setColorMode(QPrinter::Color);
    // Nothing is printed if the dialog is cancelled, or if the window or the plot was deleted
    // while it was open.
    if (!WemModal::printDialog(&printer, window) || !self || !guard)
        return;
    drawPlotPage(&printer, guard, title);
}

void TrendsViewer::exportPlotToPdf(QWidget *window, QCustomPlot *plot, QString title)
{
    const QPointer<QWidget> self(window);
    const QPointer<QCustomPlot> guard(plot);
    const QString fileName =
        WemModal::getSaveFileName(window, tr("Save File"), QStringLiteral("report.pdf"), tr("Pdf (*.pdf)"));
    // An empty name means that the file dialog was cancelled.
    if (!self || !guard || fileName.isEmpty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(600);
    printer.setColorMode(QPrinter::Color);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    // False means that the painter could not start on the file or could not finish it; the user is
    // told and the failure is logged.
    if (!drawPlotPage(&printer, guard, title)) {
        logError(QStringLiteral("Не удалось записать файл \"%1\".").arg(fileName), WEM_SENDER);
        WemModal::messageBox(self, QMessageBox::Warning, QStringLiteral("Сохранение в PDF"),
                             QStringLiteral("Не удалось записать файл \"%1\".").arg(fileName));
    }
}

int TrendsViewer::millimetersToPoint(float value, float convFactor)
{
    return int(std::round(value * convFactor));
}

bool TrendsViewer::drawPrintPage(QPrinter *printer)
{
    return drawPlotPage(printer, m_plot, m_plotTitle);
}

bool TrendsViewer::drawPlotPage(QPrinter *printer, QCustomPlot *plot, const QString &title)
{
    QCPPainter painter;
    if (!printer || !plot || !painter.begin(printer))
        return false;
    // Pixels per millimetre: 600 dpi / 25.4 is about 23.62, so the 10 mm margin below comes to 236
    // pixels.
    const float f = float(printer->resolution()) / 25.4f;
    const int m = millimetersToPoint(10, f);
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    const int usableWidth = page.width() - 2 * m;
    const int usableHeight = page.height() - 2 * m;
    QFont font(QStringLiteral("Verdana"), 12);
    painter.setFont(font);
    // The font is set in points, so its pixel height depends on the printer: 12 points are about
    // 100 pixels at 600 dpi. The text rows below are spaced by it.
    const int h = painter.fontInfo().pixelSize();
    // The title names the project's trend or suspension: printed within the display bound.
    painter.drawText(m, m + h, QStringLiteral("График: %1").arg(filetext::caption(title)));
    // Baseline of the second row, one and a half text heights under the first: with m = 236 and h
    // = 100 the rows stand at 336 and 486.
    const int y2 = m + h + h / 2 + h;
    const QDateTime lower = QDateTime::fromSecsSinceEpoch(qint64(plot->xAxis->range().lower));
    const QDateTime upper = QDateTime::fromSecsSinceEpoch(qint64(plot->xAxis->range().upper));
    painter.drawText(m, y2,
                     QStringLiteral("Интервал времени: %1 - %2")
                         .arg(lower.toString(trendsPrintFormat), upper.toString(trendsPrintFormat)));
    // At least 1, because both sizes are divisors in the scale below.
    const int plotWidth = qMax(1, plot->width());
    const int plotHeight = qMax(1, plot->height());
    // One factor for both directions keeps the plot's proportions, and the smaller one makes it
    // fit. The height left for it excludes the text: in the example 486 + 50 - 236 = 300 pixels
    // are taken.
    const double s = qMin(double(usableWidth) / plotWidth, double(usableHeight - (y2 + h / 2 - m)) / plotHeight);
    painter.scale(s, s);
    // The painter is already scaled, so the offsets are divided by s to land at the margin and
    // just under the text in printer pixels.
    painter.translate(std::trunc(m / s), std::trunc((y2 + h / 2) / s));
    // Drawn as vectors, so that the page is sharp at the printer's resolution; hairlines
    // get the width of a screen pixel, or a printer would draw them too thin to see.
    painter.setMode(QCPPainter::pmNonCosmetic);
    plot->toPainter(&painter, plotWidth, plotHeight);
    // end() is what finishes the output, so its result decides whether the page counts as written.
    return painter.end();
}

void TrendsViewer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Showing replaces an end set earlier, so setEndTime() has an effect only when called after
    // the viewer is shown.
    m_windowEnd = WemClock::now();
    refreshTrends();
    restartTimer();
}

void TrendsViewer::closeEvent(QCloseEvent *event)
{
    // The timer and the read stop even for an embedded viewer that lives on; showEvent() starts
    // both again.
    stopTimer();
    m_loader->cancel();
    QWidget::closeEvent(event);
    // Only a window of its own deletes itself; an embedded viewer belongs to its parent. The
    // deletion is put off because this handler is still running on the object.
    if (isWindow())
        deleteLater();
}
