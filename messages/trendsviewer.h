#pragma once

#include "messages/historyloader.h"

#include <QColor>
#include "core/guardedinterface.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <limits>

class IWemTagHistory;
class QCustomPlot;
class QIcon;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class WemTimer;

// The window that plots archived tag values against time: a time window of a given
// width ending at a given moment, one step curve per tag with a legend. The operator
// moves and resizes the window, lets it follow the clock, divides the values, prints
// the plot and saves it as PDF.
//
// Values are read off the GUI thread (HistoryLoader): the curves keep what they show
// until the new points come, and a newer window supersedes a read under way. A read that
// fails or gets no answer is said below the plot until a read comes back good.
class TrendsViewer : public QWidget
{
    Q_OBJECT
public:
    // Bounds of the window width in seconds: zooming stops there.
    static constexpr int minWindowSeconds = 10;
    static constexpr int maxWindowSeconds = 366 * 86400;
    // The longest refresh period: its milliseconds still fit the timer's int. A longer one
    // wrapped to another, down to a timer that fires without pause.
    static constexpr int maxRefreshSeconds = std::numeric_limits<int>::max() / 1000;

    explicit TrendsViewer(QWidget *parent = nullptr);
    ~TrendsViewer() override;

    // A parentless, application-modal viewer that deletes itself when closed; the caller
    // shows it and keeps no reference. It starts with the last divisor accepted in any
    // viewer.
    static TrendsViewer *createWindow(IWemTagHistory *history, const QString &title, bool showRefreshPeriodButton,
                                      int refreshPeriod);

    // One curve of a device's trend; a divisor above 1 divides its values. Places above
    // 0 are implied decimals (a sensor's point position): the values are divided by 10 to
    // that power instead, in double, however many.
    struct Curve
    {
        QString tag;
        QString legend;
        QColor colour;
        int divisor = 0;
        int places = 0;
    };
    // Shows the trend window of a device panel: no refresh-period button, a refresh every
    // second, the curves and the info text. Null, and nothing opened, while the history
    // is missing or not active.
    static TrendsViewer *showDeviceTrend(IWemTagHistory *history, const QString &title, const QList<Curve> &curves,
                                         const QString &infoText);

    void addGraph(const QString &tag, const QString &legend, const QColor &colour);
    // As addGraph; the tag's values are divided by the divisor when it is above 1.
    void addGraphWithDivisor(const QString &tag, const QString &legend, const QColor &colour, int divisor);
    // As addGraph; the tag's values carry `places` implied decimals when it is above 0.
    // Such a curve, as one with a divisor of its own, is not divided by the operator's.
    void addGraphWithPlaces(const QString &tag, const QString &legend, const QColor &colour, int places);
    // Appends the text (plain or our own HTML) below the plot and shows it.
    void appendInfoText(const QString &text);
    void clearTrends();
    // A period above 0 becomes the refresh period, at most maxRefreshSeconds; the timer
    // restarts in any case.
    void setRefreshPeriod(int seconds);
    int refreshPeriod() const { return m_refreshPeriod; }
    void stopTimer();
    bool isTimerRunning() const;
    void refreshToNow();
    void setEndTime(const QDateTime &end);
    void setPlotTitle(const QString &title) { m_plotTitle = title; }
    QString plotTitle() const { return m_plotTitle; }
    void setTagHistory(IWemTagHistory *history);
    IWemTagHistory *tagHistory() const;
    void setCloseButtonVisible(bool visible);

    QStringList tagNames() const { return m_tagNames; }
    int tagDivisor(const QString &tag) const { return m_tagDivisors.value(tag, 0); }
    int tagPlaces(const QString &tag) const { return m_tagPlaces.value(tag, 0); }
    int windowSeconds() const { return m_windowSeconds; }
    // The width of the window, kept between minWindowSeconds and maxWindowSeconds; it
    // shows at the next refresh.
    void setWindowSeconds(qint64 seconds);
    QDateTime windowEnd() const { return m_windowEnd; }
    int divisor() const { return m_divisor; }
    static int lastDivisor();

    QCustomPlot *plot() const { return m_plot; }
    QLabel *rangeLabel() const { return m_rangeLabel; }
    QLabel *infoLabel() const { return m_infoLabel; }
    // What went wrong with the latest read; empty and hidden while the reads come.
    QLabel *statusLabel() const { return m_statusLabel; }
    QLineEdit *divisorEdit() const { return m_divisorEdit; }
    QPushButton *autoRefreshButton() const { return m_autoButton; }
    QPushButton *refreshPeriodButton() const { return m_refreshPeriodButton; }
    QPushButton *dateFormatButton() const { return m_dateFormatButton; }
    QPushButton *closeButton() const { return m_closeButton; }
    // A read is under way or waits.
    bool isLoading() const { return m_loader->isBusy(); }

    // Draws the print page: the two header lines and the plot, scaled to the page.
    // False when nothing could be drawn on the printer (an unwritable PDF file).
    bool drawPrintPage(QPrinter *printer);

    // The same page for any plot: "График: " and the title, the interval of its time
    // axis, the plot scaled to the page.
    static bool drawPlotPage(QPrinter *printer, QCustomPlot *plot, const QString &title);
    // The print dialog over the window (600 dpi, colour), then the page of its plot.
    static void printPlot(QWidget *window, QCustomPlot *plot, QString title);
    // The save dialog ("report.pdf"), then the page as PDF; a file that cannot be
    // written is logged and shown.
    static void exportPlotToPdf(QWidget *window, QCustomPlot *plot, QString title);

signals:
    // The curves show the points of the latest read.
    void trendsRefreshed();

public slots:
    void changeDTFormat();
    void incInterval();
    void decInterval();
    void editInterval();
    void goLeft();
    void goRight();
    void editEndTime();
    void refreshTrends();
    void editRefreshTime();
    void print();
    void exportToPdf();
    void updateDivisorValue();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    static int millimetersToPoint(float value, float convFactor);
    void restartTimer();
    void timerTick();
    void curvesLoaded(const QVariant &result, bool ok);
    void showStatus(const QString &text);

    GuardedInterface<IWemTagHistory> m_history;
    QCustomPlot *m_plot = nullptr;
    QStringList m_tagNames;
    QMap<QString, int> m_tagDivisors;
    QMap<QString, int> m_tagPlaces;
    int m_windowSeconds = 1200;
    QDateTime m_windowEnd;
    int m_divisor = 1;
    int m_refreshPeriod = 1;
    QString m_plotTitle;
    QDateTime m_requestedBegin;
    QDateTime m_requestedEnd;
    HistoryLoader *m_loader = nullptr;
    WemTimer *m_timer = nullptr;
    QLabel *m_infoLabel = nullptr;
    QLabel *m_rangeLabel = nullptr;
    QLabel *m_statusLabel = nullptr;
    QLineEdit *m_divisorEdit = nullptr;
    QPushButton *m_autoButton = nullptr;
    QPushButton *m_refreshPeriodButton = nullptr;
    QPushButton *m_dateFormatButton = nullptr;
    QPushButton *m_closeButton = nullptr;
};
