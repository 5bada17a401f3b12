/*
 * Runs one pop-up panel shared by the silo visuals: bindVisual() ties a visual's activation to
 * showEditor(), which remembers the visual, puts its picked name in the label, shows the window
 * and starts the timer. From then on refreshTable() reads the visual and the label's text at each
 * tick and fills the table from them. The window is built at the first opening and reused
 * afterwards, since closeEditor() only hides it. The history takes a separate path: start()
 * resolves it from the database link, a click on the label opens it, and workStop() drops it.
 */
#include "thermo/vistermoskeditor.h"

#include "core/processcontroller.h"
#include "core/runwindows.h"
#include "core/wemtimer.h"
#include "core/wemuser.h"
#include "equipment/qactivelabel.h"
#include "thermo/termoformat.h"
#include "thermo/vistermohistorydialog.h"
#include "thermo/vistermosk.h"
#include "visual/visbase.h"

#include <QFrame>
#include <QHeaderView>
#include <QSpacerItem>
#include <QTableWidget>
#include <QVBoxLayout>

VisTermoSKEditor::VisTermoSKEditor(QObject *parent)
    : VisBaseEditor(parent)
    , m_timer(new WemTimer(this))
{
    connect(m_timer, &WemTimer::timeout, this, &VisTermoSKEditor::refreshTable);
}

VisTermoSKEditor::VisTermoSKEditor()
    : VisTermoSKEditor(nullptr)
{
}

// m_window is a QPointer, so it is already null if the owner widget has destroyed the panel first.
// The timer goes as a child of this object.
VisTermoSKEditor::~VisTermoSKEditor()
{
    // The window's layout owns the spacer.
    if (m_window)
        m_window->deleteLater();
}

void VisTermoSKEditor::setDb(const WemLink &link)
{
    m_db = link;
    emit dbChanged();
}

// Read only when buildWindow() creates the panel: a link set later does not move a window that
// already exists.
void VisTermoSKEditor::setVisOwner(const WemLink &link)
{
    m_visOwner = link;
    emit visOwnerChanged();
}

bool VisTermoSKEditor::isTimerRunning() const
{
    return m_timer->isActive();
}

bool VisTermoSKEditor::bindVisual(QObject *component)
{
    auto *visual = qobject_cast<VisTermoSK *>(component);
    if (!visual)
        return false;
    // UniqueConnection keeps a visual that is bound twice from calling showEditor() twice for one
    // click.
    connect(visual, &VisBase::activated, this, &VisTermoSKEditor::showEditor, Qt::UniqueConnection);
    return true;
}

void VisTermoSKEditor::closeEditor()
{
    if (!m_window)
        return;
    m_timer->stop();
    m_window->hide();
}

void VisTermoSKEditor::start(ProcessController *controller)
{
    m_controller = controller;
    Component *target = m_db.object();
    // The link is resolved here and not in setDb(). An empty link, or a target without the history
    // interface, leaves null, which showTemperatureHistory() checks for.
    m_history.reset(target ? qobject_cast<IWemTermoHistory *>(target) : nullptr);
}

void VisTermoSKEditor::workStop()
{
    VisBaseEditor::workStop();
    m_history.reset(nullptr);
}

void VisTermoSKEditor::copyContentTo(Component *target)
{
    VisBaseEditor::copyContentTo(target);
    auto *copy = qobject_cast<VisTermoSKEditor *>(target);
    if (!copy)
        return;
    copy->setVisOwner(m_visOwner);
    copy->setDb(m_db);
}

void VisTermoSKEditor::showEditor()
{
    WemUser *user = currentUser();
    // Without a logged-in user the click changes nothing; a panel already open stays as it is.
    if (!user || user->id == 0)
        return;
    // Works only as a slot, because the visual is taken from sender(). A direct call has no sender
    // and closes the panel.
    auto *visual = qobject_cast<VisTermoSK *>(sender());
    if (!visual) {
        closeEditor();
        return;
    }
    m_current = visual;
    if (!m_window)
        buildWindow();
    m_nameLabel->setText(visual->skWidget() ? visual->skWidget()->selectedName() : QString());

    QLayout *layout = m_window->layout();
    // takeAt() hands each item over to the caller. Deleting a widget's item leaves the widget
    // itself alive, so the label and the table can be added again.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->setParent(nullptr);
            delete item;
        }
        // The spacer item is ours and goes back in below.
    }
    layout->addWidget(m_nameLabel);
    layout->addWidget(m_table);
    layout->addItem(m_spacer);

    if (QWidget *parent = m_window->parentWidget()) {
        m_window->resize(panelWidth, parent->height());
        // Docks the panel to the right edge of its parent: a width of 320 gives x = 40, while 319
        // or less gives x = 0.
        m_window->move(parent->width() > 319 ? parent->width() - panelWidth : 0, 0);
    }
    m_window->show();
    m_window->raise();
    if (!m_timer->isActive())
        m_timer->start(refreshMs);
    // Fills the table at once instead of after the first 500 ms. It has to follow show(), as
    // refreshTable() skips a window that is not visible.
    refreshTable();
}

