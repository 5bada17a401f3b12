#pragma once

#include "admin/treeitemobjects.h"
#include "core/wemlink.h"

#include <QFrame>
#include <QList>
#include <QPointer>

class EqTermoMbST5;
class EqTermoSK;
class ProcessController;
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
class VisualProject;
class WemTimer;

// The silos and their ST5 modules. A silo's page makes the tag server's configuration
// text for it and finds a suspension by name; a module's page runs the live test: its
// chosen suspension is forced (the other modules held in normal polling) every 500 ms
// while the module stays selected. Any change of selection and leaving the panel put
// every module back to normal mode while the test runs, and so does the page's end.
//
// The test commands the plant: it starts only for a logged-in user with the
// administration right (after the card the user's rules ask for), whatever road opened
// the settings, and its start, each change of the forced suspension and its end are
// journalled before they are written.
class VisAETermoST5Wdg : public QFrame
{
    Q_OBJECT
public:
    static constexpr int refreshMs = 500;

    explicit VisAETermoST5Wdg(QWidget *parent = nullptr);
    ~VisAETermoST5Wdg() override;

    void loadSilos(const WemLinkList &silos);
    // The project whose user the test asks for the right, and the controller whose
    // message store journals it; neither owned. Without a project no test runs.
    void setRunContext(VisualProject *project, ProcessController *controller);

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
    // Ends the test of this page: every module back to normal mode. Nothing when no test
    // runs: another station may be forcing the modules.
    void resetModes();
    // The user's right to force the modules; the refusal is told. It may run modal
    // windows (the card wait, the refusal).
    bool testPermitted(bool askCard);
    // Forces another suspension of the module under test.
    void forceSuspension(int index);
    void journal(EqTermoMbST5 *module, const QString &text);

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
    // The module whose test runs (the selection may already have moved on).
    QPointer<EqTermoMbST5> m_tested;
    int m_pdv = 0;
    QPointer<VisualProject> m_project;
    QPointer<ProcessController> m_controller;
    WemTimer *m_timer;
};
