/*
 * Lets the operator pick a card code, either from a row of the card log or by presenting a card to
 * the reader; both ways leave the code in m_cardCode and accept the dialog. setServices() starts
 * the first reading of the log and, when there is a reader, its polling. Reading and clearing the
 * log go through request(), which keeps the table and its buttons disabled until the store's
 * answer arrives. Polling runs beside that work, so a card is taken even while the log is still
 * loading.
 */
#include "users/userexcardlogdlg.h"

#include "app/cardreaderstatus.h"
#include "core/captionitem.h"
#include "core/filetext.h"
#include "core/processcontroller.h"
#include "core/vismessagedialog.h"
#include "core/wemclock.h"
#include "core/wemtimer.h"
#include "users/iwemcardreader.h"
#include "users/iwemuserex.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// Must stay in step with the header labels and the column count given in the constructor.
enum CardLogColumn { CardLogPlaceColumn = 0, CardLogCodeColumn = 1, CardLogReadColumn = 2, CardLogBindColumn = 3 };

// A cell of the card log from the users' database, shown within the display bound and
// read back whole.
QTableWidgetItem *cardLogCell(const QString &text, bool centred)
{
    auto *item = new CaptionTableItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    if (centred)
        item->setTextAlignment(Qt::AlignCenter);
    return item;
}

// An invalid time gives an empty cell. With no AM/PM mark in the format, hh counts 24 hours, so
// seven minutes past two in the afternoon reads 14:07.
QString cardLogTime(const QDateTime &time)
{
    return time.isValid() ? time.toString(QStringLiteral("dd.MM.yyyy hh:mm")) : QString();
}

} // namespace

UserExCardLogDlg::UserExCardLogDlg(QWidget *parent)
    : QDialog(parent)
    , m_table(new QTableWidget(0, 4, this))
    , m_status(new CardReaderStatus(this))
    , m_codeLabel(new QLabel(QStringLiteral("Карта не выбрана"), this))
    , m_clearButton(new QPushButton(QStringLiteral("Удалить все"), this))
    , m_selectButton(new QPushButton(QStringLiteral("Выбрать"), this))
    , m_timer(new WemTimer(this))
{
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("Место"), QStringLiteral("Код карты"), QStringLiteral("Регистрация"), QStringLiteral("Привязка")});
    m_table->setShowGrid(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Has to follow the call above, which sets the mode of all sections and would undo the
    // stretch.
    m_table->horizontalHeader()->setSectionResizeMode(CardLogPlaceColumn, QHeaderView::Stretch);
    // Codes come from outside the program; as plain text, any markup in them is displayed
    // literally.
    m_codeLabel->setTextFormat(Qt::PlainText);
    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("notice"));
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    m_notice->hide();

    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    auto *row = new QHBoxLayout;
    row->addWidget(m_clearButton);
    row->addSpacing(30);
    row->addWidget(new QLabel(QStringLiteral("Код карты:"), this));
    row->addWidget(m_codeLabel);
    row->addStretch();
    row->addWidget(m_selectButton);
    row->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(m_notice);
    layout->addWidget(m_table);
    layout->addWidget(m_status);
    layout->addLayout(row);

    resize(600, 300);
    setWindowTitle(QStringLiteral("Пользователь"));

    connect(m_clearButton, &QPushButton::released, this, &UserExCardLogDlg::clearCardLogList);
    connect(m_selectButton, &QPushButton::released, this, &UserExCardLogDlg::selectCard);
    connect(cancel, &QPushButton::released, this, &QDialog::reject);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &UserExCardLogDlg::changeCardCode);
    connect(m_table, &QTableWidget::cellDoubleClicked, this, &UserExCardLogDlg::selectCard);
    connect(m_timer, &WemTimer::timeout, this, &UserExCardLogDlg::pollReader);
}

UserExCardLogDlg::~UserExCardLogDlg() = default;

// Without a store the log is not read. Without a reader the status line is hidden and polling
// stops, but rows can still be chosen.
void UserExCardLogDlg::setServices(IWemUserEx *store, IWemCardReader *reader)
{
    m_services = UserExServices(store, reader);
    fillCardLog();
    m_cardCode.clear();
    if (!reader) {
        m_status->hide();
        m_timer->stop();
        return;
    }
    m_status->show();
    m_status->rearm();
    m_timer->start(pollIntervalMs);
}

QLabel *UserExCardLogDlg::statusLine() const
{
    return m_status;
}

// Runs the job in the store and passes its result to apply, which is called only if the store
// answered and the dialog still exists. With no answer, the error stays in the notice until a
// later request is answered. Without a store neither job nor apply runs.
void UserExCardLogDlg::request(IWemUserEx::Job job, std::function<void(bool ok)> apply)
{
    IWemUserEx *store = m_services.store();
    if (!store)
        return;
    ++m_requests;
    updateBusy();
    const QPointer<UserExCardLogDlg> self(this);
    store->submit(this, std::move(job), [self, apply = std::move(apply)](bool answered, bool ok, const QString &error) {
        // What the answer opens (the refusal of a write) must not open inside the
        // controller's tick, which may let the answer through.
        ProcessController::outsideTick(self, [self, apply, answered, ok, error] {
            // Tested inside the deferred call, because the dialog may be deleted between the
            // store's answer and this moment.
            if (!self)
                return;
            --self->m_requests;
            self->m_noAnswer = answered ? QString() : error;
            // Comes before apply, which may open a window and run the event loop; the count and
            // the notice are settled by then.
            self->updateBusy();
            if (answered && apply)
                apply(ok);
        });
    });
}

