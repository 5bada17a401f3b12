/*
 * Shows the message journal of a time interval in a table, under a row of filter cells and a row
 * of tool buttons. The interval buttons, an edited filter, the timer and showing the window all
 * lead to fillMessageList, which hands the interval and the filters to the loader. The answer
 * comes back later through showRows, which rebuilds the table. In automatic mode each timer tick
 * moves the end of the interval to the present and reads again. Closing goes through done(), which
 * stops the timer and cancels the read, so that no late answer fills a closed window.
 */
#include "messages/journalwindow.h"

#include "core/filetext.h"
#include "core/wemclock.h"
#include "core/wemfunctions.h"
#include "core/wemmodal.h"
#include "core/wemtimer.h"
#include "messages/helpwidget.h"
#include "messages/historyloader.h"
#include "messages/perioddialog.h"
#include "messages/settimedialog.h"
#include "providers/db/iwemmessagestore.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int columnCount = 7;
// The heading labels in buildWindow and the cells array in showRows follow this order, so a new
// column has to be added in all three places and in columnCount.
enum Column { DateColumn = 0, PlaceColumn = 1, UserColumn = 2, TypeColumn = 3, ObjectColumn = 4, TextColumn = 5,
              StatusColumn = 6 };

// Gray of the filter row's caption cells.
const QColor filterCaptionBackground(Qt::lightGray);

QFont boldFont(QFont font)
{
    font.setWeight(75);
    return font;
}

// The widths and stretching that both tables share, taken from the journal's headings:
// a fixed column is at least as wide as its heading in bold. The filter row's status
// cell also covers the journal's scroll bar (statusExtra).
void setColumnWidths(QTableWidget *table, const QTableWidget *journal, int statusExtra)
{
    QHeaderView *header = table->horizontalHeader();
    // Lifts the style's own minimum width, which could otherwise override the widths set below.
    header->setMinimumSectionSize(0);
    // Every column stretches at first; the loop at the end fixes four of them, which leaves type,
    // object and text to share the remaining width.
    for (int column = 0; column < columnCount; ++column)
        header->setSectionResizeMode(column, QHeaderView::Stretch);
    const QFont font = journal->font();
    // Measured in bold because showRows later gives the header a bold font, which is wider than
    // the one it has now.
    const QFontMetrics bold(boldFont(font));
    const int margins = 2 * journal->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, journal->horizontalHeader());
    const auto atLeastHeading = [&](int column, int width) {
        const QTableWidgetItem *heading = journal->horizontalHeaderItem(column);
        return heading ? qMax(width, bold.horizontalAdvance(heading->text()) + margins) : width;
    };
    // The sample has the same shape as the "dd.MM.yy hh:mm:ss" text that showRows writes; 12
    // pixels are added as room around it.
    const int dateWidth = QFontMetrics(font).horizontalAdvance(QStringLiteral("00.00.00 00:00:00")) + 12;
    // For example, a status heading that needs 60 pixels gives max(50, 60) = 60 in the journal,
    // and 60 + 16 = 76 in the filter row, which passes a statusExtra of 16.
    const std::pair<int, int> fixed[] = {{DateColumn, atLeastHeading(DateColumn, dateWidth)},
                                         {PlaceColumn, atLeastHeading(PlaceColumn, 120)},
                                         {UserColumn, atLeastHeading(UserColumn, 120)},
                                         {StatusColumn, atLeastHeading(StatusColumn, 50) + statusExtra}};
    for (const auto &column : fixed) {
        // The mode comes before the size, since the header itself sets the size of a stretching
        // section.
        header->setSectionResizeMode(column.first, QHeaderView::Fixed);
        header->resizeSection(column.first, column.second);
    }
}

// The width the journal needs to show every heading whole: the fixed columns as they
// are, and the stretching ones, which share the rest equally, each as wide as the
// widest of their headings in bold; and the scroll bar.
int headingsWidth(const QTableWidget *journal)
{
    const QHeaderView *header = journal->horizontalHeader();
    const QFontMetrics bold(boldFont(journal->font()));
    const int margins = 2 * journal->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // Starts with what is not column: the frame on both sides and the vertical scroll bar, which
    // the journal shows at all times.
    int width = 2 * journal->frameWidth() + journal->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    int stretching = 0;
    int widestStretching = 0;
    for (int column = 0; column < columnCount; ++column) {
        if (header->sectionResizeMode(column) == QHeaderView::Fixed) {
            width += header->sectionSize(column);
        } else {
            ++stretching;
            // Relies on every heading being set already; buildWindow calls this after it has set
            // the labels.
            widestStretching = qMax(widestStretching,
                                    bold.horizontalAdvance(journal->horizontalHeaderItem(column)->text()) + margins);
        }
    }
    // Stretching columns come out equally wide, so the widest heading decides for all: three
    // columns whose widest needs 110 pixels take 330.
    return width + stretching * widestStretching;
}

} // namespace

