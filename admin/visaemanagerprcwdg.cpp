/*
 * Edits a list of programs that is stored as two parallel string lists, paths and parameters,
 * where equal indexes make one row. setup() supplies the settings and the group and loads the rows
 * at once. Adding, deleting and editing change only the table, until saveSettings() writes both
 * lists. loadSettings() rebuilds the table from the settings, so changes not yet saved are lost.
 */
#include "admin/visaemanagerprcwdg.h"

#include "admin/visaepanel.h"
#include "core/captionitem.h"
#include "core/wemmodal.h"
#include "core/wemsettings.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Both names are part of the stored data: after a rename, lists saved earlier would no longer be
// found.
const char *const pathsKey = "Programs";
const char *const parametersKey = "Parameters";

} // namespace

VisaeManagerPrcwdg::VisaeManagerPrcwdg(QWidget *parent)
    : QFrame(parent)
    , m_table(new QTableWidget(0, 3, this))
{
    setFrameStyle(QFrame::Box | QFrame::Sunken);
    const QStringList headings{QStringLiteral("Путь до приложения"), QStringLiteral("Параметры запуска"),
                               QStringLiteral("Расписание запуска")};
    for (int c = 0; c < headings.size(); ++c)
        m_table->setHorizontalHeaderItem(c, VisAEPanel::headingItem(headings.at(c)));
    m_table->verticalHeader()->hide();
    // The widths follow the frame's width at construction: 640 pixels give 256, 256 and 128.
    m_table->setColumnWidth(0, width() * 2 / 5);
    m_table->setColumnWidth(1, width() * 2 / 5);
    m_table->setColumnWidth(2, width() / 5);

    auto *add = new QPushButton(QStringLiteral("Добавить"), this);
    auto *remove = new QPushButton(QStringLiteral("Удалить"), this);
    auto *refresh = new QPushButton(QStringLiteral("Обновить"), this);
    auto *save = new QPushButton(QStringLiteral("Сохранить"), this);
    connect(add, &QPushButton::clicked, this, &VisaeManagerPrcwdg::addProcess);
    connect(remove, &QPushButton::clicked, this, &VisaeManagerPrcwdg::delProcess);
    connect(refresh, &QPushButton::clicked, this, &VisaeManagerPrcwdg::loadSettings);
    connect(save, &QPushButton::clicked, this, &VisaeManagerPrcwdg::saveSettings);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(refresh);
    buttons->addWidget(save);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(buttons);
}

void VisaeManagerPrcwdg::setup(WemSettings *settings, const QString &group)
{
    // The settings and the group must both be set before loadSettings(), which reads them.
    m_settings = settings;
    m_group = group;
    loadSettings();
}

void VisaeManagerPrcwdg::appendRow(const QString &path, const QString &parameters)
{
    // The count before the insertion is the index of the new last row: with 3 rows present, the
    // new one gets index 3.
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    // The cells show the settings' texts within the display bound; an edit and the save
    // take them whole.
    m_table->setItem(row, 0, new CaptionTableItem(path));
    m_table->setItem(row, 1, new CaptionTableItem(parameters));
    // The choice in this box is not read by saveSettings(), so it does not outlive the page.
    m_table->setCellWidget(row, 2, new QComboBox);
}

void VisaeManagerPrcwdg::loadSettings()
{
    // Without settings the rows already shown stay as they are; the table is not cleared.
    if (!m_settings)
        return;
    const QStringList paths = m_settings->value(m_group, QLatin1String(pathsKey)).toStringList();
    const QStringList parameters = m_settings->value(m_group, QLatin1String(parametersKey)).toStringList();
    m_table->setRowCount(0);
    // The path list decides the number of rows. value() gives an empty text past the end, so 3
    // paths with 1 parameter text make 3 rows, the last two without parameters.
    for (int i = 0; i < paths.size(); ++i)
        appendRow(paths.at(i), parameters.value(i));
}

void VisaeManagerPrcwdg::saveSettings()
{
    // The pointer is null both when no settings were given and when they have been destroyed
    // since.
    if (!m_settings) {
        WemModal::messageBox(this, QMessageBox::Warning, QStringLiteral("Процессы"),
                             QStringLiteral("Проект не запущен: список программ не сохранён."));
        return;
    }
    QStringList paths;
    QStringList parameters;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QTableWidgetItem *path = m_table->item(row, 0);
        const QTableWidgetItem *parameter = m_table->item(row, 1);
        // A missing cell is stored as an empty text rather than skipped, so both lists keep the
        // same length and their indexes still match when read back.
        paths << (path ? path->data(Qt::EditRole).toString() : QString());
        parameters << (parameter ? parameter->data(Qt::EditRole).toString() : QString());
    }
    m_settings->setValue(m_group, QLatin1String(pathsKey), paths);
    m_settings->setValue(m_group, QLatin1String(parametersKey), parameters);
    // Syncing at once brings a write failure to light while the user is still on the page; the
    // rows stay in the table for another try.
    if (!m_settings->sync())
        WemModal::messageBox(this, QMessageBox::Warning, QStringLiteral("Процессы"),
                             QStringLiteral("Список программ не записан в настройки администратора."));
}

void VisaeManagerPrcwdg::addProcess()
{
    // The file dialog runs its own event loop, in which this page may be destroyed; the guarded
    // pointer shows that before a member is touched.
    QPointer<VisaeManagerPrcwdg> self(this);
    const QString path = WemModal::getOpenFileName(this, tr("Select file"), QStringLiteral("/home"), tr("Any file (*)"));
    if (!self)
        return;
    // A cancelled choice still gives a row, whose path can be typed.
    appendRow(path, QString());
}

void VisaeManagerPrcwdg::delProcess()
{
    // The row is -1 when the table has no current cell, and then nothing is removed.
    const int row = m_table->currentRow();
    if (row >= 0)
        m_table->removeRow(row);
}

void VisaeManagerPrcwdg::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    m_table->setColumnWidth(2, width() / 2);
}