void UserExCardLogDlg::updateBusy()
{
    // The waiting text takes precedence over an earlier error, and with neither the notice is
    // hidden. Cancel is left enabled, so the operator can leave while the store is silent.
    const bool busy = isBusy();
    m_table->setEnabled(!busy);
    m_clearButton->setEnabled(!busy);
    m_selectButton->setEnabled(!busy);
    const QString text = busy ? busyText() : m_noAnswer;
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
}

void UserExCardLogDlg::fillCardLog()
{
    // Shared by the job, which fills the list, and the answer, which shows it after this function
    // has returned.
    auto records = std::make_shared<WemCardLogRecordList>();
    // If reading 1 is still out when reading 2 starts, m_logRead is 2 and the answer carrying
    // serial 1 is dropped.
    const quint64 serial = ++m_logRead;
    request(
        [records](IWemUserEx &store) {
            *records = store.getCardLogList();
            return true;
        },
        [this, records, serial](bool) {
            if (serial == m_logRead)
                showCardLog(*records);
        });
}

void UserExCardLogDlg::showCardLog(const WemCardLogRecordList &records)
{
    m_table->clearContents();
    m_table->setRowCount(0);
    // Each record goes on top: the newest, last in the store's order, comes first.
    for (const WemCardLogRecord &record : records) {
        // Records A, B, C end up as rows C, B, A, and the row being filled is number 0 each time.
        m_table->insertRow(0);
        m_table->setItem(0, CardLogPlaceColumn, cardLogCell(record.place, false));
        m_table->setItem(0, CardLogCodeColumn, cardLogCell(record.code, true));
        m_table->setItem(0, CardLogReadColumn, cardLogCell(cardLogTime(record.readTime), true));
        m_table->setItem(0, CardLogBindColumn, cardLogCell(cardLogTime(record.bindTime), true));
    }
}

void UserExCardLogDlg::changeCardCode()
{
    // With no current row there is no item, and the code becomes empty.
    const QTableWidgetItem *cell = m_table->item(m_table->currentRow(), CardLogCodeColumn);
    // The edit role gives the whole code, while the label below gets only its caption.
    m_cardCode = cell ? cell->data(Qt::EditRole).toString() : QString();
    m_codeLabel->setText(filetext::caption(m_cardCode));
}

void UserExCardLogDlg::selectCard()
{
    if (isBusy())
        return;
    // The code is taken afresh from the current row; if it is empty, the dialog stays open.
    changeCardCode();
    if (!m_cardCode.isEmpty())
        accept();
}

void UserExCardLogDlg::clearCardLogList()
{
    if (!m_services.store() || !isEnabled() || isBusy())
        return;
    const QPointer<UserExCardLogDlg> self(this);
    const int answer = VisMessageDialog::query(QStringLiteral("Удалить все записи журнала карт?"),
                                               QStringLiteral("WEM - Журнал карт"), this);
    // The question ran the event loop: the dialog may have been closed and disabled by
    // a logout meanwhile, or the store deleted.
    if (!self || answer != VisMessageDialog::ResultYes || !isEnabled() || isBusy())
        return;
    struct Cleared
    {
        bool written = false;
        WemCardLogRecordList records;
    };
    // The outcome of the clearing and the list read after it travel together in one job.
    auto cleared = std::make_shared<Cleared>();
    const quint64 serial = ++m_logRead;
    request(
        [cleared](IWemUserEx &store) {
            cleared->written = store.clearCardLogList();
            // Read even when the clearing was refused, so the table shows what the store still
            // holds.
            cleared->records = store.getCardLogList();
            return cleared->written;
        },
        [this, cleared, serial](bool) {
            // The refusal's window runs the event loop and the dialog may go meanwhile, so self is
            // tested before any member is used.
            const QPointer<UserExCardLogDlg> self(this);
            if (!cleared->written)
                UserExServices::tellWriteRefused(this);
            if (self && serial == m_logRead)
                showCardLog(cleared->records);
        });
}

void UserExCardLogDlg::pollReader()
{
    // A dialog disabled by a logout takes no card.
    if (!isEnabled())
        return;
    QString code;
    if (!m_status->poll(m_services.reader(), code))
        return;
    // One spelling for the log and the caller: 0a3f becomes 0A3F.
    code = code.toUpper();
    if (IWemUserEx *store = m_services.store()) {
        // The card goes to the log whatever becomes of the dialog: the store's work, whose
        // answer nobody waits for (the store reports a failure itself).
        auto *owner = dynamic_cast<QObject *>(store);
        // The dialog is accepted just below, so the work is submitted in the store's name if it is
        // a QObject, and in the dialog's otherwise.
        store->submit(
            owner ? owner : this,
            [code, time = WemClock::now()](IWemUserEx &userStore) {
                // The time was captured when the card was read, so waiting in the store does not
                // shift it.
                return userStore.logCardNumber(code, time, QString());
            },
            {});
    }
    // Stopped before accepting, so that no further poll replaces the code.
    m_timer->stop();
    m_cardCode = code;
    m_codeLabel->setText(filetext::caption(code));
    accept();
}
