#pragma once

#include "core/numbertext.h"
#include "visual/visframedlabel.h"
#include "visual/visindicatorbase.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

// The widget of the message-case indicator: "TEXT" centred in a sunken panel.
class VisMsgCaseWdg : public VisFramedLabel
{
    Q_OBJECT
public:
    explicit VisMsgCaseWdg(QWidget *parent = nullptr);
};

// One rule of the message-case indicator, read from a line
// "variable||operator||value||text[||text colour[||background colour]]".
struct MsgCaseRule
{
    enum Operator {
        Equal = 0,      // "="
        NotEqual = 1,   // "!="
        AtLeast = 2,    // ">="
        AtMost = 3,     // "<="
        NoBitOf = 4,    // "&&": no bit of the value is set in the variable
        SomeBitOf = 5,  // "!&&": some bit of the value is set in the variable
    };

    int op = Equal;
    int varIndex = 0;
    int value = 0;
    QString text;
    // Invalid for a colour name that cannot be read: that colour is left as it is.
    QColor textColor;
    QColor backgroundColor;

    bool holds(int variable) const;
    // The code of an operator text; -1 for none of the six.
    static int operatorCode(const QString &text);
};

// One of several texts, each with its colours, chosen by rules over the variables of a
// variable set: the first rule that holds decides. The rules are read at the start of
// work; a line with an unknown operator is left out and logged. A click opens the
// parameters and the active messages.
class VisMsgCase : public VisIndicatorBase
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
    Q_PROPERTY(QStringList messageRules READ messageRules WRITE setMessageRules)
    Q_PROPERTY(WemLink eqVarSet READ eqVarSet WRITE setEqVarSet)
    Q_PROPERTY(WemLink eqParameters READ eqParameters WRITE setEqParameters)
    Q_PROPERTY(int parameterIndex READ parameterIndex WRITE setParameterIndex)
    Q_PROPERTY(WemLink controller READ controller WRITE setController)
    Q_PROPERTY(QString ctrlInfo READ ctrlInfo WRITE setCtrlInfo)
    Q_PROPERTY(WemLink eqMessages READ eqMessages WRITE setEqMessages)
public:
    Q_INVOKABLE explicit VisMsgCase(QObject *parent = nullptr);

    QStringList messageRules() const { return m_messageRules; }
    // The rules read at the last start.
    const QList<MsgCaseRule> &rules() const { return m_rules; }
    // Reads the rule lines; the colours a line leaves out are the widget's of now.
    void parseRules();

    // The base start, then the rules.
    void start(ProcessController *controller) override;
    // The name part is also replaced in the text and in ctrlInfo.
    void replaceInName(const QString &from, const QString &to, int flags) override;
    void matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result) override;
    // To another message-case indicator: the text, the word wrap and everything else.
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
    void setWordWrap(bool on) { setWidgetWordWrap(on); }
    void move(int x, int y) { moveWidget(x, y); }
    void resize(int w, int h) { resizeWidget(w, h); }
    // Takes effect at the next start.
    void setMessageRules(QStringList lines) { m_messageRules = lines; }
    void setEqVarSet(WemLink link) { setVarSetLink(link); }
    void setEqMessages(WemLink link) { setMessagesLink(link); }
    QString FloatToStr(double v, int prec) { return numbertext::fixed(v, prec); }

private:
    QStringList m_messageRules;
    QList<MsgCaseRule> m_rules;
};