void VisTermoSKEditor::buildWindow()
{
    QWidget *owner = nullptr;
    // Without a visual behind the owner link the panel becomes a top-level window, which then
    // needs a title.
    if (auto *visual = qobject_cast<VisBase *>(m_visOwner.object()))
        owner = visual->widget();
    m_window = new QFrame(owner);
    if (!owner)
        m_window->setWindowTitle(QStringLiteral("Термометрия"));
    m_window->setFrameStyle(QFrame::Panel | QFrame::Raised);
    QFont font = m_window->font();
    font.setPointSize(10);
    m_window->setFont(font);
    m_window->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);

    m_nameLabel = new QActiveLabel;
    // Keeps markup characters in a name from being read as rich text.
    m_nameLabel->setTextFormat(Qt::PlainText);
    m_nameLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_nameLabel->setAlignment(Qt::AlignCenter);
    m_nameLabel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_nameLabel->setFixedHeight(25);
    m_nameLabel->setBackgroundColor(Qt::cyan);
    QFont nameFont = m_nameLabel->font();
    nameFont.setPixelSize(12);
    nameFont.setWeight(75);
    m_nameLabel->setFont(nameFont);
    m_nameLabel->setText(QStringLiteral("???"));
    connect(m_nameLabel, &QActiveLabel::MouseReleaseEvent, this, &VisTermoSKEditor::showTemperatureHistory);

    m_table = new QTableWidget(sensorRows, 2);
    m_table->verticalHeader()->hide();
    m_table->setHorizontalHeaderLabels({QStringLiteral("Датчик"), QStringLiteral("Температура")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);

    // Takes the height left under the label and the table, which holds them at the top of the
    // panel.
    m_spacer = new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_nameLabel);
    layout->addWidget(m_table);
    layout->addItem(m_spacer);
}

void VisTermoSKEditor::refreshTable()
{
    if (!m_window) {
        m_timer->stop();
        return;
    }
    if (!m_window->isVisible() || !m_current)
        return;
    // The label's text is also the key for looking up the temperatures, so decorating it for
    // display would break the lookup.
    const QString name = m_nameLabel->text();
    const float precision = m_current->precision();
    for (int q = 0; q < sensorRows; ++q) {
        for (int column = 0; column < 2; ++column) {
            if (!m_table->item(q, column)) {
                auto *item = new QTableWidgetItem;
                item->setTextAlignment(Qt::AlignCenter);
                m_table->setItem(q, column, item);
            }
        }
        QString text;
        QColor textColor;
        QColor backColor;
        // Sensors run from the bottom row up: row 0 shows number 6, read at index 5, and row 5
        // shows number 1, read at index 0.
        formatTemperature(m_current->temperature(name, sensorRows - 1 - q), precision, text, textColor, backColor);
        QTableWidgetItem *number = m_table->item(q, 0);
        QTableWidgetItem *value = m_table->item(q, 1);
        number->setText(QString::number(sensorRows - q));
        value->setText(text);
        for (QTableWidgetItem *item : {number, value}) {
            item->setBackground(backColor);
            item->setForeground(QBrush(textColor, Qt::SolidPattern));
        }
    }
    m_table->setFixedHeight(m_table->sizeHint().height() + m_table->horizontalHeader()->sizeHint().height());
}

void VisTermoSKEditor::showTemperatureHistory()
{
    IWemTermoHistory *history = m_history.get();
    if (!history || !history->isConnected())
        return;
    // The visual may have been destroyed while the panel stayed open; a precision of 1.0 and a
    // count of -1 are then passed instead.
    const float precision = m_current ? m_current->precision() : 1.0f;
    const QString name = m_nameLabel ? m_nameLabel->text() : QString();
    const int sensors = m_current ? m_current->sensorCount(name) : -1;
    VisTermoHistoryDialog *dialog = VisTermoHistoryDialog::create(history, name, precision, sensors);
    RunWindows::tie(dialog, this);
    dialog->show();
}
