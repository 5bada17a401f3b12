#include "visual/visuniteditor.h"

#include "app/visualproject.h"
#include "app/wemunit.h"
#include "core/filetext.h"
#include "core/wemuser.h"
#include "core/classlogger.h"
#include "core/processcontroller.h"
#include "core/vismessagedialog.h"
#include "core/wemtimer.h"
#include "core/wemfunctions.h"
#include "equipment/eqda301.h"
#include "equipment/eqfreqdlt.h"
#include "equipment/eqmchb.h"
#include "equipment/eqmdta.h"
#include "equipment/eqtrm20x.h"
#include "equipment/equipmentunit.h"
#include "equipment/eqzdva.h"
#include "equipment/eqzdvt.h"
#include "equipment/qactivelabel.h"
#include "equipment/visfreqeditor.h"
#include "equipment/viszdvaeditor.h"
#include "equipment/viszdvteditor.h"
#include "equipment/visunitsettingsdlg.h"
#include "providers/db/iwemtaghistory.h"
#include "visual/visda301editor.h"
#include "visual/vismchbeditor.h"
#include "visual/vismdtaeditor.h"
#include "visual/vistrm20xeditor.h"
#include "visual/vissubunit.h"
#include "visual/vissubuniteditor.h"
#include "visual/unitnotesstore.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
constexpr int RefreshPeriodMs = 500;
// A click this close to the owner's right edge would lie under a panel on the right.
constexpr int RightSideMargin = 319;
const char *const ReadOnlyStyle = " background-color: #d7d6d5 ";
const char *const EditStyle = " background-color: white";

// A sub-panel class of the usual shape: a widget accessor (panelWidget() unless named),
// setEquipment and, unless the class has no history windows, setTagHistory.
template<class Panel, class Device, bool TakesHistory = true, auto Widget = &Panel::panelWidget>
VisUnitEditor::SubPanelKind panelKind()
{
    VisUnitEditor::SubPanelKind kind;
    kind.device = &Device::staticMetaObject;
    kind.create = [] { return new Panel(nullptr); };
    kind.widget = [](VisSubUnitEditor *panel) { return (static_cast<Panel *>(panel)->*Widget)(); };
    kind.bind = [](VisSubUnitEditor *panel, QObject *device, IWemTagHistory *history) {
        auto *typed = static_cast<Panel *>(panel);
        Q_UNUSED(history) // for the classes without history windows
        if constexpr (TakesHistory)
            typed->setTagHistory(history);
        typed->setEquipment(qobject_cast<Device *>(device));
    };
    return kind;
}
} // namespace

VisUnitEditor::VisUnitEditor(QObject *parent)
    : VisBaseEditor(parent)
    , m_refreshTimer(new WemTimer(this))
{
    m_refreshTimer->setInterval(RefreshPeriodMs);
    connect(m_refreshTimer, &WemTimer::timeout, this, &VisUnitEditor::refreshTick);

    // The pools in the order of the refresh.
    m_pools << Pool{panelKind<VisMchbEditor, EqMCHB>(), {}, 0};
    m_pools << Pool{panelKind<VisMdtaEditor, EqMDTA>(), {}, 0};
    m_pools << Pool{panelKind<VisZdvaEditor, EqZDVA, true, &VisZdvaEditor::widget>(), {}, 0};
    m_pools << Pool{panelKind<VisZdvtEditor, EqZDVT, true, &VisZdvtEditor::widget>(), {}, 0};
    m_pools << Pool{panelKind<VisFreqEditor, EqFreqDlt, true, &VisFreqEditor::widget>(), {}, 0};
    m_pools << Pool{panelKind<VisTRM20xEditor, EqTRM20x>(), {}, 0};
    m_pools << Pool{panelKind<VisDA301Editor, EqDA301, false>(), {}, 0};
}

VisUnitEditor::~VisUnitEditor()
{
    // The sub-panels first: their widgets lie in the panel.
    for (Pool &pool : m_pools) {
        qDeleteAll(pool.panels);
        pool.panels.clear();
    }
    if (m_panel) {
        // Detached by the last clearing and not laid out again.
        if (m_buttonsLayout && !m_buttonsLayout->parent())
            delete m_buttonsLayout;
        if (m_spacer && m_mainLayout && m_mainLayout->indexOf(m_spacer) < 0)
            delete m_spacer;
        delete m_panel;
    }
}

