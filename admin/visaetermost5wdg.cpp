/*
 * Shows silos and their modules in a tree, and for the current item either the tools of a silo or
 * the live test of a module. Selecting a module leads from itemChanged() to moduleTest(), which
 * asks for the right and starts a timer; refreshTest() then renews the modes of the loaded modules
 * and rereads the values of the chosen suspension. The running timer marks a test, and
 * resetModes() is where it stops. During a test m_tested and m_pdv name what is forced, while
 * m_module follows the selection. Permission checks can run an event loop, so state is checked
 * again after them.
 */
#include "admin/visaetermost5wdg.h"

#include "app/visualproject.h"
#include "core/filetext.h"
#include "core/vismessagedialog.h"
#include "core/wemtimer.h"
#include "core/wemuser.h"
#include "thermo/eqtermombst5.h"
#include "thermo/eqtermosk.h"
#include "visual/useractioncontroller.h"
#include "visual/visadminctrl.h"
#include "visual/vissubuniteditor.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int suspensions = EqTermoMbST5::suspensionCount;
constexpr int sensors = EqTermoMbST5::sensorsPerSuspension;
// The module holds a forced mode this many seconds after the last renewal.
constexpr int forcedHoldCount = 60;

// Gives an empty string for an index past the end of the list, so createKvCfg() treats it like a
// suspension with an empty name.
QString suspensionName(EqTermoMbST5 *module, int n)
{
    return module->names().value(n);
}

// Indexes count from 0 but the text counts from 1: index 4 with the name "A5" gives "5 : A5", and
// with fewer than five names "5 : ---". An empty name inside the list stays empty.
QString buttonText(EqTermoMbST5 *module, int n)
{
    const QString name = n < module->names().size() ? module->names().at(n) : QStringLiteral("---");
    return QStringLiteral("%1 : %2").arg(n + 1).arg(name);
}

QString indented(int spaces, const QString &text)
{
    return QString(spaces, QLatin1Char(' ')) + text;
}

// "n:" padded so that one- and two-digit numbers line up.
QString numbered(int n)
{
    return QStringLiteral("p%1:").arg(n) + (n <= 9 ? QStringLiteral(" ") : QString());
}

} // namespace

VisAETermoST5Wdg::VisAETermoST5Wdg(QWidget *parent)
    : QFrame(parent)
    , m_tree(new QTreeWidget)
    , m_detail(new QStackedWidget)
    , m_config(new QPlainTextEdit)
    , m_lower(new QStackedWidget)
    , m_splitter(new QSplitter(Qt::Horizontal))
    , m_timer(new WemTimer(this))
{
    setFrameStyle(QFrame::Box | QFrame::Sunken);
    m_tree->setColumnCount(1);
    m_tree->setHeaderHidden(true);
    m_config->setFont(QFont(QStringLiteral("Courier New"), 12));
    // Index 0 of both stacks is an empty page, which itemChanged() selects by number; pages built
    // later are added after it.
    m_lower->addWidget(new QWidget);
    m_lower->addWidget(m_config);
    // Shown while no item is current.
    m_detail->addWidget(new QWidget);
    m_splitter->addWidget(m_tree);
    m_splitter->addWidget(m_detail);
    m_splitter->setSizes({200, 400});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_splitter);
    layout->addWidget(m_lower);
    m_timer->setInterval(refreshMs);
    connect(m_timer, &WemTimer::timeout, this, &VisAETermoST5Wdg::refreshTest);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &VisAETermoST5Wdg::itemChanged);
}

// The body runs before the base destructor deletes the child timer, so isTesting() can still ask
// it.
VisAETermoST5Wdg::~VisAETermoST5Wdg()
{
    // A page that goes mid-test (Escape, the dialog deleted) must not leave a module
    // forced: its forced state would outlive the dialog by the hold count.
    resetModes();
}

void VisAETermoST5Wdg::setRunContext(VisualProject *project, ProcessController *controller)
{
    m_project = project;
    m_controller = controller;
}

bool VisAETermoST5Wdg::isTesting() const
{
    return m_timer->isActive();
}