JournalWindow::JournalWindow(IWemMessageStore *store, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
{
    m_timer = new WemTimer(this);
    m_timer->setInterval(automaticPeriodMs);
    connect(m_timer, &WemTimer::timeout, this, &JournalWindow::automaticTick);
    m_loader = new HistoryLoader(this);
    connect(m_loader, &HistoryLoader::prepared, this, &JournalWindow::showRows);
    // The read is still pending at this point; if its answer comes after all, showRows replaces
    // this text.
    connect(m_loader, &HistoryLoader::noAnswer, this, [this] { m_stateLabel->setText(noAnswerText()); });
    // Must come before startAutoUpdate, which switches buttons that are created here.
    buildWindow();
    // Gives the interval its first value, the last automaticSeconds up to now. Nothing is read
    // yet; showEvent does the first read.
    startAutoUpdate();
}

JournalWindow::~JournalWindow()
{
    // Covers a window that is destroyed without having gone through done().
    m_timer->stop();
}

QPushButton *JournalWindow::makeToolButton(const QString &picture, const QString &toolTip)
{
    auto *button = new QPushButton(this);
    button->setFixedSize(26, 26);
    button->setIconSize(QSize(18, 18));
    button->setIcon(plotToolIcon(picture));
    button->setToolTip(toolTip);
    return button;
}

void JournalWindow::buildWindow()
{
    setWindowTitle(QStringLiteral("Журнал"));
    // A dialog still, so that a parent given by a caller does not swallow it as a child.
    setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

    // Tool row.
    auto *toolFrame = new QFrame(this);
    toolFrame->setFrameShape(QFrame::Panel);
    toolFrame->setFrameShadow(QFrame::Raised);
    m_automaticButton = makeToolButton(QStringLiteral("play"), QStringLiteral("Автоматическое обновление"));
    m_automaticButton->setCheckable(true);
    m_automaticButton->setChecked(false);
    m_refreshButton = makeToolButton(QStringLiteral("refresh"), QStringLiteral("Обновить"));
    m_printButton = makeToolButton(QStringLiteral("print"), QStringLiteral("Печать"));
    m_leftButton = makeToolButton(QStringLiteral("left"), QStringLiteral("Предыдущий интервал"));
    m_rightButton = makeToolButton(QStringLiteral("right"), QStringLiteral("Следующий интервал"));
    m_intervalButton = makeToolButton(QStringLiteral("interval"), QStringLiteral("Выбрать интервал"));
    m_endButton = makeToolButton(QStringLiteral("end"), QStringLiteral("Выбрать конец интервала"));
    auto *toolRow = new QHBoxLayout(toolFrame);
    toolRow->setContentsMargins(3, 3, 3, 3);
    toolRow->setSpacing(1);
    toolRow->addWidget(m_automaticButton);
    toolRow->addSpacing(5);
    toolRow->addWidget(m_refreshButton);
    toolRow->addSpacing(5);
    toolRow->addWidget(m_printButton);
    toolRow->addSpacing(5);
    toolRow->addWidget(m_leftButton);
    toolRow->addWidget(m_rightButton);
    toolRow->addWidget(m_intervalButton);
    toolRow->addWidget(m_endButton);
    toolRow->addStretch();

    // Journal table; the filter row takes its font.
    m_table = new QTableWidget(0, columnCount, this);
    const QFont font = m_table->font();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_table->setStyleSheet(QStringLiteral("background: rgb(212, 208, 200)"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Дата/время"), QStringLiteral("Место"),
                                        QStringLiteral("Пользователь"), QStringLiteral("Тип сообщения"),
                                        QStringLiteral("Объект"), QStringLiteral("Текст"), QStringLiteral("Статус")});
    // Has to follow the labels, because the widths are measured from the headings.
    setColumnWidths(m_table, m_table, 0);

    // Filter row.
    m_filterTable = new QTableWidget(1, columnCount, this);
    m_filterTable->setFont(font);
    // The header is only hidden: its section sizes still lay out the columns, so setColumnWidths
    // works on this table too.
    m_filterTable->horizontalHeader()->hide();
    m_filterTable->verticalHeader()->hide();
    m_filterTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // This table has no scroll bar, so its last cell is made 16 pixels wider to keep the other
    // cells above their journal columns.
    setColumnWidths(m_filterTable, m_table, 16);
    auto *caption = new QTableWidgetItem(QStringLiteral("Фильтр: "));
    caption->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    caption->setFont(boldFont(font));
    caption->setBackground(filterCaptionBackground);
    caption->setFlags(Qt::ItemIsEnabled);
    m_filterTable->setItem(0, DateColumn, caption);
    // These five cells, place to text, are the editable filters. The caption and the corner cell
    // are only enabled, so neither can be edited.
    for (int column = PlaceColumn; column <= TextColumn; ++column) {
        auto *cell = new QTableWidgetItem;
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable);
        m_filterTable->setItem(0, column, cell);
    }
    auto *corner = new QTableWidgetItem;
    corner->setBackground(filterCaptionBackground);
    corner->setFlags(Qt::ItemIsEnabled);
    m_filterTable->setItem(0, StatusColumn, corner);
    // Exactly one row high: the row plus the frame above and below it.
    m_filterTable->setFixedHeight(m_filterTable->rowHeight(0) + 2 * m_filterTable->frameWidth());

    // Bottom row.
    auto *statusLabel = new QLabel(QStringLiteral("Статус: I-пришло; O-ушло; A-подтверждение; M-действия оператора"),
                                   this);
    m_stateLabel = new QLabel(this);
    m_stateLabel->setTextFormat(Qt::PlainText);
    // The state line takes the room the row leaves and wraps there: a text that came when
    // the window was open would otherwise widen it, "Закрыть" off the screen's edge.
    m_stateLabel->setWordWrap(true);
    m_stateLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_stateLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *helpButton = new QPushButton(QStringLiteral("Справка"), this);
    auto *closeButton = new QPushButton(QStringLiteral("Закрыть"), this);
    auto *bottomRow = new QHBoxLayout;
    bottomRow->setContentsMargins(5, 5, 5, 5);
    bottomRow->setSpacing(5);
    bottomRow->addWidget(statusLabel);
    bottomRow->addWidget(m_stateLabel, 1);
    bottomRow->addSpacing(10);
    bottomRow->addWidget(helpButton);
    bottomRow->addWidget(closeButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolFrame);
    layout->addWidget(m_filterTable);
    layout->addWidget(m_table);
    layout->addLayout(bottomRow);
    // 900 pixels, or wider when the headings need more.
    resize(qMax(900, headingsWidth(m_table)), 600);

    // Connected to clicked and not to toggled: startAutoUpdate and stopAutoUpdate call setChecked
    // themselves, which emits no clicked and so does not come back into AutoUpdMode.
    connect(m_automaticButton, &QPushButton::clicked, this, &JournalWindow::AutoUpdMode);
    connect(m_refreshButton, &QPushButton::clicked, this, &JournalWindow::fillMessageList);
    connect(m_leftButton, &QPushButton::clicked, this, &JournalWindow::MinusInterval);
    connect(m_rightButton, &QPushButton::clicked, this, &JournalWindow::PlusInterval);
    connect(m_intervalButton, &QPushButton::clicked, this, &JournalWindow::SetInterval);
    connect(m_endButton, &QPushButton::clicked, this, &JournalWindow::SetPosition);
    // Connected only after the cells are in place, since setItem emits cellChanged as well and
    // would start reads while the window is being built.
    connect(m_filterTable, &QTableWidget::cellChanged, this, &JournalWindow::cellIsChanged);
    connect(helpButton, &QPushButton::clicked, this, &JournalWindow::showHelp);
    connect(closeButton, &QPushButton::clicked, this, &JournalWindow::cancel);
}

