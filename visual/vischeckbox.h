#pragma once

#include "core/filetext.h"
#include "visual/visvarinputbase.h"

#include <QCheckBox>

// The check box of a VisCheckBox: it reports the operator's ticks, not the ones the
// refresh makes. It keeps its caption whole and lays out only the first
// filetext::maxCaption characters; the property stands over QCheckBox's for the script's
// "cbx.text".
class VisCheckBoxWdg : public QCheckBox
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    explicit VisCheckBoxWdg(QWidget *parent = nullptr);

    // The whole caption; QCheckBox::text() gives what is shown.
    QString text() const { return m_caption.whole(QCheckBox::text()); }
    void setText(const QString &text);

    // Shows the state without reporting it; nothing when it is shown already.
    void showValue(bool checked);

signals:
    void sendNewValue(bool arg);

public slots:
    void valueChanged(bool arg);

private:
    bool m_ownChange = false;
    filetext::ShownCaption m_caption;
};

// A check box on one variable: ticked writes 1, cleared writes 0, after the controller's
// doAction agrees. The refresh ticks it while the variable is above 0.
// The script sees "cbx".
class VisCheckBox : public VisVarInputBase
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
    Q_INVOKABLE explicit VisCheckBox(QObject *parent = nullptr);

    VisCheckBoxWdg *checkWdg() const { return m_check; }
    QString text() const;
    bool isChecked() const;

    void copyContentTo(Component *target) override;

public slots:
    void setText(QString text);
    void setNewValue(bool arg);

protected:
    QStringList captionTexts() const override { return {text()}; }
    void showValue(int value) override;

private:
    QPointer<VisCheckBoxWdg> m_check;
};
