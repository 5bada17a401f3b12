#pragma once

#include "visual/vissubuniteditor.h"

#include <QPointer>

#include <functional>

class EqDA301;
class QActiveLabel;
class QFrame;
class QPushButton;
class QWidget;

// The sub-panel of a grain moistener in the unit control panel: eleven values of the
// moistener, four of them set by a click on the value (required moisture, the two
// calibration values and the programme), and the start, stop and zeroing commands, each
// a toggle. Every command and set-point takes the machine panel's road (sendCommand):
// the rights check with the machine's right word of the like command ("Уставка~…" for a
// set-point, asked before the value), the confirmation of a start, and the journal
// record, with the value set, before it is queued.
class VisDA301Editor : public VisSubUnitEditor
{
    Q_OBJECT
public:
    // The rows of the value table, top down.
    enum Row {
        InputDampnessRow,
        TemperatureRow,
        ProductFlowRow,
        WaterFlowRow,
        ProductAmountRow,
        WaterAmountRow,
        RequiredDampnessRow,
        AbsoluteWeightRow,
        Calibration10Row,
        Calibration09Row,
        ProgrammeRow,
        RowCount
    };

    explicit VisDA301Editor(QObject *parent = nullptr);
    ~VisDA301Editor() override;

    QWidget *panelWidget() const;
    // Binds the moistener (not owned) and sets the title.
    void setEquipment(EqDA301 *device);
    EqDA301 *equipment() const { return m_equipment; }
    void refreshState() override;

    QActiveLabel *titleLabel() const { return m_titleLabel; }
    QActiveLabel *valueLabel(int row) const { return m_valueLabels[row]; }
    static QString caption(int row);
    QPushButton *startButton() const { return m_startButton; }
    QPushButton *stopButton() const { return m_stopButton; }
    QPushButton *zeroButton() const { return m_zeroButton; }

    // Programmes 0 to 9 keep the calibration as a signed byte: raw 206 to 255 stand for
    // -50 to -1; other raw values are taken as they are.
    static int signedCalibration(int raw);
    // The raw byte for a signed calibration in tenths (-50 to 50).
    static int calibrationByte(int tenths);

private slots:
    void setInputDampness();
    void setTemperature();
    void setProductFlow();
    void setWaterFlow();
    void setProductAmount();
    void setWaterAmount();
    void setRequiredDampness();
    void setAbsoluteWeight();
    void setCalibration10();
    void setCalibration09();
    void setProgramme();
    void setStart();
    void setStop();
    void setZero();

private:
    // Asks the operator a set-point for the moistener: the value to queue and its text
    // for the journal; false when cancelled or refused.
    using SetPointEntry = std::function<bool(EqDA301 *device, int *value, QString *shown)>;

    // Whether a value for the moistener's tag (an EqDA301::Tag) can go out now; tells the
    // operator when not. `computed`: the value is computed from the register itself,
    // which must then have been read since the link came back.
    bool tagReachable(EqDA301 *device, int tag, bool computed = false) const;
    // A set-point of the row for the tag, queued with `set` once entered.
    void sendSetPoint(int row, int tag, void (EqDA301::*set)(int), const SetPointEntry &enter);
    static const char *setPointRightWord(int tag);
    enum Toggle { StartToggle, StopToggle, ZeroToggle };
    // The toggle of its command register.
    void sendToggle(int toggle);
    // askDecimal, then tenthsWithin [low, high]; false when cancelled, refused or the
    // panel went meanwhile.
    bool enterTenths(int row, double preset, double minimum, double maximum, int low, int high, int *tenths);
    // Asks a value with one decimal in the row's dialog; true with the entry accepted.
    bool askDecimal(int row, double preset, double minimum, double maximum, double *entry) const;
    // The entry in tenths when it lies within [minimum, maximum] tenths; otherwise the
    // operator is told the range and the answer is false.
    bool tenthsWithin(int row, double entry, int minimum, int maximum, int *tenths) const;
    void refuseOutOfRange(int row, const QString &entry, const QString &minimum, const QString &maximum) const;

    QPointer<EqDA301> m_equipment;
    // Released with deleteLater(): the unit panel's layout may hold it.
    QPointer<QFrame> m_panel;
    QActiveLabel *m_titleLabel;
    QActiveLabel *m_valueLabels[RowCount];
    QPushButton *m_startButton;
    QPushButton *m_stopButton;
    QPushButton *m_zeroButton;
};