void VisAETermoST5Wdg::loadSilos(const WemLinkList &silos)
{
    m_modules.clear();
    for (const WemLink &link : silos) {
        auto *silo = qobject_cast<EqTermoSK *>(link.object());
        if (!silo)
            continue;
        // The names come from the project file.
        auto *siloItem = new QTreeWidgetItem(m_tree, {filetext::caption(silo->objectName())});
        m_objects.attach(siloItem, silo);
        for (int i = 0; i < silo->childCount(); ++i) {
            auto *module = qobject_cast<EqTermoMbST5 *>(silo->child(i));
            if (!module)
                continue;
            // The list spans the modules of all loaded silos, so a test also writes modes to
            // modules outside the tested one's silo.
            m_modules.append(module);
            m_objects.attach(new QTreeWidgetItem(siloItem, {filetext::caption(module->objectName())}), module);
        }
    }
    m_tree->expandAll();
}

void VisAETermoST5Wdg::fixChanges()
{
    resetModes();
}

// The timer stops first, which makes isTesting() false, so a second call made during the journal
// or the tag writes returns at once. The end is journalled while m_tested still names the module;
// if that module has been destroyed no entry is written, but the remaining modules are still
// reset.
void VisAETermoST5Wdg::resetModes()
{
    if (!isTesting())
        return;
    m_timer->stop();
    journal(m_tested, QStringLiteral("Тест подвесок окончен"));
    m_tested = nullptr;
    for (const QPointer<EqTermoMbST5> &module : qAsConst(m_modules)) {
        if (!module)
            continue;
        module->setTagValue(QStringLiteral(".ModeResetCnt"), 0);
        module->setTagValue(QStringLiteral(".Mode"), 0);
    }
}

// With askCard the project's check decides and reports; without it the right is looked up directly
// and a refusal raises the alarm here. moduleTest() asks with the card, forceSuspension() without
// it, so moving to another suspension in a running test does not wait for a card.
bool VisAETermoST5Wdg::testPermitted(bool askCard)
{
    const QString operation = VisAdminCtrl::operationName();
    if (m_project) {
        // The project's check waits for the card the user's rules ask for and tells a
        // refusal itself.
        if (askCard) {
            // The page can be destroyed while the check waits. The guard is read after the call,
            // so a vanished page gives false even when the right was granted.
            const QPointer<VisAETermoST5Wdg> self(this);
            return m_project->checkRight(WemUser::ADMIN, operation, this) && self;
        }
        if (m_project->user()->isPermitted(WemUser::ADMIN, operation))
            return true;
    }
    // Without a project nobody can be asked: no test.
    VisMessageDialog::alarm(QStringLiteral("Недостаточно прав на выполнение операции!"), QString(), this);
    return false;
}

void VisAETermoST5Wdg::journal(EqTermoMbST5 *module, const QString &text)
{
    if (!module)
        return;
    UserActionController::writeJournal(m_controller, m_project, QString::fromUtf8(ModeChangeAction.messageText),
                                       ModeChangeAction.textColour, ModeChangeAction.backColour,
                                       module->objectName(), text);
}

void VisAETermoST5Wdg::forceSuspension(int index)
{
    // Outside a test the index is only remembered, and choosing the suspension that is already
    // forced adds no journal entry.
    if (!isTesting() || index == m_pdv) {
        m_pdv = index;
        return;
    }
    const QPointer<VisAETermoST5Wdg> self(this);
    const bool permitted = testPermitted(false);
    // The refusal alarm is modal and the page can go while it is open, so no member may be touched
    // before this test.
    if (!self)
        return;
    if (!permitted) {
        // A test its user may no longer run is not held on.
        resetModes();
        return;
    }
    // The index is stored first, since the journal text and refreshTest() both read it. The direct
    // call forces the new suspension now instead of at the next tick.
    m_pdv = index;
    journal(m_tested, QStringLiteral("Тест подвески %1").arg(buttonText(m_tested, m_pdv)));
    refreshTest();
}

void VisAETermoST5Wdg::itemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    Q_UNUSED(previous)
    m_module = nullptr;
    // m_module is already null here, so a moduleTest() still waiting for its card finds a mismatch
    // and gives up, unless its module has been selected again. The old test is ended through
    // m_tested, because the tree's current item is already the new one.
    resetModes();
    m_lower->setCurrentIndex(0);
    QObject *object = m_objects.object(current);
    if (auto *silo = qobject_cast<EqTermoSK *>(object)) {
        buildSiloPage();
        m_siloTitle->setText(filetext::caption(silo->objectName()));
        m_detail->setCurrentWidget(m_siloPage);
    } else if (auto *module = qobject_cast<EqTermoMbST5 *>(object)) {
        buildModulePage();
        m_module = module;
        m_pdv = 0;
        m_moduleTitle->setText(filetext::caption(module->objectName()));
        m_modulePath->setText(filetext::caption(module->tagPath()));
        m_detail->setCurrentWidget(m_modulePage);
        moduleTest();
    } else {
        m_detail->setCurrentIndex(0);
    }
}

