/*
 * Shows serial lines and their modules in a tree and edits the selected one on a page that is
 * built on first need and then reused. Everything hangs on the tree's current item: when it
 * changes, itemChanged first settles the edits of the item being left, then loads the new one into
 * the editors. The editors are therefore the only store of pending edits, and they must be read
 * before the next show call overwrites them. Because the confirmation question can outlive the
 * page or the edited object, both are watched through QPointer around it.
 */
#include "admin/visaecomportswdg.h"

#include "admin/visaeframetermomln.h"
#include "core/filetext.h"
#include "core/vismessagedialog.h"
#include "providers/comm/comport.h"
#include "providers/comm/comportmodule.h"
#include "providers/comm/cpmtermomln.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSerialPortInfo>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A settings page: the title in row 0, then one labelled editor per row.
QGridLayout *settingsGrid(QWidget *page, QLabel *title)
{
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setColumnStretch(1, 1);
    grid->addWidget(title, 0, 0, Qt::AlignLeft);
    return grid;
}

void addRow(QGridLayout *grid, const QString &label, QWidget *editor)
{
    // The title occupies row 0, so rowCount() is 1 at the first call and the editors land in rows
    // 1, 2, 3 and so on.
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(label), row, 0, Qt::AlignLeft);
    grid->addWidget(editor, row, 1);
}

} // namespace

VisAEComPortsWdg::VisAEComPortsWdg(QWidget *parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Sunken);
    m_tree = new QTreeWidget;
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_pages = new QStackedWidget;
    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->addWidget(m_tree);
    m_splitter->addWidget(m_pages);
    m_splitter->setSizes({200, 400});
    // Shown while no item is current.
    m_pages->addWidget(new QWidget);
    // Index 0 is the empty page here too; showModule returns to it for modules that have no frame
    // of their own.
    m_lower = new QStackedWidget;
    m_lower->addWidget(new QWidget);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_splitter);
    layout->addWidget(m_lower);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &VisAEComPortsWdg::itemChanged);
}

QLabel *VisAEComPortsWdg::titleLabel() const
{
    // The null test keeps a page that is not built yet from matching a missing current widget. On
    // the empty page the result is null.
    if (m_pages->currentWidget() && m_pages->currentWidget() == m_portPage)
        return m_portTitle;
    if (m_pages->currentWidget() && m_pages->currentWidget() == m_modulePage)
        return m_moduleTitle;
    return nullptr;
}

void VisAEComPortsWdg::setPorts(const WemLinkList &ports)
{
    for (const WemLink &link : ports) {
        auto *port = qobject_cast<ComPort *>(link.object());
        if (!port)
            continue;
        // The names come from the project file.
        auto *portItem = new QTreeWidgetItem(m_tree, {filetext::caption(port->objectName())});
        // Ties the item to its object, which is how itemChanged later gets from a tree item back
        // to the line or module.
        m_objects.attach(portItem, port);
        for (int i = 0; i < port->childCount(); ++i) {
            auto *module = qobject_cast<ComPortModule *>(port->child(i));
            if (!module)
                continue;
            auto *moduleItem = new QTreeWidgetItem(portItem, {filetext::caption(module->objectName())});
            m_objects.attach(moduleItem, module);
        }
    }
    m_tree->expandAll();
}

void VisAEComPortsWdg::fixChanges()
{
    // Cancelled before the selection is dropped, since dropping it may open the question and wait
    // there for an answer.
    if (m_termo)
        m_termo->cancel();
    // Makes the tree emit currentItemChanged with a null current item, so itemChanged applies the
    // edits of the item left and shows page 0. With no current item nothing is emitted.
    m_tree->setCurrentItem(nullptr);
}

void VisAEComPortsWdg::itemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    QPointer<VisAEComPortsWdg> self(this);
    // The question of the previous item may run while the tree changes under it: the
    // current item is read again afterwards.
    QPointer<QObject> shown = m_objects.object(current);
    // This must come before any show call: the editors still hold the values of the item being
    // left, and showing another line or module would overwrite them.
    if (QObject *left = m_objects.object(previous)) {
        if (auto *port = qobject_cast<ComPort *>(left))
            applyPortChanges(port);
        else if (auto *module = qobject_cast<ComPortModule *>(left))
            applyModuleChanges(module);
    }
    // The page may have been destroyed while the question was open; from here on members are
    // touched again.
    if (!self)
        return;
    // If the object was destroyed during the question, the pointer is null, both casts fail and
    // the empty page is shown.
    if (auto *port = qobject_cast<ComPort *>(shown.data()))
        showPort(port);
    else if (auto *module = qobject_cast<ComPortModule *>(shown.data()))
        showModule(module);
    else
        m_pages->setCurrentIndex(0);
}

void VisAEComPortsWdg::buildPortPage()
{
    if (m_portPage)
        return;
    m_portPage = new QFrame;
    m_portTitle = new QLabel(QStringLiteral("port"));
    QGridLayout *grid = settingsGrid(m_portPage, m_portTitle);
    m_portName = new QComboBox;
    m_portName->setEditable(true);
    // The system's ports are listed once, when the page is built; the box is editable, so a name
    // outside the list can still be typed.
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        m_portName->addItem(info.portName());
    addRow(grid, QStringLiteral("Порт"), m_portName);
    m_portEnable = new QCheckBox;
    addRow(grid, QStringLiteral("Включен"), m_portEnable);
    m_portEmulation = new QCheckBox;
    addRow(grid, QStringLiteral("Эмуляция"), m_portEmulation);
    // The three editors fill rows 1 to 3, so the stretch goes to the empty row 4 and pushes them
    // to the top.
    grid->setRowStretch(grid->rowCount(), 1);
    m_pages->addWidget(m_portPage);
}

