#pragma once

#include <QColor>
#include <QString>
#include <QVector>
#include <QWidget>

class ColorSchemItem;

// The column of a thermo-suspension: one cell per sensor, the last sensor on top, each
// filled with its temperature's colour and showing it at the display step. A value out
// of range (beyond +-999 degrees, the fillers among them) is crossed out, yellow, or red
// with the module's error flag set, as is every cell while the flag is set; a stale or
// unknown measurement age shows " ? " on white.
class VisTPdvWidget : public QWidget
{
    Q_OBJECT
public:
    explicit VisTPdvWidget(QWidget *parent = nullptr);

    float precision() const { return m_precision; }
    void setPrecision(float precision) { m_precision = precision; }
    int style() const { return m_style; }
    void setStyle(int style) { m_style = style; }
    int sensorCount() const { return m_values.size(); }
    // Below 1 becomes 1; every value starts again as the out-of-range 10000; repaints.
    void setSensorCount(int count);
    int freshTime() const { return m_freshTime; }
    void setFreshTime(int time) { m_freshTime = time; }
    int age() const { return m_age; }
    void setAge(int age) { m_age = age; }
    int errorFlag() const { return m_errorFlag; }
    void setErrorFlag(int flag) { m_errorFlag = flag; }
    // Raw values, tenths of a degree, sensor 0 first.
    QVector<float> values() const { return m_values; }
    float *valueData() { return m_values.data(); }
    const QList<ColorSchemItem *> &scale() const { return m_scale; }

    // The colour of a temperature (degrees): the first step whose bound is not below it,
    // the last step above them all.
    QColor scaleColor(float t) const;
    // The text of a temperature in degrees: "КЗ" from -50 down, "ОБР" from 120 up, else
    // the value truncated toward zero to the step.
    static QString cellText(float t, float precision);

signals:
    void mouseDoubleClick();
    void mouseRelease();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    float m_precision = 1.0f;
    int m_style = 0;
    int m_freshTime = 1800;
    int m_age = 0;
    int m_errorFlag = 0;
    QVector<float> m_values;
    QList<ColorSchemItem *> m_scale;
};