void VisAETermoST5Wdg::buildSiloPage()
{
    // One page serves every silo and is built on first need, so the type, resistances and search
    // text entered for one silo stay in place for the next.
    if (m_siloPage)
        return;
    m_siloPage = new QWidget;
    auto *grid = new QGridLayout(m_siloPage);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setColumnStretch(1, 1);
    m_siloTitle = new QLabel;
    grid->addWidget(m_siloTitle, 0, 0, 1, 2);
    m_type = new QComboBox;
    m_type->addItems({QStringLiteral("Классическая (c)"), QStringLiteral("Компенсированная (p)")});
    grid->addWidget(new QLabel(QStringLiteral("Тип подвесок")), 1, 0);
    grid->addWidget(m_type, 1, 1);
    m_r0 = new QLineEdit(QStringLiteral("53"));
    grid->addWidget(new QLabel(QStringLiteral("Сопротивление при 0 градусов")), 2, 0);
    grid->addWidget(m_r0, 2, 1);
    m_rLine = new QLineEdit(QStringLiteral("0.5"));
    grid->addWidget(new QLabel(QStringLiteral("Сопротивление линии")), 3, 0);
    grid->addWidget(m_rLine, 3, 1);
    m_makeConfig = new QPushButton(QStringLiteral("Создать конфигурацию"));
    grid->addWidget(m_makeConfig, 4, 0, 1, 2);
    m_search = new QLineEdit;
    grid->addWidget(new QLabel(QStringLiteral("Название подвески")), 5, 0);
    grid->addWidget(m_search, 5, 1);
    m_find = new QPushButton(QStringLiteral("Поиск подвески"));
    grid->addWidget(m_find, 6, 0, 1, 2);
    grid->setRowStretch(7, 1);
    connect(m_makeConfig, &QPushButton::clicked, this, &VisAETermoST5Wdg::createKvCfg);
    connect(m_find, &QPushButton::clicked, this, &VisAETermoST5Wdg::findPdv);
    m_detail->addWidget(m_siloPage);
}

