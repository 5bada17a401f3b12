#pragma once

#include "core/filetext.h"
#include "visual/visvarinputbase.h"

#include <QRadioButton>

// The radio button of a VisRadioButton: every click is reported as a choice, whatever
// mark the button shows afterwards; the visual, not Qt, keeps the siblings exclusive. It
// keeps its caption whole and lays out only the first filetext::maxCaption characters;
// the property stands over QRadioButton's for the script's "rbtn.text".
class VisRadioButtonWdg : public QRadioButton
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    explicit VisRadioButtonWdg(QWidget *parent = nullptr);

    // The whole caption; QRadioButton::text() gives what is shown.
    QString text() const { return m_caption.whole(QRadioButton::text()); }
    void setText(const QString &text);

signals:
    void sendCommand(bool checked);

public slots:
    void sendActive() { emit sendCommand(true); }

private:
    filetext::ShownCaption m_caption;
};

// A choice among the radio buttons of one container: a click writes 1 into its variable
// and 0 into those of every other radio button in the same container. The refresh shows
// the mark from the variable (checked while it is above 0). The script sees "rbtn".
class VisRadioButton : public VisVarInputBase
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QPoint pos READ pos WRITE setPos)
    Q_PROPERTY(QSize size READ size WRITE setSize)
    Q_PROPERTY(QFont font READ font WRITE setFont STORED hasOwnFont)
    Q_PROPERTY(QStringList script READ script WRITE setScript)
    Q_PROPERTY(WemLink eqVarSet READ eqVarSet WRITE setEqVarSet)
    Q_PROPERTY(int varIndex READ varIndex WRITE setVarIndex)
    Q_PROPERTY(WemLink controller READ controller WRITE setController)
    Q_PROPERTY(QString ctrlInfo READ ctrlInfo WRITE setCtrlInfo)
public:
    Q_INVOKABLE explicit VisRadioButton(QObject *parent = nullptr);

    VisRadioButtonWdg *radioWdg() const { return m_radio; }
    QString text() const;

    void copyContentTo(Component *target) override;

public slots:
    void setText(QString text);
    // True: the controller step, then 1 into the variable and 0 into the siblings'.
    // False: 0 into the variable, without asking the controller.
    void setChecked(bool checked);

protected:
    QStringList captionTexts() const override { return {text()}; }
    void showValue(int value) override;

private:
    QPointer<VisRadioButtonWdg> m_radio;
};