void VisUnitEditor::setSubPanelKind(const SubPanelKind &kind)
{
    for (Pool &pool : m_pools) {
        if (pool.kind.device == kind.device) {
            Q_ASSERT(pool.panels.isEmpty());
            pool.kind = kind;
            return;
        }
    }
    m_pools << Pool{kind, {}, 0};
}

bool VisUnitEditor::bindVisual(QObject *component)
{
    if (!qobject_cast<VisSubUnit *>(component))
        return false;
    connect(component, SIGNAL(activated()), this, SLOT(showEditor()), Qt::UniqueConnection);
    return true;
}

void VisUnitEditor::closeEditor()
{
    if (!m_panel)
        return;
    m_refreshTimer->stop();
    m_panel->hide();
}

void VisUnitEditor::start(ProcessController *controller)
{
    m_processController = controller;
    m_tagHistory = nullptr;
    if (Component *provider = m_dbLink.object())
        m_tagHistory = qobject_cast<IWemTagHistory *>(provider);
    // A panel left open by the last user must not serve the next one.
    if (VisualProject *project = visualProject())
        connect(project, &VisualProject::loggedOut, this, &VisUnitEditor::closeEditor, Qt::UniqueConnection);
    // One store for the project: the panels of its additional screens run on the same
    // controller and share it.
    m_notes = UnitNotesStore::of(controller, this);
}

void VisUnitEditor::workStop()
{
    VisBaseEditor::workStop();
    closeEditor();
    if (VisualProject *project = visualProject())
        disconnect(project, &VisualProject::loggedOut, this, &VisUnitEditor::closeEditor);
    m_tagHistory = nullptr;
    // Saved notes are in the file already; what a failed write left is tried once more.
    if (m_notes)
        m_notes->flush();
}

void VisUnitEditor::copyContentTo(Component *target)
{
    VisBaseEditor::copyContentTo(target);
    if (auto *copy = qobject_cast<VisUnitEditor *>(target)) {
        copy->m_visOwner = m_visOwner;
        copy->m_dbLink = m_dbLink;
    }
}

QString VisUnitEditor::note(const QString &key) const
{
    return m_notes ? m_notes->note(key) : QString();
}

bool VisUnitEditor::isRefreshing() const
{
    return m_refreshTimer->isActive();
}

QList<VisSubUnitEditor *> VisUnitEditor::shownSubPanels() const
{
    return m_shown;
}

int VisUnitEditor::subPanelCount() const
{
    int count = 0;
    for (const Pool &pool : m_pools)
        count += pool.panels.size();
    return count;
}

bool VisUnitEditor::userLoggedIn() const
{
    WemUser *user = currentUser();
    return user && user->kind != 0;
}

void VisUnitEditor::showEditor()
{
    if (!userLoggedIn())
        return;

    m_unit = nullptr;
    auto *visual = qobject_cast<VisSubUnit *>(sender());
    if (visual) {
        m_clicked = visual->widget();
        if (QWidget *w = visual->widget())
            m_clickPos = w->pos();
        if (auto *unitVisual = qobject_cast<WemUnit *>(visual->parent()))
            m_unit = unitVisual->equipmentUnit();
    } else {
        closeEditor();
        return;
    }
    if (!m_panel)
        createPanel();
    if (!m_unit) {
        closeEditor();
        return;
    }

    clearPanel();
    QString key;
    for (int i = 0; i < m_unit->childCount(); ++i) {
        Component *device = m_unit->child(i);
        for (Pool &pool : m_pools) {
            if (!device->metaObject()->inherits(pool.kind.device))
                continue;
            if (pool.kind.create)
                takeSubPanel(pool, device);
            key = deviceNotesKey(device, key);
            break;
        }
    }
    finishPanel(key);

    m_panel->show();
    m_panel->raise();
    if (!m_refreshTimer->isActive())
        m_refreshTimer->start();
}

