/*
 * Shows the tag lists of an INI file in an editable table and writes them back. Each showing
 * rebuilds the rows through refreshView, and hiding the page or pressing the save button sends
 * them through writeConf, which replaces the file's groups and renumbers them. Column 0 of a row
 * carries the group the row has in the file, so remItem can delete that group straight away.
 * m_fileRead remembers whether the last read succeeded and blocks every write until a later read
 * does, so refreshView has to come before any write that matters.
 */
#include "admin/visaetaglistwidget.h"

#include "admin/settingsfileread.h"
#include "core/captionitem.h"
#include "core/classlogger.h"
#include "core/settingsfile.h"
#include "core/wemmodal.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The group a row was read from (column 0's data): the list its removal takes out.
const int groupRole = Qt::UserRole;

} // namespace

VisAETagListWidget::VisAETagListWidget(QWidget *parent)
    : QFrame(parent)
    , m_table(new QTableWidget(0, 3, this))
{
    setFrameStyle(QFrame::Box | QFrame::Sunken);
    auto *add = new QPushButton(QStringLiteral("Добавить"), this);
    auto *remove = new QPushButton(QStringLiteral("Удалить"), this);
    auto *save = new QPushButton(QStringLiteral("Сохранить"), this);
    connect(add, &QPushButton::clicked, this, &VisAETagListWidget::addItem);
    connect(remove, &QPushButton::clicked, this, &VisAETagListWidget::remItem);
    connect(save, &QPushButton::clicked, this, &VisAETagListWidget::saveConf);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addWidget(save);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(buttons);
    layout->addWidget(m_table);

    m_table->setShowGrid(true);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The legend column takes what width is left, and fitColumns sizes the tags column from it.
    m_table->horizontalHeader()->setStretchLastSection(true);
    setHeadings();
    fitColumns();
}

QString VisAETagListWidget::fileName()
{
    return QStringLiteral("tags_list.ini");
}

// Row 7 gives "tag_grp007". The zero padding makes text order equal row order for rows 0 to 999,
// which the sort in refreshView relies on to bring the lists back in the order they were written.
QString VisAETagListWidget::groupName(int row)
{
    return QStringLiteral("tag_grp") + QStringLiteral("%1").arg(row, 3, 10, QLatin1Char('0'));
}

void VisAETagListWidget::setHeadings()
{
    m_table->setHorizontalHeaderLabels({QStringLiteral("Название"), QStringLiteral("теги через \";\""),
                                        QStringLiteral("легенда через \";\"")});
}

void VisAETagListWidget::fitColumns()
{
    m_table->setColumnWidth(1, m_table->columnWidth(2) / 2);
}

void VisAETagListWidget::appendRow(const QString &group, const QString &name, const QString &tags,
                                   const QString &legend)
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    // The cells show the file's texts within the display bound; an edit and the write
    // take them whole.
    auto *first = new CaptionTableItem(name);
    // An empty group marks a row that the file does not hold yet; remItem then leaves the file
    // alone.
    first->setData(groupRole, group);
    m_table->setItem(row, 0, first);
    m_table->setItem(row, 1, new CaptionTableItem(tags));
    m_table->setItem(row, 2, new CaptionTableItem(legend));
}

void VisAETagListWidget::refreshView()
{
    m_table->clearContents();
    fitColumns();
    setHeadings();
    m_table->setRowCount(0);
    const std::unique_ptr<QSettings> file = settingsfile::open(fileName(), WEM_SENDER);
    // A file that cannot be opened counts as unread too. What could be read of a damaged file is
    // still shown below, but the flag keeps it from being written back.
    m_fileRead = file && settingsFileRead(*file);
    if (!m_fileRead)
        logWarning(QStringLiteral("Списки тегов не прочитаны из файла %1").arg(fileName()), WEM_SENDER);
    if (!file)
        return;
    QStringList groups = file->childGroups();
    std::sort(groups.begin(), groups.end());
    for (const QString &group : qAsConst(groups)) {
        file->beginGroup(group);
        appendRow(group, file->value(QStringLiteral("name")).toString(), file->value(QStringLiteral("tags")).toString(),
                  file->value(QStringLiteral("legend")).toString());
        file->endGroup();
    }
}

