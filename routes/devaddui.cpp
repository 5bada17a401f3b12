/*
 * Shows and edits a list of route devices one at a time: load_devs takes the host's list and a
 * position, showCurrent copies the device at m_current into the widgets, and a change in a widget
 * goes back into that device and out through a signal. Moves, additions, deletions and swaps
 * change m_current or the list and then show the result again. Two flags tie the methods together:
 * m_showing keeps the widgets from editing while they are being filled, and m_pending remembers an
 * added device until the next move, swap, addition or close reports it with add_toDataBase.
 */
#include "routes/devaddui.h"

#include "core/filetext.h"
#include "routes/routedevicetable.h"
#include "routes/routestrace.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStringListModel>
#include <QStyle>
#include <QWheelEvent>

namespace {

const QString devAddNoName = QStringLiteral("------");

// The picture from the resources wins when it is there; without it the button shows fallbackText,
// or the style's standard icon when that text is empty. The two swap buttons pass a text, because
// their standard icons are the same as those of the plain arrows.
QPushButton *devAddArrowButton(QWidget *parent, const QString &resource, QStyle::StandardPixmap fallback,
                               const QString &fallbackText, const QString &toolTip)
{
    auto *button = new QPushButton(parent);
    if (QFile::exists(resource)) {
        button->setIcon(QIcon(resource));
    } else if (fallbackText.isEmpty()) {
        button->setIcon(parent->style()->standardIcon(fallback));
    } else {
        button->setText(fallbackText);
    }
    button->setToolTip(toolTip);
    return button;
}

} // namespace

