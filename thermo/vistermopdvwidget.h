#pragma once

#include <QVector>
#include <QWidget>

// The column of one suspension: a cell per sensor, the last sensor on top, each with the
// temperature text and colours of the thermometry scale at the display step.
class VisTermoPdvWidget : public QWidget
{
    Q_OBJECT
public:
    explicit VisTermoPdvWidget(QWidget *parent = nullptr);

    int style() const { return m_style; }
    void setStyle(int style) { m_style = style; }
    int sensorCount() const { return m_values.size(); }
    // Below 1 becomes 1; every cell shows "no source" until the next refresh; repaints.
    void setSensorCount(int count);
    int freshTime() const { return m_freshTime; }
    void setFreshTime(int time) { m_freshTime = time; }
    float precision() const { return m_precision; }
    void setPrecision(float precision) { m_precision = precision; }
    // Degrees or status codes, sensor 0 first.
    QVector<float> values() const { return m_values; }
    void setValue(int sensor, float value);

signals:
    void mouseDoubleClick();
    void mouseRelease();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_style = 0;
    int m_freshTime = 1800;
    float m_precision = 1.0f;
    QVector<float> m_values;
};