QString JournalWindow::filterText(int column) const
{
    // A cell holding only spaces counts as an empty filter, the same as a cell that does not
    // exist.
    const QTableWidgetItem *cell = m_filterTable->item(0, column);
    return cell ? cell->text().trimmed() : QString();
}

bool JournalWindow::isLoading() const
{
    return m_loader->isBusy();
}

QString JournalWindow::stateText() const
{
    return m_stateLabel->text();
}

// Only starts the read and returns. A call during an earlier read is allowed: the loader drops the
// older result, so the table ends up with the latest interval and filters.
void JournalWindow::fillMessageList()
{
    IWemMessageStore *store = m_store.get();
    if (!store) {
        // A read still under way from a store that has gone must not fill the table again after it
        // has been emptied here.
        m_loader->cancel();
        showRows(QVariant::fromValue(QList<WemJournalRecord>()), true);
        return;
    }
    // A refresh while the database has been said silent waits behind the same read: the
    // line goes on saying that it does not answer.
    if (!m_loader->isSilent())
        m_stateLabel->setText(loadingText());
    // The filters are passed by position as type, object, text, user, place, which is not the
    // order of the columns.
    m_loader->loadJournal(store, WemJournalQuery{m_begin, m_end, filterText(TypeColumn), filterText(ObjectColumn),
                                                 filterText(TextColumn), filterText(UserColumn),
                                                 filterText(PlaceColumn)});
}

