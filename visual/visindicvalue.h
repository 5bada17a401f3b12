#pragma once

#include "visual/visframedlabel.h"
#include "visual/visindicatorbase.h"

#include <QStringList>
#include <QVector>

// The widget of the value indicator: "0" centred in a sunken panel.
class VisIndicValueWdg : public VisFramedLabel
{
    Q_OBJECT
public:
    explicit VisIndicValueWdg(QWidget *parent = nullptr);
};

// One variable of a variable set, shifted and scaled when asked, coloured by the value
// ranges of its colour map: lines "low;high;text colour;background colour", of which the
// last one whose range holds the value applies. A click opens the parameters and the
// active messages.
class VisIndicValue : public VisIndicatorBase
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QPoint pos READ pos WRITE setPos)
    Q_PROPERTY(QSize size READ size WRITE setSize)
    Q_PROPERTY(QFont font READ font WRITE setFont STORED hasOwnFont)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(bool autoFillBackground READ autoFillBackground WRITE setAutoFillBackground)
    Q_PROPERTY(QFrame::Shadow shadow READ shadow WRITE setShadow)
    Q_PROPERTY(QFrame::Shape shape READ shape WRITE setShape)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(WemLink eqVarSet READ eqVarSet WRITE setEqVarSet)
    Q_PROPERTY(int varIndex READ varIndex WRITE setVarIndex)
    Q_PROPERTY(float offset READ offset WRITE setOffset)
    Q_PROPERTY(float multiplier READ multiplier WRITE setMultiplier)
    Q_PROPERTY(int precision READ precision WRITE setPrecision)
    Q_PROPERTY(QStringList colorMap READ colorMap WRITE setColorMap)
    Q_PROPERTY(WemLink eqParameters READ eqParameters WRITE setEqParameters)
    Q_PROPERTY(int parameterIndex READ parameterIndex WRITE setParameterIndex)
    Q_PROPERTY(WemLink controller READ controller WRITE setController)
    Q_PROPERTY(QString ctrlInfo READ ctrlInfo WRITE setCtrlInfo)
    Q_PROPERTY(WemLink eqMessages READ eqMessages WRITE setEqMessages)
public:
    Q_INVOKABLE explicit VisIndicValue(QObject *parent = nullptr);

    int varIndex() const { return m_varIndex; }
    float offset() const { return m_offset; }
    float multiplier() const { return m_multiplier; }
    int precision() const { return m_precision; }
    QStringList colorMap() const { return m_colorMap; }

    // To another value indicator: the text and everything else.
    void copyContentTo(Component *target) override;

public:
    // The overloads taking 0xRRGGBB below must not hide the colour setters.
    using VisIndicatorBase::setBackgroundColor;
    using VisIndicatorBase::setTextColor;

public slots:
    void refreshState() override;
    void setTextColor(uint rgb) { setTextRgb(rgb); }
    void setBackgroundColor(uint rgb) { setBackgroundRgb(rgb); }
    void setText(QString text) { setWidgetText(text); }
    void move(int x, int y) { moveWidget(x, y); }
    void resize(int w, int h) { resizeWidget(w, h); }
    void setEqVarSet(WemLink link) { setVarSetLink(link); }
    void setVarIndex(int index) { m_varIndex = index; }
    void setOffset(float offset) { m_offset = offset; }
    void setMultiplier(float multiplier) { m_multiplier = multiplier; }
    void setPrecision(int precision) { m_precision = precision; }
    void setColorMap(QStringList lines);
    void setEqMessages(WemLink link) { setMessagesLink(link); }

private:
    struct ColorRange
    {
        double low;
        double high;
        // Invalid for a name the colour parser does not know: that colour stays.
        QColor text;
        QColor background;
    };
    const QVector<ColorRange> &colorRanges();

    int m_varIndex = 0;
    float m_offset = 0;
    float m_multiplier = 1;
    int m_precision = 0;
    QStringList m_colorMap{QString()};
    // The map's lines read once after every change of the map.
    QVector<ColorRange> m_ranges;
    bool m_rangesRead = false;
};
