#pragma once

#include "admin/channelrecord.h"

#include <QFrame>
#include <QList>
#include <QPointer>

class Component;
class EquipmentProject;
class EquipmentUnit;
class QCheckBox;
class QLineEdit;
class QSpinBox;
class QTableWidget;
class WemSettings;

// The channels of one I/O module and the equipment units that use them: rows "00" to
// "63", and one more row for each used channel from 64 up. Read from the equipment each
// time the page is shown and each time the address changes; nothing is written back.
class VisAEAddrEditorwdg : public QFrame
{
    Q_OBJECT
public:
    explicit VisAEAddrEditorwdg(QWidget *parent = nullptr);

    // Both may be null; nothing is read yet.
    void setup(EquipmentProject *project, WemSettings *adminSettings);

    QTableWidget *table() const { return m_table; }
    QSpinBox *addressBox() const { return m_address; }
    const QList<ChannelRecord> &records() const { return m_records; }

public slots:
    // Collects the project's units again and shows the current address.
    void load_channels();
    // The page is read-only.
    void save_channels() {}
    void update_devs_to_plate(int ival);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildTable();
    void collectChannels(EquipmentUnit *unit, int address);
    void fillTable();
    void fitColumns();

    QPointer<WemSettings> m_adminSettings;
    QPointer<EquipmentProject> m_project;
    QTableWidget *m_table = nullptr;
    QSpinBox *m_address = nullptr;
    QLineEdit *m_edit = nullptr;
    QCheckBox *m_filled = nullptr;
    QList<ChannelRecord> m_records;
    // Units may go while the page is open (the project is edited or stopped).
    QList<QPointer<EquipmentUnit>> m_units;
};
