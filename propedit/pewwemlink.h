#pragma once

#include "core/wemlink.h"

#include <QPointer>
#include <QWidget>

#include "core/component.h"
class QLabel;
class QPushButton;

// Cell editor of a link row: the target's name and a button "..." that opens the
// component chooser on the tree under root. A choice (the chooser's "0" too) becomes the
// link and emits commitData(); a cancelled chooser leaves the link and emits cancel().
class PewWemLink : public QWidget
{
    Q_OBJECT
public:
    PewWemLink(QWidget *parent, Component *root);

    WemLink link() const { return m_link; }
    void setLink(const WemLink &link);

    QLabel *label() const { return m_label; }
    QPushButton *chooseButton() const { return m_button; }

signals:
    void commitData();
    void cancel();

public slots:
    void selectComponent();

private:
    QLabel *m_label;
    QPushButton *m_button;
    WemLink m_link;
    QPointer<Component> m_root;
};
