#include "messages/visaetrendswidget.h"

#include "core/captionitem.h"
#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/settingsfile.h"
#include "core/wemmodal.h"
#include "messages/colorlisteditor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The colour text a row was read with: written back unchanged while the picker shows
// no colour of its own, so that a colour the picker does not offer is not lost.
const char *const trendsRowColourText = "colourText";
// The group a row was read from, kept on its name cell: the readers list plot10 before
// plot2, so a row's number is not its group's.
constexpr int trendsRowGroupRole = Qt::UserRole + 1;

} // namespace

VisAETrendsWidget::VisAETrendsWidget(QWidget *parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Sunken);
    m_addButton = new QPushButton(QStringLiteral("Добавить"));
    m_removeButton = new QPushButton(QStringLiteral("Удалить"));
    m_saveButton = new QPushButton(QStringLiteral("Сохранить"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_addButton);
    buttons->addSpacing(10);
    buttons->addWidget(m_removeButton);
    buttons->addSpacing(10);
    buttons->addWidget(m_saveButton);
    buttons->addStretch();
    m_table = new QTableWidget(0, 4);
    m_table->setShowGrid(true);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->horizontalHeader()->setStretchLastSection(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(buttons);
    layout->addWidget(m_table);
    connect(m_addButton, &QPushButton::clicked, this, &VisAETrendsWidget::addItem);
    connect(m_removeButton, &QPushButton::clicked, this, &VisAETrendsWidget::remItem);
    connect(m_saveButton, &QPushButton::clicked, this, &VisAETrendsWidget::saveConf);
    refreshView();
}

void VisAETrendsWidget::appendRow(const QString &name, const QString &colourText, const QString &tags,
                                  const QString &legend, const QString &group)
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    // The cells show the file's texts within the display bound; an edit and the write
    // take them whole.
    auto *nameItem = new CaptionTableItem(name);
    nameItem->setData(trendsRowGroupRole, group);
    m_table->setItem(row, 0, nameItem);
    auto *picker = new ColorListEditor;
    picker->setColor(QColor(colourText));
    picker->setProperty(trendsRowColourText, colourText);
    m_table->setCellWidget(row, 1, picker);
    m_table->setItem(row, 2, new CaptionTableItem(tags));
    m_table->setItem(row, 3, new CaptionTableItem(legend));
}

void VisAETrendsWidget::addItem()
{
    appendRow(QStringLiteral("id%1").arg(m_table->rowCount() + 1), QStringLiteral("black"), QStringLiteral("tag"),
              QStringLiteral("legend"));
}

void VisAETrendsWidget::remItem()
{
    const int row = m_table->currentRow();
    if (row < 0)
        return;
    const QTableWidgetItem *nameItem = m_table->item(row, 0);
    const QString group = nameItem ? nameItem->data(trendsRowGroupRole).toString() : QString();
    m_table->removeRow(row);
    // A row added since the file was read has no group there yet.
    if (m_filePath.isEmpty() || group.isEmpty())
        return;
    const std::unique_ptr<QSettings> file = settingsfile::open(m_filePath, WEM_SENDER);
    if (file) {
        file->remove(group);
        file->sync();
    }
    if (!file || file->status() != QSettings::NoError)
        logError(QStringLiteral("Файл графиков \"%1\" не записан.").arg(filetext::cut(m_filePath)), WEM_SENDER);
}

bool VisAETrendsWidget::saveSettings()
{
    if (m_filePath.isEmpty())
        return true;
    const std::unique_ptr<QSettings> file = settingsfile::open(m_filePath, WEM_SENDER);
    if (file)
        writeTable(*file);
    if (!file || file->status() != QSettings::NoError) {
        const QString text = QStringLiteral("Файл графиков \"%1\" не записан.").arg(filetext::cut(m_filePath));
        logError(text, WEM_SENDER);
        WemModal::messageBox(this, QMessageBox::Warning, QStringLiteral("Графики"), text);
        return false;
    }
    return true;
}

void VisAETrendsWidget::writeTable(QSettings &file)
{
    // Each row writes into the group it was read from: the keys the page does not show
    // (the window's refresh time, keys of other readers) stay. The table is the whole of
    // the sets: groups of removed rows must not come back.
    QSet<QString> groups;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        if (const QTableWidgetItem *nameItem = m_table->item(row, 0))
            groups << nameItem->data(trendsRowGroupRole).toString();
    }
    for (const QString &group : file.childGroups()) {
        if (!groups.contains(group))
            file.remove(group);
    }
    int nextPlot = 0;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        QTableWidgetItem *nameItem = m_table->item(row, 0);
        QString group = nameItem ? nameItem->data(trendsRowGroupRole).toString() : QString();
        if (group.isEmpty()) {
            // A row added since the file was read: a group of its own, kept for the next save.
            do
                group = QStringLiteral("plot%1").arg(nextPlot++);
            while (groups.contains(group));
            groups << group;
            if (nameItem)
                nameItem->setData(trendsRowGroupRole, group);
        }
        file.beginGroup(group);
        file.setValue(QStringLiteral("name"), nameItem ? nameItem->data(Qt::EditRole).toString() : QString());
        auto *picker = qobject_cast<ColorListEditor *>(m_table->cellWidget(row, 1));
        QString colourText;
        if (picker && picker->color().isValid())
            colourText = picker->color().name();
        else if (picker)
            colourText = picker->property(trendsRowColourText).toString();
        file.setValue(QStringLiteral("color"), colourText);
        file.setValue(QStringLiteral("tags"), m_table->item(row, 2) ? m_table->item(row, 2)->data(Qt::EditRole).toString() : QString());
        file.setValue(QStringLiteral("legend"), m_table->item(row, 3) ? m_table->item(row, 3)->data(Qt::EditRole).toString() : QString());
        file.endGroup();
    }
    file.sync();
}

void VisAETrendsWidget::saveConf()
{
    const QPointer<VisAETrendsWidget> self(this);
    saveSettings();
    if (self)
        refreshView();
}

void VisAETrendsWidget::refreshView()
{
    m_table->clear();
    m_table->setHorizontalHeaderLabels({QStringLiteral("Название"), QStringLiteral("цвет"),
                                        QStringLiteral("теги через \";\""), QStringLiteral("легенда через \";\"")});
    m_table->setRowCount(0);
    fitColumns();
    if (m_filePath.isEmpty())
        return;
    const std::unique_ptr<QSettings> file = settingsfile::open(m_filePath, WEM_SENDER);
    if (!file)
        return;
    const QStringList groups = file->childGroups();
    for (const QString &group : groups) {
        file->beginGroup(group);
        appendRow(file->value(QStringLiteral("name")).toString(), file->value(QStringLiteral("color")).toString(),
                  file->value(QStringLiteral("tags")).toString(), file->value(QStringLiteral("legend")).toString(),
                  group);
        file->endGroup();
    }
}

void VisAETrendsWidget::fitColumns()
{
    m_table->setColumnWidth(2, m_table->columnWidth(3) / 2);
}

void VisAETrendsWidget::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    refreshView();
}

void VisAETrendsWidget::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    fitColumns();
}
