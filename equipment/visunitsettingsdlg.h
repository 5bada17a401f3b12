#pragma once

#include <QDialog>
#include <QList>

class EqDynamicParameters;
class EquipmentUnit;
struct IOModChanMap;
class QTableWidget;
class WemTimer;

// The settings table of one equipment unit: every row its devices declare, with the
// live value, refreshed every 500 ms. A double click opens the editor of one row; the
// value entered is queued in the row and written to the tag at the next refresh. The
// dialog checks no rights: whoever opens it may change every row.
class VisUnitSettingsDlg : public QDialog
{
    Q_OBJECT
public:
    explicit VisUnitSettingsDlg(QWidget *parent = nullptr);
    ~VisUnitSettingsDlg() override;

    // Takes ownership of the rows, shows them and starts the refresh.
    void setParameters(EqDynamicParameters *parameters);
    // The caller's channel maps, not owned; they must live until the dialog is closed.
    void setModuleChannels(QList<IOModChanMap *> *moduleChannels);

    EqDynamicParameters *parameters() const { return m_parameters; }
    QTableWidget *table() const { return m_table; }

    // Opens the settings of a unit, modal, from a control panel whose rights check has
    // passed: the dialog titled with the unit's title under the parent, the unit's rows
    // bound to its provider, the channel maps of the provider's I/O modules. Returns the
    // dialog's result; the dialog, its rows and the maps are gone on return.
    static int showForUnit(EquipmentUnit *unit, QWidget *parent);

public slots:
    // Edits the table's current row.
    void prmEdit();

private slots:
    void refreshTable();

private:
    void fillTable();

    QTableWidget *m_table = nullptr;
    EqDynamicParameters *m_parameters = nullptr;
    QList<IOModChanMap *> *m_moduleChannels = nullptr;
    WemTimer *m_timer = nullptr;
};