DevAddUI::DevAddUI(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(640, 380);
    setWindowTitle(QStringLiteral("Устройства маршрута"));

    QPalette p = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, QColor(233, 236, 239));
        p.setColor(group, QPalette::WindowText, Qt::black);
        p.setColor(group, QPalette::Base, QColor(206, 212, 218));
        p.setColor(group, QPalette::AlternateBase, QColor(53, 53, 53));
        p.setColor(group, QPalette::ToolTipBase, Qt::white);
        p.setColor(group, QPalette::ToolTipText, Qt::white);
        p.setColor(group, QPalette::Text, Qt::black);
        p.setColor(group, QPalette::Button, QColor(53, 53, 53));
        p.setColor(group, QPalette::ButtonText, Qt::black);
        p.setColor(group, QPalette::BrightText, Qt::red);
        p.setColor(group, QPalette::Link, QColor(42, 130, 218));
        p.setColor(group, QPalette::Highlight, QColor(42, 130, 218));
        p.setColor(group, QPalette::HighlightedText, Qt::black);
    }
    setPalette(p);

    auto *grid = new QGridLayout(this);
    m_previous = new QLabel(devAddNoName, this);
    // The default format guesses rich text from the content, so a device name that looks like
    // markup would be rendered instead of shown letter by letter.
    m_previous->setTextFormat(Qt::PlainText);
    m_name = new QLineEdit(this);
    m_name->setStyleSheet(QStringLiteral("background: white;"));
    m_status = new QLabel(QStringLiteral("******"), this);
    m_next = new QLabel(devAddNoName, this);
    m_next->setTextFormat(Qt::PlainText);
    auto *up = devAddArrowButton(this, QStringLiteral(":/images/btns/arrowUp.png"), QStyle::SP_ArrowUp, QString(),
                                 QStringLiteral("Предыдущее устройство"));
    auto *swapUp = devAddArrowButton(this, QStringLiteral(":/images/btns/swapUp.png"), QStyle::SP_ArrowUp,
                                     QStringLiteral("⇈"), QStringLiteral("Поменять с предыдущим"));
    m_addButton = new QPushButton(QStringLiteral("+"), this);
    m_addButton->setToolTip(QStringLiteral("Добавить устройство"));
    m_delButton = new QPushButton(QStringLiteral("-"), this);
    m_delButton->setToolTip(QStringLiteral("Удалить устройство"));
    auto *down = devAddArrowButton(this, QStringLiteral(":/images/btns/arrowDwn.png"), QStyle::SP_ArrowDown,
                                   QString(), QStringLiteral("Следующее устройство"));
    auto *swapDown = devAddArrowButton(this, QStringLiteral(":/images/btns/swapDwn.png"), QStyle::SP_ArrowDown,
                                       QStringLiteral("⇊"), QStringLiteral("Поменять со следующим"));

    // Small square buttons: the window keeps its fixed size with the two groups side by side.
    for (QPushButton *button : {up, swapUp, m_addButton, m_delButton, down, swapDown})
        button->setFixedWidth(36);
    grid->addWidget(up, 0, 2);
    grid->addWidget(swapUp, 0, 3);
    grid->addWidget(m_addButton, 0, 5);
    grid->addWidget(m_delButton, 0, 6);
    grid->addWidget(m_previous, 1, 1, 1, 4);
    grid->addWidget(m_name, 2, 1, 1, 4);
    grid->addWidget(m_status, 2, 5);
    grid->addWidget(m_next, 3, 1, 1, 4);
    grid->addWidget(down, 4, 2);
    grid->addWidget(swapDown, 4, 3);

    auto *params = new QGroupBox(QStringLiteral("Параметры"), this);
    auto *paramsGrid = new QGridLayout(params);
    m_armo = new QCheckBox(QStringLiteral("игнор чужие аварии"), params);
    m_armo->setStyleSheet(QStringLiteral("background: 0xced4da;"));
    m_prod = new QCheckBox(QStringLiteral("подающее"), params);
    m_ctrlOnly = new QCheckBox(QStringLiteral("только контроль"), params);
    m_ctrlProd = new QCheckBox(QStringLiteral("управл. подачей"), params);
    m_soleOwner = new QCheckBox(QStringLiteral("исключ. владение"), params);
    // Two columns, so that the window keeps its fixed width with its captions whole.
    paramsGrid->addWidget(m_armo, 0, 0);
    paramsGrid->addWidget(m_prod, 0, 1);
    paramsGrid->addWidget(m_ctrlOnly, 1, 0);
    paramsGrid->addWidget(m_ctrlProd, 1, 1);
    paramsGrid->addWidget(m_soleOwner, 2, 0);
    grid->addWidget(params, 5, 1, 1, 3);

    auto *type = new QGroupBox(QStringLiteral("Тип"), this);
    auto *typeGrid = new QGridLayout(type);
    m_prodStop = new QSpinBox(type);
    m_start = new QSpinBox(type);
    m_stop = new QSpinBox(type);
    // setValue clamps to this range: showCurrent shows a stored delay outside it as the nearest
    // bound, and the device keeps its own value until the operator changes the box.
    for (QSpinBox *spin : {m_prodStop, m_start, m_stop})
        spin->setRange(0, RouteDeviceTable::maxDelay);
    m_prodStop->setToolTip(QStringLiteral("Задержка останова подачи"));
    m_start->setToolTip(QStringLiteral("Задержка старта"));
    m_stop->setToolTip(QStringLiteral("Задержка останова"));
    m_transparency = new QComboBox(type);
    m_transparency->addItems(RouteDeviceTable::transparencyNames());
    typeGrid->addWidget(m_prodStop, 0, 0);
    typeGrid->addWidget(m_start, 0, 1);
    typeGrid->addWidget(m_stop, 0, 2);
    typeGrid->addWidget(m_transparency, 1, 0, 1, 2);
    grid->addWidget(type, 5, 4, 1, 3);

    connect(up, &QPushButton::pressed, this, &DevAddUI::prev_dev);
    connect(swapUp, &QPushButton::pressed, this, &DevAddUI::swap_withPrev);
    connect(m_addButton, &QPushButton::pressed, this, &DevAddUI::add_newDev);
    connect(m_delButton, &QPushButton::pressed, this, &DevAddUI::del_curDev);
    connect(down, &QPushButton::pressed, this, &DevAddUI::next_dev);
    connect(swapDown, &QPushButton::pressed, this, &DevAddUI::swap_withNext);

    // "+" and "-" typed into the name field belong to the name (the line edit takes
    // printable keys before any shortcut); elsewhere in the window they add and delete,
    // and with Ctrl they do so from the name field too.
    const struct
    {
        QKeySequence key;
        // Null for Escape, which closes the window instead; closeEvent then hands over a pending
        // device.
        void (DevAddUI::*slot)();
    } keys[] = {
        {QKeySequence(Qt::Key_Plus), &DevAddUI::add_newDev},
        {QKeySequence(Qt::CTRL + Qt::Key_Plus), &DevAddUI::add_newDev},
        {QKeySequence(Qt::Key_Minus), &DevAddUI::del_curDev},
        {QKeySequence(Qt::CTRL + Qt::Key_Minus), &DevAddUI::del_curDev},
        {QKeySequence(Qt::Key_Up), &DevAddUI::prev_dev},
        {QKeySequence(Qt::Key_Down), &DevAddUI::next_dev},
        {QKeySequence(Qt::Key_PageUp), &DevAddUI::first_dev},
        {QKeySequence(Qt::Key_PageDown), &DevAddUI::last_dev},
        {QKeySequence(Qt::Key_Escape), nullptr},
    };
    for (const auto &k : keys) {
        auto *shortcut = new QShortcut(k.key, this);
        if (k.slot)
            connect(shortcut, &QShortcut::activated, this, k.slot);
        else
            connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }

    connect(m_armo, &QCheckBox::toggled, this, &DevAddUI::prop_armo_changed);
    connect(m_prod, &QCheckBox::toggled, this, &DevAddUI::prop_prod_changed);
    connect(m_ctrlOnly, &QCheckBox::toggled, this, &DevAddUI::prop_conly_changed);
    connect(m_ctrlProd, &QCheckBox::toggled, this, &DevAddUI::prop_cprod_changed);
    connect(m_soleOwner, &QCheckBox::toggled, this, &DevAddUI::prop_sole_changed);
    connect(m_prodStop, QOverload<int>::of(&QSpinBox::valueChanged), this, &DevAddUI::dly_prodstop_changed);
    connect(m_start, QOverload<int>::of(&QSpinBox::valueChanged), this, &DevAddUI::dly_start_changed);
    connect(m_stop, QOverload<int>::of(&QSpinBox::valueChanged), this, &DevAddUI::dly_stop_changed);
    connect(m_transparency, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DevAddUI::transp_changed);
}

