#pragma once

#include "admin/treeitemobjects.h"
#include "core/wemlink.h"

#include <QFrame>
#include <QList>
#include <QPointer>

class EqTermoMbST5;
class EqTermoSK;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class WemTimer;

// The silos and their ST5 modules. A silo's page makes the tag server's configuration
// text for it and finds a suspension by name; a module's page runs the live test: its
// chosen suspension is forced (the other modules held in normal polling) every 500 ms
// while the module stays selected. Any change of selection and leaving the panel put
// every module back to normal mode, and so does the page's end while its test runs.
class VisAETermoST5Wdg : public QFrame
{
    Q_OBJECT
public:
    static constexpr int refreshMs = 500;

    explicit VisAETermoST5Wdg(QWidget *parent = nullptr);
    ~VisAETermoST5Wdg() override;

    void loadSilos(const WemLinkList &silos);

    QTreeWidget *tree() const { return m_tree; }
    QStackedWidget *lowerStack() const { return m_lower; }
    QPlainTextEdit *configView() const { return m_config; }
    QComboBox *typeBox() const { return m_type; }
    QLineEdit *resistanceEdit() const { return m_r0; }
    QLineEdit *lineResistanceEdit() const { return m_rLine; }
    QLineEdit *searchEdit() const { return m_search; }
    QPushButton *configButton() const { return m_makeConfig; }
    QPushButton *searchButton() const { return m_find; }
    QLabel *captionLabel() const { return m_caption; }
    QPushButton *suspensionButton(int i) const { return m_buttons.value(i); }
    QTableWidget *testTable() const { return m_table; }
    EqTermoMbST5 *currentModule() const;
    int suspension() const { return m_pdv; }
    bool isTesting() const;

public slots:
    void fixChanges();

private slots:
    void itemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void createKvCfg();
    void findPdv();
    void moduleTest();
    void btnPdvClicked();
    void refreshTest();

private:
    void buildSiloPage();
    void buildModulePage();
    void buildTestPage();
    void resetModes();

    QTreeWidget *m_tree;
    QStackedWidget *m_detail;
    QPlainTextEdit *m_config;
    QStackedWidget *m_lower;
    QSplitter *m_splitter;
    QWidget *m_siloPage = nullptr;
    QLabel *m_siloTitle = nullptr;
    QComboBox *m_type = nullptr;
    QLineEdit *m_r0 = nullptr;
    QLineEdit *m_rLine = nullptr;
    QLineEdit *m_search = nullptr;
    QPushButton *m_makeConfig = nullptr;
    QPushButton *m_find = nullptr;
    QWidget *m_modulePage = nullptr;
    QLabel *m_moduleTitle = nullptr;
    QLabel *m_modulePath = nullptr;
    QWidget *m_testPage = nullptr;
    QLabel *m_caption = nullptr;
    QList<QPushButton *> m_buttons;
    QTableWidget *m_table = nullptr;
    QList<QPointer<EqTermoMbST5>> m_modules;
    // The silos and modules behind the tree's items.
    TreeItemObjects m_objects;
    QPointer<EqTermoMbST5> m_module;
    int m_pdv = 0;
    WemTimer *m_timer;
};
