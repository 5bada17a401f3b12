/*
 * Shows which equipment channels sit on the terminals of one module address. Each show collects
 * the project's units again, then the records for the chosen address are gathered from them and
 * written into the table; changing the address repeats only the last two steps. setup has to come
 * before the first show, since nothing is loaded without a project. Units are held by guarded
 * pointers, so one deleted after the loading is skipped.
 */
#include "admin/visaeaddreditorwdg.h"

#include "admin/equipmentunits.h"
#include "core/filetext.h"
#include "core/wemsettings.h"
#include "equipment/eqdynamicparameter.h"
#include "equipment/eqdynamicparameters.h"
#include "equipment/equipmentproject.h"
#include "equipment/equipmentunit.h"

#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

namespace {
// Rows 0 to 63 are present whether used or not, and there the row number equals the channel
// number.
constexpr int fixedRows = 64;
// A packed channel value holds the terminal in seven bits.
constexpr int lastChannel = 127;
constexpr int lastAddress = 255;
} // namespace

VisAEAddrEditorwdg::VisAEAddrEditorwdg(QWidget *parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Sunken);
    m_records.reserve(1000);
    m_units.reserve(1000);
    m_table = new QTableWidget;
    buildTable();
    m_address = new QSpinBox;
    m_address->setPrefix(QStringLiteral("adr:"));
    m_address->setMinimumWidth(100);
    // A module address is one byte.
    m_address->setRange(0, lastAddress);
    m_edit = new QLineEdit;
    m_filled = new QCheckBox(QStringLiteral("показывать заполненные"));
    auto *row = new QHBoxLayout;
    row->addWidget(m_address);
    row->addWidget(m_edit);
    row->addWidget(m_filled);
    row->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_table);
    connect(m_address, QOverload<int>::of(&QSpinBox::valueChanged), this, &VisAEAddrEditorwdg::update_devs_to_plate);
}

void VisAEAddrEditorwdg::setup(EquipmentProject *project, WemSettings *adminSettings)
{
    m_project = project;
    m_adminSettings = adminSettings;
}

void VisAEAddrEditorwdg::buildTable()
{
    m_table->setColumnCount(3);
    m_table->setRowCount(fixedRows);
    const QStringList headers = {QStringLiteral("Канал"), QStringLiteral("Устройство"), QStringLiteral("Описание")};
    for (int c = 0; c < headers.size(); ++c) {
        auto *item = new QTableWidgetItem(headers.at(c));
        item->setFlags(Qt::ItemIsEnabled);
        QFont font = item->font();
        font.setWeight(QFont::Bold);
        item->setFont(font);
        m_table->setHorizontalHeaderItem(c, item);
    }
    m_table->verticalHeader()->hide();
    for (int r = 0; r < fixedRows; ++r) {
        // Padded to two digits: row 7 reads "07".
        m_table->setItem(r, 0, new QTableWidgetItem(QStringLiteral("%1").arg(r, 2, 10, QLatin1Char('0'))));
        // fillTable writes through item(r, 1) without a null test, so these cells need their items
        // from the start.
        m_table->setItem(r, 1, new QTableWidgetItem);
    }
    fitColumns();
}

void VisAEAddrEditorwdg::fitColumns()
{
    // The three columns together fill the frame: at width 600 with a first column of 100, the
    // second gets 200 and the third 300.
    m_table->setColumnWidth(1, width() / 2 - m_table->columnWidth(0));
    m_table->setColumnWidth(2, width() / 2);
}

void VisAEAddrEditorwdg::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // Reloading at every show picks up units that came or went while the frame was hidden.
    load_channels();
}

void VisAEAddrEditorwdg::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    fitColumns();
}

void VisAEAddrEditorwdg::load_channels()
{
    if (!m_project)
        return;
    m_units.clear();
    collectEquipmentUnits(m_project, m_units);
    // Called directly because the spin box signals only a change of value, and here the units may
    // have changed under the same address.
    update_devs_to_plate(m_address->value());
}

void VisAEAddrEditorwdg::update_devs_to_plate(int ival)
{
    m_records.clear();
    for (const QPointer<EquipmentUnit> &unit : qAsConst(m_units)) {
        if (unit)
            collectChannels(unit, ival);
    }
    qDebug() << "total loaded " << m_records.size();
    fillTable();
}

void VisAEAddrEditorwdg::collectChannels(EquipmentUnit *unit, int address)
{
    // The parameter table is created for this call alone and deleted on return; a unit may also
    // give none.
    std::unique_ptr<EqDynamicParameters> table(unit->createDynamicParameters());
    if (!table)
        return;
    table->resetTags();
    table->refresh();
    QString heading;
    for (EqDynamicParameter *row : table->rows()) {
        if (row->kind() == EqDynamicParameter::HeadingRow) {
            // A heading holds for the channel rows after it until the next heading, so it is
            // followed even when those channels belong to another address.
            heading = row->caption();
        } else if (row->kind() == EqDynamicParameter::ChannelRow && row->channelModule() == address) {
            m_records.append({row->channelModule(), row->channelNumber(), unit->title(), row->caption(), heading});
        }
    }
}

void VisAEAddrEditorwdg::fillTable()
{
    // Channels from 64 up get rows of their own, in channel order, only when used.
    QList<int> highChannels;
    // Several records on one high channel must share a row, hence the contains test.
    for (const ChannelRecord &record : qAsConst(m_records)) {
        if (record.channel >= fixedRows && record.channel <= lastChannel && !highChannels.contains(record.channel))
            highChannels.append(record.channel);
    }
    // The position in this sorted list fixes the table row, both for the labels below and for the
    // lookup by indexOf.
    std::sort(highChannels.begin(), highChannels.end());
    // Shrinking drops the extra rows of the previous address with their items; added rows start
    // without items, so the loop below creates them.
    m_table->setRowCount(fixedRows + highChannels.size());
    for (int i = 0; i < highChannels.size(); ++i) {
        m_table->setItem(fixedRows + i, 0, new QTableWidgetItem(QString::number(highChannels.at(i))));
        m_table->setItem(fixedRows + i, 1, new QTableWidgetItem);
    }
    // The fixed rows outlive a change of address, so their old texts have to be wiped.
    for (int r = 0; r < fixedRows; ++r)
        m_table->item(r, 1)->setText(QString());
    for (const ChannelRecord &record : qAsConst(m_records)) {
        // With high channels 70 and 90 in use, 70 goes to row 64 and 90 to row 65, while channel
        // 12 goes straight to row 12.
        const int row = record.channel < fixedRows ? record.channel : fixedRows + highChannels.indexOf(record.channel);
        // A negative channel number has no row.
        if (row < 0)
            continue;
        // The titles and captions come from the project file.
        m_table->item(row, 1)->setText(filetext::caption(record.unitTitle + QStringLiteral(" : ") + record.caption));
    }
    // Done last, since the row heights depend on the texts just written.
    m_table->resizeRowsToContents();
}