// Takes the loader's answer, and is also called directly with an empty list when there is no
// store. The table is rebuilt from scratch each time.
void JournalWindow::showRows(const QVariant &rows, bool ok)
{
    // Ends the loading or no-answer text: an empty line after a good read, the failure text
    // otherwise.
    m_stateLabel->setText(ok ? QString() : failedText());
    m_table->clearContents();
    // A failed read leaves an empty table, so that rows of an earlier interval are not taken for
    // those of the present one.
    m_rows = ok ? rows.value<QList<WemJournalRecord>>() : QList<WemJournalRecord>();

    m_table->setRowCount(m_rows.size());
    m_table->horizontalHeader()->setFont(boldFont(m_table->font()));
    m_table->verticalHeader()->hide();
    m_table->setAutoFillBackground(true);
    const QFont bold = boldFont(m_table->font());
    for (int i = 0; i < m_rows.size(); ++i) {
        const MessageJournalRow &row = m_rows.at(i);
        // Texts from the database are shown as written; table items never read markup.
        const QString cells[columnCount] = {row.dateTime.toString(QStringLiteral("dd.MM.yy hh:mm:ss")),
                                            row.placeName,
                                            row.userName,
                                            row.ruleName,
                                            row.tagDescription,
                                            row.data,
                                            row.act};
        for (int column = 0; column < columnCount; ++column) {
            // The journal's texts come from the database: shown within the display bound.
            auto *item = new QTableWidgetItem(filetext::caption(cells[column]));
            if (column == DateColumn)
                item->setTextAlignment(Qt::AlignCenter);
            item->setBackground(row.backColor);
            item->setForeground(row.textColor);
            item->setFont(bold);
            // The table owns the item from here on; clearContents deletes it at the next fill.
            m_table->setItem(i, column, item);
        }
    }
    // Comes last, because the row heights depend on the texts and the bold font of the finished
    // cells.
    m_table->resizeRowsToContents();
}

void JournalWindow::addMessageItem()
{
}

void JournalWindow::AutoUpdMode()
{
    // The click has already toggled the button when this runs: its state is the mode wanted, while
    // m_automatic is the mode still in force.
    const bool buttonOn = m_automaticButton->isChecked();
    if (!buttonOn && m_automatic) {
        stopAutoUpdate();
    } else if (buttonOn && !m_automatic) {
        startAutoUpdate();
    } else {
        // Button and mode agree although the click should have made them differ. The message shows
        // both values, "11" or "00", and then the mode is switched from m_automatic alone, which
        // brings the button back in line.
        showMessage(QStringLiteral("Kak tak timer i galochka ne sovpadaut!!! %1%2")
                        .arg(buttonOn ? QLatin1Char('1') : QLatin1Char('0'))
                        .arg(m_automatic ? QLatin1Char('1') : QLatin1Char('0')),
                    QStringLiteral("JournalWindow::AutoUpdMode"), this);
        if (m_automatic)
            stopAutoUpdate();
        else
            startAutoUpdate();
    }
}

void JournalWindow::startAutoUpdate()
{
    if (m_automatic)
        return;
    m_automaticButton->setChecked(true);
    m_timer->start();
    // The mode follows what the timer really does, and the button is then set to match it.
    m_automatic = m_timer->isActive();
    m_automaticButton->setChecked(m_automatic);
    // Replaces whatever interval was chosen before with the last automaticSeconds. No read starts
    // here; the next tick or showEvent does that.
    m_end = WemClock::now();
    m_begin = m_end.addSecs(-automaticSeconds);
    // Moving the interval by hand makes no sense while each tick puts its end back to the present.
    // The interval button stays enabled, because the ticks keep the length chosen there.
    m_leftButton->setEnabled(false);
    m_rightButton->setEnabled(false);
    m_endButton->setEnabled(false);
}