DevAddUI::~DevAddUI() = default;

// Until this is called, typed names are not followed. A later call exchanges the catalogue, and
// the unique connections keep one edit from being handled twice. A null completer leaves the
// earlier one in place.
void DevAddUI::setCompleter(QCompleter *completer)
{
    if (!completer)
        return;
    m_completer = completer;
    m_name->setCompleter(completer);
    connect(m_name, &QLineEdit::textEdited, this, &DevAddUI::changed_dev_name, Qt::UniqueConnection);
    connect(m_name, &QLineEdit::editingFinished, this, &DevAddUI::dev_name_accepted, Qt::UniqueConnection);
}

// Read from the completer's model on each call, so a changed list is seen at once. It is empty
// without a completer or when the model is not a QStringListModel, and changed_dev_name then
// accepts no name.
QStringList DevAddUI::catalogue() const
{
    if (!m_completer)
        return {};
    if (auto *model = qobject_cast<QStringListModel *>(m_completer->model()))
        return model->stringList();
    return {};
}

// Null is a normal result: m_current is -1 before the first load and once the last device is gone,
// and load_devs may be given a start past the end.
StructRoots *DevAddUI::currentDevice() const
{
    if (!m_list || m_current < 0 || m_current >= m_list->size())
        return nullptr;
    return m_list->at(m_current);
}

// Keeps the pointer, not a copy, so the list must live as long as the window uses it, and
// additions and swaps appear in the host's list at once. A negative start means the first device;
// one past the end is kept, and then nothing is shown.
void DevAddUI::load_devs(QList<StructRoots *> *list, int start)
{
    m_list = list;
    m_current = start < 0 ? 0 : start;
    showCurrent();
}

