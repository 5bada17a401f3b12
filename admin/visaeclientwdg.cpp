/*
 * Lays out the page of a TCP client: one tab edits the connection settings, the other shows the
 * tag model through a proxy that sorts and filters. fillSettings loads the first tab, and
 * saveClientSettings checks the port before it hands the values to storeClientSettings.
 * setupFilter brings back the panel's last filter text, which the destructor stores again. Table
 * rows are proxy rows and can move at a refresh or a write, so work that spans several writes
 * holds persistent indexes. A refused single edit is told by tellRefusal, a write to the whole
 * column sums up its refusals.
 */
#include "admin/visaeclientwdg.h"

#include "admin/providerlinklabel.h"
#include "admin/visaeclienttagmodel.h"
#include "core/filetext.h"
#include "core/vismessagedialog.h"
#include "core/wemsettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QRegExp>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString lastFilterKey = QStringLiteral("LastFilterString");
const QString clientPageTitle = QStringLiteral("WEM - Настройки клиента");
} // namespace

// The CRC check box is made only with withCrc, so m_crc must be tested before use. A
// maxSectionWidth of 0 or less leaves the header's own limit in force.
VisAEClientWdg::VisAEClientWdg(VisAEClientTagModel *model, bool withCrc, int maxSectionWidth)
    : m_tabs(new QTabWidget)
    , m_host(new QLineEdit)
    , m_port(new QLineEdit)
    , m_serverFilter(new QLineEdit)
    , m_reload(new QCheckBox(QStringLiteral("Переподключить при недостоверных тегах")))
    , m_readOnly(new QCheckBox(QStringLiteral("Только чтение")))
    , m_save(new QPushButton(QStringLiteral("Сохранить настройки")))
    , m_filter(new QLineEdit)
    , m_regExp(new QCheckBox(QStringLiteral("RegExp")))
    , m_model(model)
    , m_proxy(new QSortFilterProxyModel(this))
    , m_table(new QTableView)
    , m_linkState(new ProviderLinkLabel)
{
    // The page takes the model over and deletes it with its other children.
    m_model->setParent(this);
    auto *settingsTab = new QWidget;
    auto *grid = new QGridLayout(settingsTab);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->addWidget(new QLabel(QStringLiteral("Адрес сервера")), 0, 0, Qt::AlignRight);
    grid->addWidget(m_host, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Порт")), 1, 0, Qt::AlignRight);
    grid->addWidget(m_port, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Фильтр")), 2, 0, Qt::AlignRight);
    grid->addWidget(m_serverFilter, 2, 1);
    grid->addWidget(m_reload, 3, 1);
    grid->addWidget(m_readOnly, 4, 1);
    // The stretch row follows the last check box and the button comes after it. Without the CRC
    // box these are rows 5 and 6; with the box in row 5 they are 6 and 7.
    int stretchRow = 5;
    if (withCrc) {
        m_crc = new QCheckBox(QStringLiteral("Переподключить при ошибке CRC клиент-сервер"));
        grid->addWidget(m_crc, 5, 1);
        stretchRow = 6;
    }
    grid->setRowStretch(stretchRow, 1);
    grid->addWidget(m_save, stretchRow + 1, 0, 1, 2, Qt::AlignRight);
    connect(m_save, &QPushButton::clicked, this, &VisAEClientWdg::saveClientSettings);

    auto *tagsTab = new QWidget;
    auto *tagsLayout = new QVBoxLayout(tagsTab);
    tagsLayout->setContentsMargins(10, 10, 10, 10);
    auto *filterFrame = new QFrame;
    auto *filterLayout = new QHBoxLayout(filterFrame);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    filterLayout->addWidget(m_filter);
    filterLayout->addSpacing(10);
    filterLayout->addWidget(m_regExp);
    tagsLayout->addWidget(filterFrame);
    tagsLayout->addWidget(m_table);
    tagsLayout->addWidget(m_linkState);
    connect(m_filter, &QLineEdit::textChanged, this, &VisAEClientWdg::changeFilter);
    connect(m_regExp, &QCheckBox::stateChanged, this, &VisAEClientWdg::flipFilter);

    connect(m_model, &VisAEClientTagModel::writeRefused, this, &VisAEClientWdg::tellRefusal);
    // The proxy filters by its default key column, 0, so the pattern is matched against the tag
    // name and never against the value.
    m_proxy->setSourceModel(m_model);
    // The filter looks at the whole name, not at what the view shows of it.
    m_proxy->setFilterRole(Qt::EditRole);
    m_table->setModel(m_proxy);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    if (maxSectionWidth > 0)
        m_table->horizontalHeader()->setMaximumSectionSize(maxSectionWidth);
    // The proxy also sorts again when data change, its default, so a new value can move its row.
    m_table->setSortingEnabled(true);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table, &QTableView::customContextMenuRequested, this, &VisAEClientWdg::menuRequest);

    m_tabs->addTab(settingsTab, QStringLiteral("Настройки"));
    m_tabs->addTab(tagsTab, QStringLiteral("Теги"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
}

VisAEClientWdg::~VisAEClientWdg()
{
    // Works here because the child widgets are still alive: they are deleted later, by the base
    // class destructor.
    saveLastFilter();
}

// The name is the key the filter text is kept under, so panels with different names keep separate
// filters. Both members must be set before the text is loaded.
void VisAEClientWdg::setupFilter(WemSettings *adminSettings, const QString &panelName)
{
    m_adminSettings = adminSettings;
    m_panelName = panelName;
    loadLastFilter();
}

void VisAEClientWdg::fillSettings(const QString &host, int port, const QString &serverFilter, bool reload,
                                  bool readOnly, bool crc)
{
    m_host->setText(host);
    m_port->setText(QString::number(port));
    m_serverFilter->setText(serverFilter);
    m_reload->setChecked(reload);
    m_readOnly->setChecked(readOnly);
    // On a page built without the CRC box the crc argument has no effect.
    if (m_crc)
        m_crc->setChecked(crc);
}

void VisAEClientWdg::loadLastFilter()
{
    if (!m_adminSettings)
        return;
    // A changed text fires changeFilter, so the restored filter is in force at once.
    m_filter->setText(m_adminSettings->value(m_panelName, lastFilterKey, QVariant()).toString());
}

void VisAEClientWdg::saveLastFilter()
{
    if (!m_adminSettings)
        return;
    m_adminSettings->setValue(m_panelName, lastFilterKey, m_filter->text());
    m_adminSettings->sync();
}

// The pattern may match anywhere in the name. As a wildcard "P*1" means a P, anything, then a 1,
// and finds "TP21x"; as a RegExp it means any number of P followed by a 1.
void VisAEClientWdg::changeFilter(const QString &text)
{
    const QRegExp::PatternSyntax syntax = m_regExp->isChecked() ? QRegExp::RegExp : QRegExp::Wildcard;
    const QRegExp pattern(text, m_proxy->filterCaseSensitivity(), syntax);
    // A pattern that is no valid expression while it is being typed hides nothing.
    m_proxy->setFilterRegExp(pattern.isValid() ? pattern : QRegExp());
    // Red tells the administrator that the typed pattern is not in force; the first valid one
    // takes the colour away.
    m_filter->setStyleSheet(pattern.isValid() ? QString() : QStringLiteral("color: red"));
}

// The same text means something else in the other syntax, so it is applied again.
void VisAEClientWdg::flipFilter(int state)
{
    Q_UNUSED(state)
    changeFilter(m_filter->text());
}

void VisAEClientWdg::menuRequest(const QPoint &pos)
{
    Q_UNUSED(pos)
    QMenu menu;
    // The menu lives on the stack and has no parent. A chosen action runs inside exec, and if the
    // page were deleted meanwhile, a parent would delete the menu too.
    menu.addAction(QStringLiteral("Установить всем..."), this, &VisAEClientWdg::setValueToAll);
    menu.addAction(QStringLiteral("Копировать имя тега"), this, &VisAEClientWdg::copyTagName);
    menu.exec(QCursor::pos());
}

// Writes the value of the current cell to the rows that pass the filter, after a confirmation. It
// starts only from a cell of the value column; from a name there is no value to spread.
void VisAEClientWdg::setValueToAll()
{
    const QModelIndex current = m_table->currentIndex();
    if (!current.isValid() || current.column() != 1)
        return;
    // Read before the question is asked: the live tag may change while the dialog is open, and
    // this is the value being confirmed.
    const QString value = current.data(Qt::EditRole).toString();
    const int rows = m_proxy->rowCount();
    // The page may be deleted while the question waits for its answer. self must be tested before
    // any member is touched.
    QPointer<VisAEClientWdg> self(this);
    // One click writes live tags of the plant: the administrator confirms how many.
    const int answer =
        VisMessageDialog::query(QStringLiteral("Записать %1 в %2 тегов?").arg(filetext::cut(value)).arg(rows), clientPageTitle, this);
    if (!self || answer != VisMessageDialog::ResultYes)
        return;
    // Indexes first: a write may resort the rows under the loop.
    QList<QPersistentModelIndex> targets;
    // No more rows are written than were confirmed: with 20 asked for and 25 there now, 20 are
    // written; with 15 left, 15.
    for (int row = 0; row < qMin(rows, m_proxy->rowCount()); ++row)
        targets.append(m_proxy->index(row, 1));
    // Counts the refused tags by reason. Two tags gone and five that do not take the value make
    // two lines, with 2 and 5.
    QMap<int, int> refused;
    // Keeps tellRefusal quiet during the loop, or a read-only client would bring one message for
    // each tag.
    m_writingAll = true;
    for (const QPersistentModelIndex &target : qAsConst(targets)) {
        // A model reset makes the persistent indexes invalid. Such a target is counted as gone,
        // not passed over in silence.
        if (!target.isValid())
            ++refused[VisAEClientTagModel::TagGone];
        else if (!m_proxy->setData(target, value, Qt::EditRole))
            ++refused[m_model->lastRefusal()];
    }
    m_writingAll = false;
    if (refused.isEmpty())
        return;
    QStringList lines;
    for (auto it = refused.cbegin(); it != refused.cend(); ++it) {
        QString reason;
        switch (it.key()) {
        case VisAEClientTagModel::ReadOnlyClient:
            reason = QStringLiteral("клиент только для чтения");
            break;
        case VisAEClientTagModel::TagGone:
            reason = QStringLiteral("их больше нет в списке клиента");
            break;
        // ValueDoesNotFit ends here.
        default:
            reason = QStringLiteral("они его не принимают");
            break;
        }
        lines << QStringLiteral("Значение %1 не записано в %2 тегов: %3.").arg(value).arg(it.value()).arg(reason);
    }
    VisMessageDialog::warning(lines.join('\n'), clientPageTitle, this);
}

// Reached for a read-only client or a tag that is gone; a value that does not fit emits no
// writeRefused. The queued call is bound to the page and is dropped if the page goes first.
void VisAEClientWdg::tellRefusal(const QString &text)
{
    // "Установить всем..." counts its refusals and tells them at once.
    if (m_writingAll)
        return;
    // Told once the edit has ended: the refusal comes from inside the view's commit.
    QMetaObject::invokeMethod(
        this, [this, text] { VisMessageDialog::warning(text, clientPageTitle, this); }, Qt::QueuedConnection);
}

void VisAEClientWdg::copyTagName()
{
    // The edit role gives the whole text, where the display role may give a shortened one.
    QApplication::clipboard()->setText(m_table->currentIndex().data(Qt::EditRole).toString(), QClipboard::Clipboard);
}

// Does nothing without a live client. A bad port stops the saving before any of the settings is
// stored.
void VisAEClientWdg::saveClientSettings()
{
    if (!m_model->hasClient())
        return;
    bool ok = false;
    const int port = m_port->text().trimmed().toInt(&ok);
    // An empty text or "abc" leaves ok false, while "0" and "70000" convert but fall outside the
    // range; 1 and 65535 are both accepted.
    if (!ok || port < 1 || port > 65535) {
        VisMessageDialog::warning(QStringLiteral("Порт \"%1\" не сохранён: нужно число от 1 до 65535.").arg(m_port->text()),
                                  clientPageTitle, this);
        return;
    }
    // Without the CRC box false is handed on for it. A false result means that the settings were
    // not written, and the administrator is told.
    if (!storeClientSettings(m_host->text(), port, m_serverFilter->text(), m_reload->isChecked(),
                             m_readOnly->isChecked(), m_crc && m_crc->isChecked()))
        VisMessageDialog::warning(QStringLiteral("Не удалось записать настройки клиента в файл настроек проекта."),
                                  clientPageTitle, this);
}