void VisAEComPortsWdg::buildModulePage()
{
    if (m_modulePage)
        return;
    m_modulePage = new QFrame;
    m_moduleTitle = new QLabel(QStringLiteral("module"));
    QGridLayout *grid = settingsGrid(m_modulePage, m_moduleTitle);
    m_address = new QSpinBox;
    m_address->setRange(0, 255);
    addRow(grid, QStringLiteral("Адрес"), m_address);
    m_moduleEnable = new QCheckBox;
    addRow(grid, QStringLiteral("Включен"), m_moduleEnable);
    m_moduleEmulation = new QCheckBox;
    addRow(grid, QStringLiteral("Эмуляция"), m_moduleEmulation);
    m_timeOut = new QSpinBox;
    m_timeOut->setRange(0, 100000);
    addRow(grid, QStringLiteral("Тайм-аут приёма, мс"), m_timeOut);
    grid->setRowStretch(grid->rowCount(), 1);
    m_pages->addWidget(m_modulePage);
}

void VisAEComPortsWdg::showPort(ComPort *port)
{
    buildPortPage();
    m_portTitle->setText(filetext::caption(port->objectName()));
    // Sets the text rather than picking an entry, so a configured port that the system does not
    // list is still shown and does not count as a change.
    m_portName->setEditText(port->portName());
    m_portEnable->setChecked(port->enable());
    m_portEmulation->setChecked(port->emulation());
    m_pages->setCurrentWidget(m_portPage);
}

void VisAEComPortsWdg::showModule(ComPortModule *module)
{
    buildModulePage();
    m_moduleTitle->setText(filetext::caption(module->objectName()));
    m_address->setValue(int(module->adress()));
    m_moduleEnable->setChecked(module->enable());
    m_moduleEmulation->setChecked(module->emulate());
    m_timeOut->setValue(module->timeOut());
    // Clears the frame of a previously shown MLN module first; only another MLN module brings it
    // back.
    m_lower->setCurrentIndex(0);
    if (auto *mln = qobject_cast<CpmTermoMLN *>(module))
        showTermoFrame(mln);
    m_pages->setCurrentWidget(m_modulePage);
}

void VisAEComPortsWdg::showTermoFrame(CpmTermoMLN *module)
{
    // One frame serves every MLN module: it is created for the first and given the new module each
    // time.
    if (!m_termo) {
        m_termo = new VisAEFrameTermoMLN;
        m_lower->addWidget(m_termo);
    }
    m_lower->setCurrentWidget(m_termo);
    m_termo->setModule(module);
}

bool VisAEComPortsWdg::confirmChanges()
{
    QPointer<VisAEComPortsWdg> self(this);
    // Only "Да" applies: closing the question is no consent to change a running line.
    const int answer = VisMessageDialog::query(QStringLiteral("Сохранить изменения?"), QString(), this);
    // The page is tested first. When it is gone the result is false, and the callers return
    // without touching a member.
    return self && answer == VisMessageDialog::ResultYes;
}

void VisAEComPortsWdg::reportSaveFailure(const QString &name)
{
    VisMessageDialog::warning(QStringLiteral("Настройки \"%1\" не записаны в файл настроек проекта: они действуют "
                                             "только до перезапуска.")
                                  .arg(filetext::cut(name)),
                              QStringLiteral("WEM - Настройки COM-портов"), this);
}

void VisAEComPortsWdg::applyPortChanges(ComPort *port)
{
    if (!m_portPage)
        return;
    // The editors are read before the question opens, so what gets applied is what was compared,
    // and no editor is needed after it.
    const QString name = m_portName->currentText();
    const bool enable = m_portEnable->isChecked();
    const bool emulation = m_portEmulation->isChecked();
    // Without a difference there is no question: just clicking through the tree neither asks nor
    // saves.
    if (name == port->portName() && enable == port->enable() && emulation == port->emulation())
        return;
    // The line can be destroyed while the question is open; even after a "Да" it is used only if
    // it still exists.
    QPointer<ComPort> guard(port);
    if (!confirmChanges() || !guard)
        return;
    port->setPortName(name);
    port->setEnable(enable);
    port->setEmulation(emulation);
    // The setters have already run, so a failed save leaves the new values in force and only the
    // settings file behind.
    if (!port->saveRuntimeSettings())
        reportSaveFailure(port->objectName());
}

void VisAEComPortsWdg::applyModuleChanges(ComPortModule *module)
{
    if (!m_modulePage)
        return;
    // The spin box allows 0 to 255, so the mask changes nothing in that range; the cast gives the
    // unsigned type used for the comparison below.
    const uint address = uint(m_address->value()) & 0xFFu;
    const bool enable = m_moduleEnable->isChecked();
    const bool emulate = m_moduleEmulation->isChecked();
    const int timeOut = m_timeOut->value();
    if (address == module->adress() && enable == module->enable() && emulate == module->emulate()
        && timeOut == module->timeOut())
        return;
    // Guards the module across the question in the same way as the line in applyPortChanges.
    QPointer<ComPortModule> guard(module);
    if (!confirmChanges() || !guard)
        return;
    module->setAdress(address);
    module->setEnable(enable);
    module->setEmulate(emulate);
    module->setTimeOut(timeOut);
    if (!module->saveRuntimeSettings())
        reportSaveFailure(module->objectName());
}