void VisUnitEditor::createPanel()
{
    m_panel = new QFrame;
    m_panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_panel->setAutoFillBackground(true);
    QFont font = m_panel->font();
    font.setPointSize(10);
    m_panel->setFont(font);
    // A unit with many devices is taller than a small screen: its column scrolls.
    auto *frameLayout = new QVBoxLayout(m_panel);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(m_panel);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_column = new QWidget;
    m_mainLayout = new QVBoxLayout(m_column);
    m_scroll->setWidget(m_column);
    frameLayout->addWidget(m_scroll);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(3);

    if (auto *owner = qobject_cast<VisBase *>(m_visOwner.object())) {
        if (QWidget *ownerWidget = owner->widget()) {
            m_panel->setParent(ownerWidget);
            // The owner's widget is released after the owner; the sub-panels' widgets
            // must not go with it while the sub-panels still hold them.
            QPointer<QFrame> panel = m_panel;
            connect(owner, &QObject::destroyed, this, [panel] {
                if (panel) {
                    panel->hide();
                    panel->setParent(nullptr);
                }
            });
        }
    }

    auto *buttonsFrame = new QFrame(m_column);
    buttonsFrame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    buttonsFrame->setAutoFillBackground(true);
    auto *buttonsRow = new QHBoxLayout(buttonsFrame);
    buttonsRow->addStretch();
    m_settingsButton = new QPushButton(QStringLiteral("Параметры"), buttonsFrame);
    buttonsRow->addWidget(m_settingsButton);
    connect(m_settingsButton, &QPushButton::clicked, this, &VisUnitEditor::showUnitSettings);
    m_buttonsLayout = new QVBoxLayout;
    m_buttonsLayout->setContentsMargins(3, 3, 3, 3);
    m_buttonsLayout->addWidget(buttonsFrame);

    m_spacer = new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_editButton = new QPushButton(QStringLiteral("Ред."), m_column);
    connect(m_editButton, &QPushButton::clicked, this, &VisUnitEditor::editInfo);

    m_notesEdit = new QTextEdit(m_column);
    m_notesEdit->setAcceptRichText(false);
    m_notesEdit->setMaximumHeight(40);
    setNotesReadOnly(true);
}

void VisUnitEditor::clearPanel()
{
    while (QLayoutItem *item = m_mainLayout->takeAt(0)) {
        if (item == m_spacer)
            continue;
        if (QLayout *nested = item->layout()) {
            // Kept for the next opening; it must be free to be added again.
            nested->setParent(nullptr);
            continue;
        }
        delete item; // the wrapper of a widget; the widget stays in the panel
    }
    for (Pool &pool : m_pools) {
        for (VisSubUnitEditor *panel : qAsConst(pool.panels)) {
            if (QWidget *w = pool.kind.widget(panel))
                w->hide();
        }
        pool.inUse = 0;
    }
    m_shown.clear();
}

VisSubUnitEditor *VisUnitEditor::takeSubPanel(Pool &pool, QObject *device)
{
    VisSubUnitEditor *panel = nullptr;
    if (pool.panels.size() > pool.inUse) {
        panel = pool.panels.at(pool.inUse);
    } else {
        panel = pool.kind.create();
        panel->init(m_processController, visualProject());
        pool.panels << panel;
    }
    if (QWidget *w = pool.kind.widget(panel)) {
        m_mainLayout->addWidget(w);
        w->show();
    }
    ++pool.inUse;
    m_shown << panel;
    pool.kind.bind(panel, device, m_tagHistory);
    return panel;
}

QString VisUnitEditor::deviceNotesKey(QObject *device, const QString &currentKey)
{
    auto *eq = qobject_cast<EqBase *>(device);
    if (!eq)
        return currentKey;
    const auto keyOf = [eq](const char *kind) {
        return eq->effectiveTagPath() + QLatin1String(kind) + eq->effectiveTagRoot();
    };
    // The last machine of the unit names it; without machines its first sensor or gate
    // valve does.
    if (qobject_cast<EqMCHB *>(device))
        return keyOf(".MCHB_");
    if (currentKey.isEmpty() && qobject_cast<EqMDTA *>(device))
        return keyOf(".MDTA_");
    if (currentKey.isEmpty() && qobject_cast<EqZDVA *>(device))
        return keyOf(".ZDVA_");
    return currentKey;
}

void VisUnitEditor::finishPanel(const QString &key)
{
    m_mainLayout->addLayout(m_buttonsLayout);
    // An edit left unfinished on the last unit is dropped, not saved under this one.
    setNotesReadOnly(true);
    m_notesEdit->clear();
    // A unit without a key has no note: it gets an empty, locked field, so that a note
    // typed there cannot land on the unit shown before.
    m_notesKey = key;
    if (!key.isEmpty())
        m_notesEdit->setPlainText(note(key));
    m_editButton->setEnabled(!key.isEmpty());
    m_mainLayout->addWidget(m_editButton);
    m_mainLayout->addWidget(m_notesEdit);
    m_mainLayout->addSpacerItem(m_spacer);
    placePanel();
}