// Leaves m_begin and m_end as they are, so that stepping back and forth starts from the interval
// last shown.
void JournalWindow::stopAutoUpdate()
{
    m_timer->stop();
    m_automatic = false;
    m_automaticButton->setChecked(false);
    m_leftButton->setEnabled(true);
    m_rightButton->setEnabled(true);
    m_endButton->setEnabled(true);
}

void JournalWindow::automaticTick()
{
    moveIntervalEnd(WemClock::now());
    // A tick does not wait for the previous read: the loader runs one read at a time and keeps
    // only the newest request behind it.
    fillMessageList();
}

void JournalWindow::moveIntervalEnd(const QDateTime &t)
{
    // The length is taken before m_end changes. Moving the end of 10:00-11:00 to 11:30 gives
    // 10:30-11:30.
    const qint64 length = m_begin.secsTo(m_end);
    m_end = t;
    m_begin = m_end.addSecs(-length);
}

// Takes copies on purpose: MinusInterval passes m_begin as e, and through a reference the
// assignment to m_begin would change e before it reached m_end, leaving an interval of no length.
bool JournalWindow::takeInterval(QDateTime b, QDateTime e)
{
    if (b.isValid() && e.isValid() && b < e) {
        m_begin = b;
        m_end = e;
        return true;
    }
    // Reached for an invalid date, a reversed interval or two equal ends; the old interval stays
    // in force.
    showMessage(QStringLiteral("Интервал должен быть положительным."), QStringLiteral("JournalWindow"), this);
    return false;
}

void JournalWindow::applyInterval(const QDateTime &b, const QDateTime &e)
{
    // Unlike the tool buttons, a refused interval starts no read here.
    if (takeInterval(b, e))
        fillMessageList();
}

void JournalWindow::MinusInterval()
{
    const qint64 length = m_begin.secsTo(m_end);
    // The old begin becomes the new end, so neighbouring intervals meet without a gap: 10:00-11:00
    // becomes 09:00-10:00.
    takeInterval(m_begin.addSecs(-length), m_begin);
    fillMessageList();
}

void JournalWindow::PlusInterval()
{
    const qint64 length = m_begin.secsTo(m_end);
    // The mirror of MinusInterval: 10:00-11:00 becomes 11:00-12:00. The new end is not limited to
    // the present.
    takeInterval(m_end, m_end.addSecs(length));
    fillMessageList();
}

void JournalWindow::SetInterval()
{
    PeriodDialog dialog(m_automatic ? 1 : 0, nullptr);
    // The end first: the begin then never has to give way to an end still at its default.
    dialog.setEndDateTime(m_end);
    dialog.setBeginDateTime(m_begin);
    dialog.showDuration();
    if (WemModal::exec(&dialog) == QDialog::Accepted)
        takeInterval(dialog.beginDateTime(), dialog.endDateTime());
    // Runs after a cancelled or refused choice too, and then simply refreshes the present
    // interval. In automatic mode the next tick keeps the chosen length but moves the end to now.
    fillMessageList();
}

void JournalWindow::SetPosition()
{
    SetTimeDialog dialog(nullptr);
    dialog.setDateTime(m_end);
    if (WemModal::exec(&dialog) == QDialog::Accepted)
        moveIntervalEnd(dialog.dateTime());
    fillMessageList();
}

void JournalWindow::cellIsChanged(int row, int column)
{
    // The changed cell does not matter, as fillMessageList reads all the filters anew.
    Q_UNUSED(row)
    Q_UNUSED(column)
    fillMessageList();
}

void JournalWindow::showHelp()
{
    // With this window as its parent, a closed help window is only hidden and is freed together
    // with the journal.
    HelpWidget::showHelpPage(QStringLiteral("MesView.htm"), this, 700, 400);
}

void JournalWindow::cancel()
{
    reject();
}

// Accept, reject and closing by the title bar all end here, which makes it the one place to stop
// background work.
void JournalWindow::done(int result)
{
    // Also resets the buttons, so a window shown again starts in manual mode with its last
    // interval.
    if (m_timer->isActive())
        stopAutoUpdate();
    // Without this, a read still under way would call showRows on the closed window and fill
    // m_rows again.
    m_loader->cancel();
    m_rows.clear();
    QDialog::done(result);
}

void JournalWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each show starts a new read, since done() has cancelled the earlier one and dropped the
    // rows.
    fillMessageList();
}