// Without a current device it returns before touching the widgets, so they keep what they showed
// last.
void DevAddUI::showCurrent()
{
    StructRoots *device = currentDevice();
    if (!device)
        return;
    // setChecked, setValue and setCurrentIndex raise the same signals as the operator's changes.
    // Without this flag, filling the first box could already send updated_device for a device
    // nobody has edited.
    m_showing = true;
    // The neighbours' names come from the database.
    m_previous->setText(m_current > 0 ? filetext::caption(m_list->at(m_current - 1)->Name) : devAddNoName);
    m_next->setText(m_current + 1 < m_list->size() ? filetext::caption(m_list->at(m_current + 1)->Name) : devAddNoName);
    m_name->setText(device->Name);
    m_armo->setChecked(device->fl_armo == 1);
    m_prod->setChecked(device->fl_prod == 1);
    m_ctrlOnly->setChecked(device->FL_CTRLONLY == 1);
    m_ctrlProd->setChecked(device->fl_ctrlprod == 1);
    m_soleOwner->setChecked(device->fl_soleowner == 1);
    m_prodStop->setValue(device->dly_prodstop);
    m_start->setValue(device->timestart);
    m_stop->setValue(device->timestop);
    // A type outside 0 to 3 selects nothing, index -1, which transp_changed ignores, so such a
    // value stays in the device until a type is picked.
    m_transparency->setCurrentIndex(device->fl_transparent >= 0 && device->fl_transparent < 4 ? device->fl_transparent
                                                                                              : -1);
    m_showing = false;
}

void DevAddUI::commitPending()
{
    if (!m_pending)
        return;
    // Cleared before the signal, so that a slot which leads back here does not hand the device
    // over twice.
    m_pending = false;
    emit add_toDataBase();
}

// A pending device is handed over before the move, since afterwards m_current may point elsewhere.
// At the last device the position stays and the widgets are just filled again.
void DevAddUI::next_dev()
{
    commitPending();
    if (!m_list)
        return;
    if (m_current + 1 < m_list->size())
        ++m_current;
    showCurrent();
}

void DevAddUI::prev_dev()
{
    commitPending();
    if (!m_list)
        return;
    if (m_current > 0)
        --m_current;
    showCurrent();
}

void DevAddUI::first_dev()
{
    commitPending();
    if (!m_list)
        return;
    m_current = 0;
    showCurrent();
}

void DevAddUI::last_dev()
{
    commitPending();
    if (!m_list)
        return;
    m_current = m_list->size() - 1;
    showCurrent();
}

// Exchanges the two devices in the list and their ordernum as well, so an order number stays with
// its place. Device A with 5 at row 1 and B with 6 at row 2 become B with 5 at row 1 and A with 6
// at row 2. m_current does not move, so the window then shows the former neighbour.
void DevAddUI::swapWith(int neighbour)
{
    commitPending();
    // The neighbour is tested as well: swap_withPrev passes -1 from the first device and
    // swap_withNext passes the list's size from the last, and both then do nothing.
    if (!m_list || m_current < 0 || m_current >= m_list->size() || neighbour < 0 || neighbour >= m_list->size())
        return;
    StructRoots *a = m_list->at(m_current);
    StructRoots *b = m_list->at(neighbour);
    std::swap(a->ordernum, b->ordernum);
    m_list->swapItemsAt(m_current, neighbour);
    showCurrent();
    emit updated_device(m_current, m_list->at(m_current));
    emit updated_device(neighbour, m_list->at(neighbour));
}

void DevAddUI::swap_withNext()
{
    swapWith(m_current + 1);
}

void DevAddUI::swap_withPrev()
{
    swapWith(m_current - 1);
}

// The new device takes the first catalogue name and the flags and delays the widgets show at that
// moment. The object is created here and stays in the host's list; this window does not delete it.
void DevAddUI::add_newDev()
{
    commitPending();
    if (!m_list)
        return;
    m_pending = true;
    auto *device = new StructRoots;
    const QStringList names = catalogue();
    device->Name = names.isEmpty() ? QString() : names.first();
    device->fl_armo = m_armo->isChecked() ? 1 : 0;
    device->fl_prod = m_prod->isChecked() ? 1 : 0;
    device->FL_CTRLONLY = m_ctrlOnly->isChecked() ? 1 : 0;
    device->fl_ctrlprod = m_ctrlProd->isChecked() ? 1 : 0;
    device->fl_soleowner = m_soleOwner->isChecked() ? 1 : 0;
    device->dly_prodstop = m_prodStop->value();
    device->timestart = m_start->value();
    device->timestop = m_stop->value();
    m_list->append(device);
    m_current = m_list->size() - 1;
    // Sent when the device is in the list and m_current points at it, so the host can read it at
    // that position.
    emit add_devAt(m_current);
    showCurrent();
}