void VisUnitEditor::placePanel()
{
    QWidget *owner = m_panel->parentWidget();
    if (!owner) {
        // A window of its own: named after its unit, as tall as its column on the screen of
        // the picture clicked, always as wide as the column and its scroll bar, which the
        // window manager's frame may yet call for when it takes its height.
        const QString title = m_unit ? m_unit->title().trimmed() : QString();
        m_panel->setWindowTitle(title.isEmpty() ? QStringLiteral("Агрегат") : filetext::cut(title));
        m_mainLayout->activate();
        const QRect area = screenAreaOf(m_clicked);
        const int panelWidth = PanelWidth + m_scroll->verticalScrollBar()->sizeHint().width();
        const int panelHeight = m_column->minimumSizeHint().height() + 2 * m_panel->frameWidth();
        m_panel->setMinimumWidth(panelWidth);
        const bool onTheRight
            = !m_clicked || m_clicked->mapToGlobal(QPoint(0, 0)).x() < area.left() + area.width() - RightSideMargin;
        placeOnScreen(m_panel, QRect(QPoint(onTheRight ? area.right() + 1 - panelWidth : area.left(), area.top()),
                                     QSize(panelWidth, qMin(panelHeight, area.height()))));
        return;
    }
    const int width = owner->width();
    // A column that scrolls widens the panel by its scroll bar, so that the sub-panels
    // keep the width they are laid out for.
    m_mainLayout->activate();
    const int viewHeight = owner->height() - 2 * m_panel->frameWidth();
    const int panelWidth = m_column->minimumSizeHint().height() > viewHeight
        ? PanelWidth + m_scroll->verticalScrollBar()->sizeHint().width()
        : PanelWidth;
    m_panel->resize(panelWidth, owner->height());
    if (m_clickPos.x() < width - RightSideMargin)
        m_panel->move(width - panelWidth, 0);
    else
        m_panel->move(0, 0);
}

void VisUnitEditor::setNotesReadOnly(bool readOnly)
{
    m_notesEdit->setReadOnly(readOnly);
    m_notesEdit->setStyleSheet(QString::fromLatin1(readOnly ? ReadOnlyStyle : EditStyle));
}

void VisUnitEditor::refreshTick()
{
    if (!m_panel) {
        m_refreshTimer->stop();
        return;
    }
    if (m_panel->isHidden())
        return;
    for (Pool &pool : m_pools) {
        for (int i = 0; i < pool.inUse; ++i)
            pool.panels.at(i)->refreshState();
    }
}

void VisUnitEditor::showUnitSettings()
{
    if (!m_unit || !userLoggedIn())
        return;
    VisualProject *project = visualProject();
    // The check may wait for a card: the panel may be gone when it returns.
    const QPointer<VisUnitEditor> self(this);
    if (!project->checkRight(WemUser::CHANNELS, QStringLiteral("%1~Параметры").arg(m_unit->title()), nullptr)
        || !self || !m_unit)
        return;
    runUnitSettingsDialog();
}

void VisUnitEditor::runUnitSettingsDialog()
{
    VisUnitSettingsDlg::showForUnit(m_unit, m_panel ? m_panel->parentWidget() : nullptr);
}

void VisUnitEditor::editInfo()
{
    if (m_notesEdit->isReadOnly()) {
        if (m_notesKey.isEmpty() || !m_unit || !userLoggedIn())
            return;
        const QString operation = QStringLiteral("%1~Заметки").arg(m_unit->title());
        const QPointer<VisUnitEditor> self(this);
        if (!visualProject()->checkRight(WemUser::NOTES_EDIT, operation, nullptr) || !self)
            return;
        setNotesReadOnly(false);
        return;
    }

    setNotesReadOnly(true);
    const QString text = m_notesEdit->toPlainText();
    if (text.isEmpty()) {
        // Emptying the field is no way to delete a note: the stored one comes back.
        m_notesEdit->setPlainText(note(m_notesKey));
        return;
    }
    if (!m_notes || (m_notes->note(m_notesKey) == text && m_notes->contains(m_notesKey)))
        return;
    if (!m_notes->setNote(m_notesKey, text))
        VisMessageDialog::alarm(
            QStringLiteral("Не удалось сохранить заметку в файл %1").arg(UnitNotesStore::filePath()),
            QStringLiteral("WEM"), m_panel);
}
