#pragma once

#include "core/guardedinterface.h"
#include "messages/historyloader.h"
#include "thermo/iwemtermohistory.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

class QComboBox;
class QCustomPlot;
class QLabel;
class QPrinter;
class QPushButton;
class VisActiveFrame;
class WemTimer;

// The temperature history of one suspension: a curve per sensor over an interval that
// ends at a chosen moment. The operator moves and scales the interval, lets it follow
// the clock, hides and shows curves in the legend, changes the drawing style and the
// time labels, prints the plot or saves it as PDF.
//
// The history is read off the GUI thread (HistoryLoader, through the provider's gate
// where it has one): the curves keep what they show until the new points come.
class VisTermoHistoryDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int sensorCount = 6;
    enum Style { Lines = 0, Points = 1, LinesAndPoints = 2 };

    explicit VisTermoHistoryDialog(QWidget *parent = nullptr);
    ~VisTermoHistoryDialog() override;

    // A parentless, application-modal dialog of the suspension, titled with its name,
    // that deletes itself when closed; the caller shows it. Only the suspension's
    // `sensors` are read (all six when it is not known, below 0): the archive holds 0
    // where it has none, which is no reading.
    static VisTermoHistoryDialog *create(IWemTermoHistory *history, const QString &pdvName, float precision,
                                         int sensors = -1);

    void setEndTime(const QDateTime &end);
    // A value above 0 becomes the period; the timer restarts in any case.
    void setRefreshPeriod(int seconds);
    void stopTimer();
    // Paints legend frame `index` when there is one.
    void setSensorColor(int index, const QColor &color);

    QString pdvName() const { return m_pdvName; }
    float precision() const { return m_precision; }
    // The sensors read of the suspension: its count, at most six.
    int pdvSensorCount() const { return m_pdvSensors; }
    int intervalSeconds() const { return m_interval; }
    QDateTime endTime() const { return m_endTime; }
    int refreshPeriod() const { return m_refreshPeriod; }
    bool isTimerRunning() const;
    int style() const { return m_style; }
    // A read is under way or waits.
    bool isLoading() const { return m_loader->isBusy(); }

    QCustomPlot *plot() const { return m_plot; }
    // The legend: sensors 1 to 6, then "Все".
    QList<VisActiveFrame *> sensorFrames() const { return m_frames; }
    QPushButton *autoUpdateButton() const { return m_autoButton; }
    QPushButton *timeLabelsButton() const { return m_dateFormatButton; }
    QPushButton *refreshPeriodButton() const { return m_refreshPeriodButton; }
    QLabel *autoUpdateLabel() const { return m_autoLabel; }
    QLabel *intervalLabel() const { return m_intervalLabel; }
    QComboBox *styleBox() const { return m_styleBox; }

    // The printed page: title, interval and the plot scaled to the page.
    bool drawPrintPage(QPrinter *printer);

signals:
    // The curves show the points of the latest read.
    void trendsRefreshed();

public slots:
    void autoUpdate();
    void refresh();
    void changeDTFormat();
    void refreshTrends();
    void incInterval();
    void decInterval();
    void editInterval();
    void goLeft();
    void goRight();
    void editEndTime();
    void editRefreshTime();
    void print();
    void exportToPdf();
    void colorFrameClicked(VisActiveFrame *activeFrame);
    void changeSensorSost(VisActiveFrame *activeFrame, bool active);
    void changeStyle(int idx);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildSensorFrames();
    void initGraphs();
    void applyStyle();
    void restartTimer();
    void setInterval(qint64 seconds);
    void pointsLoaded(const HistorySeries &series, bool ok);

    GuardedInterface<IWemTermoHistory> m_history;
    HistoryLoader *m_loader = nullptr;
    WemTimer *m_timer = nullptr;
    QCustomPlot *m_plot = nullptr;
    int m_interval = 1200;
    QDateTime m_endTime;
    QDateTime m_requestedBegin;
    QDateTime m_requestedEnd;
    int m_refreshPeriod = 10;
    QString m_pdvName;
    float m_precision = 1.0f;
    int m_pdvSensors = sensorCount;
    QList<VisActiveFrame *> m_frames;
    QList<QColor> m_colors;
    int m_style = Lines;
    QPushButton *m_autoButton = nullptr;
    QPushButton *m_refreshPeriodButton = nullptr;
    QPushButton *m_dateFormatButton = nullptr;
    QLabel *m_autoLabel = nullptr;
    QLabel *m_intervalLabel = nullptr;
    QComboBox *m_styleBox = nullptr;
};