// The list is not shortened here: del_devAt tells the host the row, and the new position is worked
// out from the list as it is after the signal. From row 2 the window goes to row 1; from row 0 it
// stays at 0 while devices remain and ends at -1 when the list is empty.
void DevAddUI::del_curDev()
{
    RoutesTrace::out(QStringLiteral("void DevAddUI::del_curDev()"));
    if (!currentDevice())
        return;
    // The device just added is the last one; deleting it takes back the addition, which
    // must then not be handed to the host as well.
    if (m_pending && m_current == m_list->size() - 1)
        m_pending = false;
    emit del_devAt(m_current);
    --m_current;
    if (m_current < 0 && m_list && !m_list->isEmpty())
        m_current = 0;
    showCurrent();
}

// Common end of the flag, delay and type slots; field says which int member of StructRoots to set.
// It does nothing while showCurrent fills the widgets or when there is no device, otherwise it
// writes the value at once and reports the row.
void DevAddUI::setCurrentField(int StructRoots::*field, int value)
{
    if (m_showing)
        return;
    StructRoots *device = currentDevice();
    if (!device)
        return;
    device->*field = value;
    emit updated_device(m_current, device);
}

void DevAddUI::prop_armo_changed(bool on)
{
    setCurrentField(&StructRoots::fl_armo, on ? 1 : 0);
}

void DevAddUI::prop_prod_changed(bool on)
{
    setCurrentField(&StructRoots::fl_prod, on ? 1 : 0);
}

void DevAddUI::prop_conly_changed(bool on)
{
    setCurrentField(&StructRoots::FL_CTRLONLY, on ? 1 : 0);
}

void DevAddUI::prop_cprod_changed(bool on)
{
    setCurrentField(&StructRoots::fl_ctrlprod, on ? 1 : 0);
}

void DevAddUI::prop_sole_changed(bool on)
{
    setCurrentField(&StructRoots::fl_soleowner, on ? 1 : 0);
}

void DevAddUI::dly_prodstop_changed(int value)
{
    setCurrentField(&StructRoots::dly_prodstop, value);
}

void DevAddUI::dly_start_changed(int value)
{
    setCurrentField(&StructRoots::timestart, value);
}

void DevAddUI::dly_stop_changed(int value)
{
    setCurrentField(&StructRoots::timestop, value);
}

void DevAddUI::transp_changed(int index)
{
    if (index >= 0)
        setCurrentField(&StructRoots::fl_transparent, index);
}

// Looks the typed text up without regard to case and stores the catalogue's spelling: "pump1"
// typed for an entry "Pump1" stores "Pump1". An unknown or empty text leaves the device with the
// name it had.
void DevAddUI::changed_dev_name(QString text)
{
    const QStringList names = catalogue();
    int at = -1;
    for (int i = 0; i < names.size() && at < 0 && !text.isEmpty(); ++i) {
        if (names.at(i).compare(text, Qt::CaseInsensitive) == 0)
            at = i;
    }
    if (at < 0) {
        m_status->setText(QStringLiteral("NONE SUCH DEVICE"));
        return;
    }
    if (!m_list)
        return;
    if (m_list->isEmpty()) {
        m_current = -1;
        add_newDev();
    }
    if (StructRoots *device = currentDevice()) {
        device->Name = names.at(at);
        m_status->clear();
    }
}

// Runs when editing ends, on Enter or when the field loses focus. The first signal carries the
// text of the field, which the catalogue may not know; the device sent after it carries the last
// name that was found.
void DevAddUI::dev_name_accepted()
{
    emit dev_nameChanged(m_name->text());
    if (StructRoots *device = currentDevice())
        emit updated_device(m_current, device);
}

// One event moves one device, however large its delta. The start of a touchpad gesture comes as an
// event of its own and must not count as a step.
void DevAddUI::wheelEvent(QWheelEvent *event)
{
    if (event->phase() == Qt::ScrollBegin) {
        event->ignore();
        return;
    }
    if (event->angleDelta().y() > 0)
        prev_dev();
    else
        next_dev();
    event->accept();
}

// Closing is the last point at which a device added just before can still be handed over.
void DevAddUI::closeEvent(QCloseEvent *event)
{
    commitPending();
    event->accept();
}
