#pragma once

#include "admin/treeitemobjects.h"
#include "core/wemlink.h"

#include <QFrame>
#include <QList>
#include <QPointer>

class ComPort;
class ComPortModule;
class CpmTermoMLN;
class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QSplitter;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class VisAEFrameTermoMLN;

// The serial lines and their modules in a tree, and the page of the selected one. The
// page's values are applied to the line or module when another item is selected or the
// panel is left, after "Сохранить изменения?" is answered "Да".
class VisAEComPortsWdg : public QFrame
{
    Q_OBJECT
public:
    explicit VisAEComPortsWdg(QWidget *parent = nullptr);

    // One item per line that is a ComPort, with one child per module of the line.
    void setPorts(const WemLinkList &ports);

    QTreeWidget *tree() const { return m_tree; }
    // Page 0 is the empty page shown while no item is current.
    QStackedWidget *pageStack() const { return m_pages; }
    QStackedWidget *lowerStack() const { return m_lower; }
    // Null until the page was first needed.
    QWidget *portPage() const { return m_portPage; }
    QWidget *modulePage() const { return m_modulePage; }
    QLabel *titleLabel() const;
    QComboBox *portCombo() const { return m_portName; }
    QCheckBox *portEnable() const { return m_portEnable; }
    QCheckBox *portEmulation() const { return m_portEmulation; }
    QSpinBox *moduleAddress() const { return m_address; }
    QCheckBox *moduleEnable() const { return m_moduleEnable; }
    QCheckBox *moduleEmulation() const { return m_moduleEmulation; }
    QSpinBox *moduleTimeOut() const { return m_timeOut; }
    // Null until an MLN module was first shown.
    VisAEFrameTermoMLN *termoFrame() const { return m_termo; }

public slots:
    // No item is current any more: the shown item's changes are applied (or dropped), and
    // a running sensor search or measurement ends.
    void fixChanges();

private slots:
    void itemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);

private:
    void buildPortPage();
    void buildModulePage();
    void showPort(ComPort *port);
    void showModule(ComPortModule *module);
    void showTermoFrame(CpmTermoMLN *module);
    void applyPortChanges(ComPort *port);
    void applyModuleChanges(ComPortModule *module);
    // Whether the administrator confirms the changes; false also when the page went
    // while the question was open.
    bool confirmChanges();
    void reportSaveFailure(const QString &name);

    QTreeWidget *m_tree = nullptr;
    QStackedWidget *m_pages = nullptr;
    QSplitter *m_splitter = nullptr;
    QWidget *m_portPage = nullptr;
    QLabel *m_portTitle = nullptr;
    QComboBox *m_portName = nullptr;
    QCheckBox *m_portEnable = nullptr;
    QCheckBox *m_portEmulation = nullptr;
    QWidget *m_modulePage = nullptr;
    QLabel *m_moduleTitle = nullptr;
    QSpinBox *m_address = nullptr;
    QCheckBox *m_moduleEnable = nullptr;
    QCheckBox *m_moduleEmulation = nullptr;
    QSpinBox *m_timeOut = nullptr;
    QStackedWidget *m_lower = nullptr;
    VisAEFrameTermoMLN *m_termo = nullptr;
    // The lines and modules behind the tree's items.
    TreeItemObjects m_objects;
};