void VisAETagListWidget::addItem()
{
    // No group yet: the list reaches the file with the next write.
    appendRow(QString(), QStringLiteral("id%1").arg(m_table->rowCount() + 1), QStringLiteral("tag"),
              QStringLiteral("legend"));
}

// Takes the row out of the table first and then its group out of the file. The groups of the other
// rows keep their numbers: removing the second of three leaves "tag_grp000" and "tag_grp002" until
// the next writeConf closes the gap.
void VisAETagListWidget::remItem()
{
    const int row = m_table->currentRow();
    if (row < 0)
        return;
    // Read before removeRow, which deletes the item that holds the group. The row index would not
    // do, since after earlier removals it no longer matches the number in the file.
    const QString group = m_table->item(row, 0) ? m_table->item(row, 0)->data(groupRole).toString() : QString();
    m_table->removeRow(row);
    if (group.isEmpty())
        return;
    const std::unique_ptr<QSettings> file = settingsfile::open(fileName(), WEM_SENDER);
    if (!fileReadable(file.get()))
        return;
    file->remove(group);
    file->sync();
    reportWrite(file->status() == QSettings::NoError);
}

bool VisAETagListWidget::writeConf()
{
    const std::unique_ptr<QSettings> file = settingsfile::open(fileName(), WEM_SENDER);
    if (!fileReadable(file.get()))
        return false;
    // The table is the whole of the lists: a list removed or moved up must not stay behind
    // under its old group, nor a hand-written group beside its new one.
    const QStringList old = file->childGroups();
    // All old groups go before the first new one is written; removing them afterwards would take
    // out new lists that reuse the same names.
    for (const QString &group : old)
        file->remove(group);
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QString group = groupName(row);
        auto text = [this, row](int column) {
            // The edit role gives the full text, where the display may be shortened. A cell
            // without an item is written as an empty text.
            const QTableWidgetItem *item = m_table->item(row, column);
            return item ? item->data(Qt::EditRole).toString() : QString();
        };
        file->beginGroup(group);
        file->setValue(QStringLiteral("name"), text(0));
        file->setValue(QStringLiteral("tags"), text(1));
        file->setValue(QStringLiteral("legend"), text(2));
        file->endGroup();
        // The row may have moved to another number, so its stored group is renewed; otherwise a
        // later remItem would delete some other row's list.
        if (QTableWidgetItem *first = m_table->item(row, 0))
            first->setData(groupRole, group);
    }
    // The values reach the disk here, so the status tells about the write only after this call.
    file->sync();
    return reportWrite(file->status() == QSettings::NoError);
}

bool VisAETagListWidget::fileReadable(const QSettings *file)
{
    // A file read in part would lose the rest to the write.
    if (m_fileRead && file && settingsFileRead(*file))
        return true;
    reportWrite(false, QStringLiteral("файл не прочитан"));
    return false;
}

// Hands its argument back so that callers can return it directly. The message box runs an event
// loop in which the page may be destroyed, so no member may be used after a false result.
bool VisAETagListWidget::reportWrite(bool written, const QString &reason)
{
    if (written)
        return true;
    QString text = QStringLiteral("Списки тегов не записаны в файл %1").arg(fileName());
    if (!reason.isEmpty())
        text += QStringLiteral(": ") + reason;
    logWarning(text, WEM_SENDER);
    WemModal::messageBox(this, QMessageBox::Warning, QStringLiteral("Списки тегов"), text);
    return false;
}

void VisAETagListWidget::saveConf()
{
    // A failed write leaves the typed lists on the page: reading the file back would
    // throw them away. The report of the failure ran a modal window.
    const QPointer<VisAETagListWidget> self(this);
    // After a successful write the rows are rebuilt from the file, so the table shows what was
    // really stored.
    if (writeConf() && self)
        refreshView();
}

void VisAETagListWidget::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    refreshView();
}

void VisAETagListWidget::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    writeConf();
}

void VisAETagListWidget::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    fitColumns();
}
