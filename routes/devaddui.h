#pragma once

#include "routes/structroots.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QCompleter;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// A small keyboard-driven window that walks through the device list of one route or group
// and edits one device at a time: its name from the mechanism catalogue, five flags, the
// transparency type and three delays; it adds a device at the end, deletes the current
// one and swaps it with a neighbour. It works on its host's list and tells the host every
// change through its signals; it never touches the database.
class DevAddUI : public QWidget
{
    Q_OBJECT
public:
    explicit DevAddUI(QWidget *parent = nullptr);
    ~DevAddUI() override;

    // The catalogue of valid names (its string list); not owned. Installs it on the name
    // field and starts following the operator's edits of the name.
    void setCompleter(QCompleter *completer);

    int currentIndex() const { return m_current; }
    bool isPending() const { return m_pending; }
    QLineEdit *nameField() const { return m_name; }
    QLabel *statusLabel() const { return m_status; }
    QLabel *previousLabel() const { return m_previous; }
    QLabel *nextLabel() const { return m_next; }
    QCheckBox *armoBox() const { return m_armo; }
    QCheckBox *prodBox() const { return m_prod; }
    QCheckBox *ctrlOnlyBox() const { return m_ctrlOnly; }
    QCheckBox *ctrlProdBox() const { return m_ctrlProd; }
    QCheckBox *soleOwnerBox() const { return m_soleOwner; }
    QSpinBox *prodStopBox() const { return m_prodStop; }
    QSpinBox *startBox() const { return m_start; }
    QSpinBox *stopBox() const { return m_stop; }
    QComboBox *transparencyBox() const { return m_transparency; }
    QPushButton *addButton() const { return m_addButton; }
    QPushButton *deleteButton() const { return m_delButton; }

signals:
    void updated_device(int row, StructRoots *device);
    void add_devAt(int position);
    void del_devAt(int position);
    void dev_nameChanged(QString name);
    void add_toDataBase();

public slots:
    void load_devs(QList<StructRoots *> *list, int start);
    void next_dev();
    void prev_dev();
    void first_dev();
    void last_dev();

private slots:
    void swap_withNext();
    void swap_withPrev();
    void add_newDev();
    void del_curDev();
    void prop_armo_changed(bool on);
    void prop_prod_changed(bool on);
    void prop_conly_changed(bool on);
    void prop_cprod_changed(bool on);
    void prop_sole_changed(bool on);
    void dly_prodstop_changed(int value);
    void dly_start_changed(int value);
    void dly_stop_changed(int value);
    void transp_changed(int index);
    void changed_dev_name(QString text);
    void dev_name_accepted();

protected:
    void wheelEvent(QWheelEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showCurrent();
    // Hands a pending added device to the host.
    void commitPending();
    void swapWith(int neighbour);
    StructRoots *currentDevice() const;
    void setCurrentField(int StructRoots::*field, int value);
    QStringList catalogue() const;

    QList<StructRoots *> *m_list = nullptr;
    int m_current = -1;
    bool m_pending = false;
    // Set while the widgets show a device, so that their signals do not edit it.
    bool m_showing = false;
    QCompleter *m_completer = nullptr;

    QLabel *m_previous = nullptr;
    QLineEdit *m_name = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_next = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_delButton = nullptr;
    QCheckBox *m_armo = nullptr;
    QCheckBox *m_prod = nullptr;
    QCheckBox *m_ctrlOnly = nullptr;
    QCheckBox *m_ctrlProd = nullptr;
    QCheckBox *m_soleOwner = nullptr;
    QSpinBox *m_prodStop = nullptr;
    QSpinBox *m_start = nullptr;
    QSpinBox *m_stop = nullptr;
    QComboBox *m_transparency = nullptr;
};
