#pragma once

#include "visual/visvarinputbase.h"

#include <QComboBox>

// The combo box of a VisComboBox: it reports the operator's choices, not the index the
// refresh shows nor the changes a new item list makes.
class VisComboboxWdg : public QComboBox
{
    Q_OBJECT
public:
    explicit VisComboboxWdg(QWidget *parent = nullptr);

    // Shows the index without reporting it; nothing when it is shown already.
    void showValue(int index);
    // Replaces the items without reporting the index changes this makes.
    void replaceItems(const QStringList &items);

signals:
    void sendNewValue(int arg);

public slots:
    void valueChanged(int arg);

private:
    bool m_ownChange = false;
    bool m_filling = false;
};

// A choice of one item: the index of the item the operator picks (counted from 0) goes
// into the variable after the controller (confirmAction, then actionDone) agrees; the
// refresh shows the variable's item. The script sees "cbx".
class VisComboBox : public VisVarInputBase
{
    Q_OBJECT
    // The items are read without the file's indentation; the script keeps its own.
    Q_CLASSINFO("nameLists", "items")
    Q_PROPERTY(QStringList items READ items WRITE setItems)
    Q_PROPERTY(QPoint pos READ pos WRITE setPos)
    Q_PROPERTY(QSize size READ size WRITE setSize)
    Q_PROPERTY(QFont font READ font WRITE setFont STORED hasOwnFont)
    Q_PROPERTY(QStringList script READ script WRITE setScript)
    Q_PROPERTY(WemLink eqVarSet READ eqVarSet WRITE setEqVarSet)
    Q_PROPERTY(int varIndex READ varIndex WRITE setVarIndex)
    Q_PROPERTY(WemLink controller READ controller WRITE setController)
    Q_PROPERTY(QString ctrlInfo READ ctrlInfo WRITE setCtrlInfo)
public:
    Q_INVOKABLE explicit VisComboBox(QObject *parent = nullptr);

    VisComboboxWdg *comboWdg() const { return m_combo; }
    QStringList items() const;

    void copyContentTo(Component *target) override;

public slots:
    // Writes nothing to the plant, also while running: only the operator's choices do.
    void setItems(QStringList items);
    void setNewValue(int arg);

protected:
    QStringList captionTexts() const override { return items(); }
    void showValue(int value) override;

private:
    QPointer<VisComboboxWdg> m_combo;
    // As stored; the list shows each cut as a message quotes it.
    QStringList m_items;
};
