#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

// The bold name of a unit on the scheme, turned by a quarter or half turn where the
// unit lies that way, with two frames: the cyan outer one marks manual control, the
// yellow inner one a blocked unit. The owners set the two marks and repaint.
// The name comes from the project file: the widget keeps it whole and measures and paints
// only its first filetext::maxCaption characters.
class VisMachLabelWidget : public QWidget
{
    Q_OBJECT
public:
    explicit VisMachLabelWidget(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);

    QFont font() const { return QWidget::font(); }
    void setFont(const QFont &font);

    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);

    double angle() const { return m_angle; }
    // 0, 90, 180 and 270 are the angles the scheme uses.
    void setAngle(double angle);

    // The Window brush of the current colour group.
    QColor backgroundColor() const;
    // Every colour group; the owner decides whether the background is filled.
    void setBackgroundColor(const QColor &color);

    // Measures the text with the widget font and fixes the widget size around it (the
    // sides exchanged for a quarter turn).
    void measureText();
    int textWidth() const { return m_textWidth; }
    int textHeight() const { return m_textHeight; }

    bool blockedMark = true;
    bool manualMark = true;

signals:
    void mouseRelease();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_text = QStringLiteral("?");
    QString m_shown = m_text;
    QColor m_textColor = Qt::white;
    double m_angle = 0;
    int m_textWidth = 0;
    int m_textHeight = 0;
};
