#pragma once

#include "core/numbertext.h"
#include "visual/visindicatorbase.h"
#include "visual/visscript.h"

#include <QStringList>

class VisLabelWdg;

// The scheme label: a framed text whose script ("lbl" the widget, "obj" the label) sets
// its text and colours at every refresh from a variable set or a parameter set. A click
// opens the parameters and the active messages (the indicator activation); the label
// emits activated() only when a stored action or its script does, which is what the
// parameter table panel listens to.
class VisLabel : public VisIndicatorBase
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
    Q_PROPERTY(bool wordWrap READ wordWrap WRITE setWordWrap)
    Q_PROPERTY(QStringList script READ script WRITE setScript)
    Q_PROPERTY(WemLink eqVarSet READ eqVarSet WRITE setEqVarSet)
    Q_PROPERTY(WemLink eqParameters READ eqParameters WRITE setEqParameters)
    Q_PROPERTY(int parameterIndex READ parameterIndex WRITE setParameterIndex)
    Q_PROPERTY(WemLink controller READ controller WRITE setController)
    Q_PROPERTY(QString ctrlInfo READ ctrlInfo WRITE setCtrlInfo)
    Q_PROPERTY(WemLink eqMessages READ eqMessages WRITE setEqMessages)
public:
    Q_INVOKABLE explicit VisLabel(QObject *parent = nullptr);

    VisLabelWdg *labelWdg() const;
    QStringList script() const { return m_script.lines(); }
    const VisScript &scriptRunner() const { return m_script; }

    // The base start, then the script with the globals "lbl" and "obj".
    void start(ProcessController *controller) override;
    void workStop() override;
    // The name part is also replaced in the text and in ctrlInfo.
    void replaceInName(const QString &from, const QString &to, int flags) override;
    void matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result) override;
    // To another label: the frame, the text, the word wrap, the script and the links;
    // not the children and the actions.
    void copyContentTo(Component *target) override;

public:
    // The overloads taking 0xRRGGBB below must not hide the colour setters.
    using VisIndicatorBase::setBackgroundColor;
    using VisIndicatorBase::setTextColor;

public slots:
    // Runs the script.
    void refreshState() override;
    void setTextColor(uint rgb) { setTextRgb(rgb); }
    void setBackgroundColor(uint rgb) { setBackgroundRgb(rgb); }
    void setText(QString text) { setWidgetText(text); }
    void setWordWrap(bool on) { setWidgetWordWrap(on); }
    void move(int x, int y) { moveWidget(x, y); }
    void resize(int w, int h) { resizeWidget(w, h); }
    void setScript(QStringList lines) { m_script.setLines(lines); }
    void setEqVarSet(WemLink link) { setVarSetLink(link); }
    void setEqMessages(WemLink link) { setMessagesLink(link); }
    // v in fixed notation with prec decimals.
    QString FloatToStr(double v, int prec) { return numbertext::fixed(v, prec); }

private:
    VisScript m_script;
};
