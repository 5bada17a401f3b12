/*
 * Shows one unit's parameters in a two-column table and lets the operator edit a row in a modal
 * editor. showForUnit() builds the dialog, hands it the rows and channel maps and runs it;
 * setParameters() fills in the captions, and a timer then rereads the values every 500 ms. Table
 * row i stands for parameter row i, so the two are matched by index alone. An accepted edit goes
 * into the parameter row, not the table; the cell changes only at a refresh.
 */
#include "equipment/visunitsettingsdlg.h"

#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/vismessagedialog.h"
#include "core/wemmodal.h"
#include "core/wemtimer.h"
#include "equipment/eqdynamicparameter.h"
#include "equipment/eqdynamicparameters.h"
#include "equipment/equipmentunit.h"
#include "equipment/visunitparametereditor.h"
#include "providers/comm/iwemcurrenttag.h"
#include "providers/comm/iwemiomodchan.h"
#include "visual/devicecommandcheck.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
constexpr int RefreshIntervalMs = 500;
}

// The table and the button are created without a parent; adding them to the layout installed on
// this dialog makes them its children. The timer is only prepared here and does not run until
// fillTable() has rows.
VisUnitSettingsDlg::VisUnitSettingsDlg(QWidget *parent)
    : QDialog(parent)
{
    m_table = new QTableWidget;
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setAutoFillBackground(true);
    m_table->setColumnCount(2);
    m_table->setRowCount(0);
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->resizeSection(1, 100);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Описание параметра"), QStringLiteral("Значение")});
    m_table->verticalHeader()->hide();
    QFont font = m_table->font();
    font.setPointSize(9);
    m_table->setFont(font);
    connect(m_table, &QTableWidget::cellDoubleClicked, this, &VisUnitSettingsDlg::prmEdit);

    auto *close = new QPushButton(QStringLiteral("Закрыть"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(5, 5, 5, 5);
    buttons->setSpacing(5);
    buttons->addStretch();
    buttons->addWidget(close);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(1, 1, 1, 1);
    main->setSpacing(0);
    main->addWidget(m_table);
    main->addLayout(buttons);

    resize(600, 400);

    m_timer = new WemTimer(this);
    m_timer->setInterval(RefreshIntervalMs);
    connect(m_timer, &WemTimer::timeout, this, &VisUnitSettingsDlg::refreshTable);
}

VisUnitSettingsDlg::~VisUnitSettingsDlg()
{
    m_timer->stop();
    delete m_parameters;
}

void VisUnitSettingsDlg::setParameters(EqDynamicParameters *parameters)
{
    // Passing the current pointer again must not delete rows still in use. A null given to a new
    // dialog also ends here, leaving the table empty and the timer idle.
    if (parameters == m_parameters)
        return;
    delete m_parameters;
    m_parameters = parameters;
    fillTable();
}

void VisUnitSettingsDlg::setModuleChannels(QList<IOModChanMap *> *moduleChannels)
{
    m_moduleChannels = moduleChannels;
}

void VisUnitSettingsDlg::fillTable()
{
    if (!m_parameters) {
        m_timer->stop();
        m_table->clearSpans();
        m_table->setRowCount(0);
        return;
    }
    m_table->clearContents();
    // Clearing the contents leaves spans in place, and an old heading span would cover the value
    // cell of a new row.
    m_table->clearSpans();
    m_table->setRowCount(m_parameters->rowCount());
    for (int i = 0; i < m_parameters->rowCount(); ++i) {
        const EqDynamicParameter *row = m_parameters->row(i);
        if (!row)
            continue;
        // Row kinds are compared by their order in the enum. A heading spans both columns and
        // cannot be selected; kinds from IntegerRow up get a caption here and a value in
        // refreshTable(). Other kinds and null rows stay blank, so that the indices still match.
        if (row->kind() == EqDynamicParameter::HeadingRow) {
            auto *item = new QTableWidgetItem(filetext::caption(row->caption()));
            item->setBackground(QBrush(Qt::lightGray));
            item->setFlags(Qt::ItemIsEnabled);
            QFont font = item->font();
            font.setWeight(QFont::Bold);
            item->setFont(font);
            m_table->setItem(i, 0, item);
            m_table->setSpan(i, 0, 1, 2);
        } else if (row->kind() >= EqDynamicParameter::IntegerRow) {
            m_table->setItem(i, 0, new QTableWidgetItem(QStringLiteral("    ") + filetext::caption(row->caption())));
        }
    }
    m_parameters->resetTags();
    // The first refresh creates the value cells at once, so the table does not wait 500 ms for
    // them and the row heights below take them into account.
    refreshTable();
    m_timer->start();
    m_table->resizeRowsToContents();
    m_table->setFocus();
}

void VisUnitSettingsDlg::refreshTable()
{
    if (!m_parameters)
        return;
    m_parameters->refresh();
    for (int i = 0; i < m_parameters->rowCount() && i < m_table->rowCount(); ++i) {
        const EqDynamicParameter *row = m_parameters->row(i);
        if (!row || row->kind() < EqDynamicParameter::IntegerRow)
            continue;
        QTableWidgetItem *item = m_table->item(i, 1);
        if (!item) {
            item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            m_table->setItem(i, 1, item);
        }
        QString text;
        // A channel is shown by its address: module 3, number 5 gives "3-5" when discrete and "3-5
        // a" otherwise.
        if (row->kind() == EqDynamicParameter::ChannelRow && row->valueType() != IWemCurrentTag::TagString) {
            text = QStringLiteral("%1-%2").arg(row->channelModule()).arg(row->channelNumber());
            if (!row->isDiscreteChannel())
                text += QStringLiteral(" a");
        } else {
            // A string channel shows what the plant sends.
            text = filetext::caption(row->value().toString());
        }
        if (item->text() != text)
            item->setText(text);
        // Checked on each pass, so a row hidden for want of a binding reappears once it is bound.
        m_table->setRowHidden(i, !row->isBound());
    }
}

void VisUnitSettingsDlg::prmEdit()
{
    if (!m_parameters)
        return;
    EqDynamicParameter *row = m_parameters->row(m_table->currentRow());
    if (!row || unsigned(row->kind()) <= EqDynamicParameter::HeadingRow)
        return;

    // The editor is a child of this dialog and could be destroyed with it while open; the guarded
    // pointer then turns null, and the return below touches no member.
    QPointer<VisUnitParameterEditor> editor = new VisUnitParameterEditor(this);
    editor->setWindowTitle(QStringLiteral("Настройка параметра"));
    editor->setParameter(row, m_moduleChannels);
    const int result = WemModal::exec(editor);
    if (!editor)
        return;
    if (result == QDialog::Accepted) {
        const QVariant value = editor->editedValue();
        // An invalid value means there is nothing to write. The binding is checked after the
        // editor closes because it may have changed meanwhile.
        if (value.isValid() && row->isBound()) {
            row->setValue(value);
        } else if (value.isValid()) {
            // The link was lost while the editor was open: the register is no base for a
            // value until it has been read again.
            delete editor;
            logWarning(QStringLiteral("%1 (%2): нет связи, значение не записано").arg(filetext::cut(row->caption()), filetext::cut(row->tagName())),
                       WEM_SENDER);
            VisMessageDialog::warning(DeviceCommandCheck::refusalText(DeviceCommandCheck::NoProvider, row->tagName()),
                                      QStringLiteral("WEM"), this);
            return;
        }
    }
    delete editor;
}

int VisUnitSettingsDlg::showForUnit(EquipmentUnit *unit, QWidget *parent)
{
    if (!unit)
        return QDialog::Rejected;
    QPointer<VisUnitSettingsDlg> dialog = new VisUnitSettingsDlg(parent);
    dialog->setWindowTitle(QStringLiteral("Свойства оборудования: %1").arg(filetext::cut(unit->title())));
    dialog->setParameters(unit->createDynamicParameters());
    // The dialog keeps a pointer to this local list and passes it to each editor, so the maps are
    // released only after the dialog is deleted.
    QList<IOModChanMap *> moduleChannels;
    unit->ioModuleChannels(moduleChannels);
    dialog->setModuleChannels(&moduleChannels);
    const int result = WemModal::exec(dialog);
    // The parent may have taken the dialog with it while it was open.
    delete dialog.data();
    qDeleteAll(moduleChannels);
    return result;
}