void VisAETermoST5Wdg::buildModulePage()
{
    if (m_modulePage)
        return;
    m_modulePage = new QWidget;
    auto *grid = new QGridLayout(m_modulePage);
    grid->setContentsMargins(10, 10, 10, 10);
    m_moduleTitle = new QLabel;
    m_modulePath = new QLabel;
    grid->addWidget(m_moduleTitle, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Префикс тегов:")), 1, 0);
    grid->addWidget(m_modulePath, 1, 1);
    grid->setRowStretch(2, 1);
    m_detail->addWidget(m_modulePage);
}

void VisAETermoST5Wdg::buildTestPage()
{
    if (m_testPage)
        return;
    m_testPage = new QWidget;
    auto *grid = new QGridLayout(m_testPage);
    grid->setContentsMargins(10, 10, 10, 10);
    m_caption = new QLabel;
    grid->addWidget(m_caption, 0, 0, 1, 3);
    for (int i = 0; i < suspensions; ++i) {
        auto *button = new QPushButton;
        button->setFixedWidth(QFontMetrics(button->font()).horizontalAdvance(QStringLiteral("12 : ********")));
        connect(button, &QPushButton::clicked, this, &VisAETermoST5Wdg::btnPdvClicked);
        m_buttons.append(button);
    }
    // Two buttons a row, the higher index on the left: row 1 holds indexes 1 and 0, labelled 2 and
    // 1, and row 6 holds 11 and 10. The loop therefore needs at least 12 buttons. Their order in
    // m_buttons is the suspension index that btnPdvClicked() looks up.
    for (int r = 1; r <= 6; ++r) {
        grid->addWidget(m_buttons.at(2 * r - 1), r, 0);
        grid->addWidget(m_buttons.at(2 * r - 2), r, 1);
    }
    m_table = new QTableWidget(sensors, 3);
    m_table->setHorizontalHeaderLabels({QStringLiteral("T"), QStringLiteral("R"), QStringLiteral("АЦП")});
    m_table->setVerticalHeaderLabels({"6", "5", "4", "3", "2", "1"});
    m_table->setFixedSize(400, 250);
    grid->addWidget(m_table, 1, 2, 6, 1);
    m_lower->addWidget(m_testPage);
}

void VisAETermoST5Wdg::moduleTest()
{
    QPointer<EqTermoMbST5> module = qobject_cast<EqTermoMbST5 *>(m_objects.object(m_tree->currentItem()));
    if (!module)
        return;
    const QPointer<VisAETermoST5Wdg> self(this);
    const bool permitted = testPermitted(true);
    // The card wait runs the event loop: the page, the module or the selection may have
    // gone meanwhile.
    if (!self || !permitted || !module || m_module != module)
        return;
    buildTestPage();
    m_caption->setText(filetext::caption(module->objectName()));
    for (int i = 0; i < suspensions; ++i)
        m_buttons.at(i)->setText(filetext::caption(buttonText(module, i)));
    m_lower->setCurrentWidget(m_testPage);
    // m_tested is set before the timer starts, and the timer starts before refreshTest(), which
    // returns at once unless a test is running. The direct call fills the table without waiting
    // for the first tick.
    m_tested = module;
    journal(module, QStringLiteral("Тест подвески %1").arg(buttonText(module, m_pdv)));
    m_timer->start();
    refreshTest();
}

void VisAETermoST5Wdg::btnPdvClicked()
{
    const int index = m_buttons.indexOf(qobject_cast<QPushButton *>(sender()));
    if (index < 0)
        return;
    forceSuspension(index);
}

void VisAETermoST5Wdg::refreshTest()
{
    // m_tested becomes null if the module is destroyed; ticks then write and show nothing until
    // resetModes() stops the timer.
    EqTermoMbST5 *tested = m_tested;
    if (!isTesting() || !tested || !m_testPage)
        return;
    const int p = m_pdv;
    // The suspension's name comes from the project file.
    m_caption->setText(QStringLiteral("Модуль: %1.   Подвеска: %2.")
                           .arg(filetext::cut(tested->objectName()), filetext::caption(buttonText(tested, p))));
    for (const QPointer<EqTermoMbST5> &module : qAsConst(m_modules)) {
        if (!module)
            continue;
        // The suspension number and the hold count are set before the mode, so Mode is set to 1
        // only after both. The count goes back to 60 on each tick; at 500 ms that makes about 120
        // renewals within one hold time, so a few late ticks do not end the forced mode.
        if (module == tested) {
            module->setTagValue(QStringLiteral(".ModeForcePdv"), p);
            module->setTagValue(QStringLiteral(".ModeResetCnt"), forcedHoldCount);
            module->setTagValue(QStringLiteral(".Mode"), 1);
        } else {
            module->setTagValue(QStringLiteral(".ModeResetCnt"), forcedHoldCount);
            module->setTagValue(QStringLiteral(".Mode"), 2);
        }
    }
    // Sensors fill the table from the bottom: with six sensors, s = 0 goes to row 5, labelled 1,
    // and s = 5 to row 0, labelled 6. For p = 2 and s = 3 the tags are .PDV2.R3 and .PDV2.U3. The
    // R value is divided by 10, so 535 shows as 53.5, while the U value is shown undivided.
    for (int s = 0; s < sensors; ++s) {
        const QStringList texts = {
            QString::number(double(tested->temperature(p, s)), 'f', 1),
            QString::number(tested->tagValue(QStringLiteral(".PDV%1.R%2").arg(p).arg(s)) / 10.0, 'f', 1),
            QString::number(tested->tagValue(QStringLiteral(".PDV%1.U%2").arg(p).arg(s)))};
        for (int c = 0; c < 3; ++c) {
            QTableWidgetItem *item = m_table->item(sensors - 1 - s, c);
            // Cells are created on the first pass and reused afterwards; the table owns them.
            if (!item) {
                item = new QTableWidgetItem;
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                m_table->setItem(sensors - 1 - s, c, item);
            }
            item->setText(texts.at(c));
        }
    }
}

// The match is exact and case-sensitive. The first module in loading order that has the name wins,
// and later ones with the same name are not looked at. When no module has it, the selection and
// any running test stay as they are.
void VisAETermoST5Wdg::findPdv()
{
    if (!m_search)
        return;
    const QString name = m_search->text();
    for (const QPointer<EqTermoMbST5> &module : qAsConst(m_modules)) {
        if (!module)
            continue;
        const int index = module->names().indexOf(name);
        if (index < 0)
            continue;
        for (int s = 0; s < m_tree->topLevelItemCount(); ++s) {
            QTreeWidgetItem *siloItem = m_tree->topLevelItem(s);
            for (int c = 0; c < siloItem->childCount(); ++c) {
                if (m_objects.object(siloItem->child(c)) == module.data()) {
                    m_tree->setCurrentItem(siloItem->child(c));
                    // Comes after the selection, because itemChanged() puts m_pdv back to 0. A
                    // test started by the selection first forces suspension 0 and moves to the
                    // found one here; with no test running the index is only stored.
                    forceSuspension(index);
                    return;
                }
            }
        }
        return;
    }
}

// Builds two sections in one pass over the silo's modules: p lists each module with the type and
// resistances of its suspensions, a lists the suspension names under the same tag path. The
// leading spaces carry the nesting, so each level must keep its own indent. The result replaces
// the text shown before.
void VisAETermoST5Wdg::createKvCfg()
{
    auto *silo = qobject_cast<EqTermoSK *>(m_objects.object(m_tree->currentItem()));
    if (!silo)
        return;
    QStringList p = {QStringLiteral("plugin.peripherial:"), indented(2, QStringLiteral("enable: on")), QString()};
    QStringList a = {QStringLiteral("plugin.arctrm:"),
                     indented(2, QStringLiteral("enable: on")),
                     QString(),
                     indented(2, QStringLiteral("module.arctrm:")),
                     indented(4, QStringLiteral("database: dbtermo")),
                     indented(4, QStringLiteral("schema: AT")),
                     indented(4, QStringLiteral("period: 5s")),
                     indented(4, QStringLiteral("size: 1000000")),
                     indented(4, QStringLiteral("sensorCount: 6")),
                     QString(),
                     indented(4, QStringLiteral("wem.termo5:"))};
    // The letter follows the position in the combo box, so the order of its two items must stay in
    // step with this line.
    const QString kind = m_type->currentIndex() == 0 ? QStringLiteral("c") : QStringLiteral("p");
    for (int i = 0; i < silo->childCount(); ++i) {
        auto *module = qobject_cast<EqTermoMbST5 *>(silo->child(i));
        if (!module)
            continue;
        const QString path = module->tagPath();
        p << indented(2, QStringLiteral("module.%1:").arg(path)) << indented(4, QStringLiteral("portnum:  1"))
          << indented(4, QStringLiteral("enable:   on")) << indented(4, QStringLiteral("emulate:  false"))
          << indented(4, QStringLiteral("retrial:  3")) << indented(4, QStringLiteral("type:     wem.termo5"))
          << indented(4, QStringLiteral("netaddr:  1")) << indented(4, QStringLiteral("params:"));
        // Each suspension gets a line with the same type and resistances, the latter inserted as
        // typed. With the page's initial values n = 3 gives "p3:   c  53  0.5".
        for (int n = 0; n < suspensions; ++n)
            p << indented(6, QStringLiteral("%1  %2  %3  %4").arg(numbered(n), kind, m_r0->text(), m_rLine->text()));
        p << QString();
        a << indented(6, path + QStringLiteral(":"));
        for (int n = 0; n < suspensions; ++n) {
            // Unlike the section built in p, this one leaves out suspensions without a name, so
            // its numbers can have gaps.
            const QString name = suspensionName(module, n);
            if (!name.isEmpty())
                a << indented(8, QStringLiteral("%1 \"%2\"").arg(numbered(n), name));
        }
        a << QString() << QString();
    }
    m_config->setPlainText(p.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + a.join(QLatin1Char('\n')));
    m_lower->setCurrentWidget(m_config);
}

// Null while a silo or nothing is selected. It is set even when the test was refused, so
// isTesting() has to be asked separately.
EqTermoMbST5 *VisAETermoST5Wdg::currentModule() const
{
    return m_module;
}
