/*
 * Places pasted components in the project one at a time: showItem() proposes a parent, applay()
 * renames, shifts and inserts the current one, and skip() deletes it. Links are left for finish(),
 * which runs once however the dialog is closed, because a target may be inserted after the
 * component that points to it. It turns the names recorded in the link table into links, actions
 * and link-list entries and shows what was lost. setup() supplies the list and the table and must
 * come first. The options are shared by all wizards of the process.
 */
#include "editor/wizards/boxpastewizard.h"

#include "app/wemunit.h"
#include "core/classlogger.h"
#include "core/component.h"
#include "core/componentxml.h"
#include "core/dataprovidersgroup.h"
#include "core/filetext.h"
#include "core/pastelinktable.h"
#include "core/wemaction.h"
#include "core/wemdataprovider.h"
#include "core/wemlink.h"
#include "core/wemmodal.h"
#include "editor/comptreemodel.h"
#include "editor/comptreeselectionmodel.h"
#include "equipment/eqbase.h"
#include "propedit/componentchoice.h"
#include "visual/visbase.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString title = QStringLiteral("Мастер копирования");

// Asks both sides, the object and the parent; a null on either side is a refusal. defaultParent()
// uses it to filter the tree's current component, applay() to check the final choice.
bool canPlace(Component *object, Component *parent)
{
    return object && parent && object->canBeChildOf(parent, 0) && parent->canAddChild(object);
}

// Reads both objects, so neither may be null.
QString cannotPlace(Component *object, Component *parent)
{
    return QStringLiteral("Невозможно разместить %1(%2) в %3(%4)!")
        .arg(filetext::cut(object->objectName()), QString::fromLatin1(object->metaObject()->className()),
             filetext::cut(parent->objectName()), QString::fromLatin1(parent->metaObject()->className()));
}

// The heading and the first lines under it; empty for no lines. A paste into another
// project can leave hundreds; the log has them all.
QString lossSection(const QString &heading, const QStringList &lines)
{
    const int shown = 15;
    if (lines.isEmpty())
        return QString();
    QStringList text{heading};
    for (int i = 0; i < lines.size() && i < shown; ++i)
        text << QStringLiteral("    ") + lines.at(i);
    // Of 40 lines the first 15 are shown and the tail says 25; exactly 15 lines get no tail.
    if (lines.size() > shown)
        text << QStringLiteral("    ... и ещё %1").arg(lines.size() - shown);
    return text.join(QLatin1Char('\n'));
}

} // namespace

// One instance for the whole process, returned by reference so that callers change it in place. A
// new wizard starts with what the last one left.
BoxPasteWizard::Settings &BoxPasteWizard::settings()
{
    static Settings remembered;
    return remembered;
}

BoxPasteWizard::BoxPasteWizard(QWidget *parent)
    : QDialog(parent)
    , m_name(new QPushButton(this))
    , m_search(new QLineEdit(this))
    , m_replace(new QLineEdit(this))
    , m_parent(new QLineEdit(this))
    , m_chooseParent(new QPushButton(QStringLiteral("..."), this))
    , m_dots(new QCheckBox(QStringLiteral("Заменить '.' на '_' в именах объектов."), this))
    , m_underscores(new QCheckBox(QStringLiteral("Заменить '_' на '.' в метках оборудования."), this))
    , m_searchDots(new QCheckBox(QStringLiteral("В шаблоне 'Искать' '.' = '_'"), this))
    , m_pin(new QCheckBox(QStringLiteral("Закрепить шаблон 'Искать'"), this))
    , m_shift(new QLineEdit(this))
    , m_apply(new QPushButton(QStringLiteral("Применить"), this))
    , m_skip(new QPushButton(QStringLiteral("Пропустить"), this))
    , m_close(new QPushButton(QStringLiteral("Закрыть"), this))
{
    const Settings &remembered = settings();
    // Its text is the only record of the chosen parent, and chosenParent() looks the component up
    // by it. Being read-only, it takes just the full names that showItem() and selectParent()
    // write.
    m_parent->setReadOnly(true);
    m_chooseParent->setFixedWidth(30);
    m_dots->setChecked(remembered.dotsToUnderscores);
    m_underscores->setChecked(remembered.underscoresToDots);
    m_searchDots->setChecked(remembered.searchDotsAsUnderscores);
    m_pin->setChecked(remembered.pinSearch);
    m_shift->setText(QString::number(remembered.shift));

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Базовое имя"), this), 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Искать"), this), 1, 0);
    grid->addWidget(m_search, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Заменить на"), this), 2, 0);
    grid->addWidget(m_replace, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Parent"), this), 3, 0);
    auto *parentRow = new QHBoxLayout;
    parentRow->setContentsMargins(0, 0, 0, 0);
    parentRow->setSpacing(1);
    parentRow->addWidget(m_parent);
    parentRow->addWidget(m_chooseParent);
    grid->addLayout(parentRow, 3, 1);
    grid->addWidget(m_dots, 4, 0, 1, 2);
    grid->addWidget(m_underscores, 5, 0, 1, 2);
    grid->addWidget(m_searchDots, 6, 0, 1, 2);
    grid->addWidget(m_pin, 7, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Сместить визуальные на"), this), 8, 0);
    grid->addWidget(m_shift, 8, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_apply);
    buttons->addWidget(m_skip);
    buttons->addStretch();
    buttons->addWidget(m_close);
    // Enter goes to the default button. Push buttons in a dialog are auto-default and take Enter
    // over when focused; with that switched off, Enter on Apply or Skip closes the window instead
    // of placing or deleting a component.
    m_close->setDefault(true);
    m_apply->setAutoDefault(false);
    m_skip->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(m_name, &QPushButton::clicked, this, &BoxPasteWizard::baseNameToFindStr);
    connect(m_chooseParent, &QPushButton::clicked, this, &BoxPasteWizard::selectParent);
    connect(m_apply, &QPushButton::clicked, this, &BoxPasteWizard::applay);
    connect(m_skip, &QPushButton::clicked, this, &BoxPasteWizard::skip);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    // There is no list yet: the name shows "?" and Apply and Skip stay disabled until setup().
    showItem(-1);
}

BoxPasteWizard::~BoxPasteWizard() = default;

void BoxPasteWizard::setup(CompTreeModel *model, CompTreeSelectionModel *selection, QList<Component *> *pasted,
                           PasteLinkTable *table)
{
    m_model = model;
    m_selection = selection;
    m_pasted = pasted;
    m_table = table;
    // Lets the same wizard serve another paste: finish() would otherwise return at once.
    m_finished = false;
    showItem(0);
    // A pinned search text is taken over from the last run, so the input starts at the
    // replacement.
    if (settings().pinSearch) {
        m_search->setText(settings().search);
        m_replace->setFocus();
        return;
    }
    Component *object = current();
    // Proposes what follows the first underscore: "Pump_12_A" gives "12_A", a name without an
    // underscore gives nothing. This is done for the first item alone; showItem() leaves the field
    // as it is, so the pattern carries over to the next ones.
    m_search->setText(object ? object->objectName().section(QLatin1Char('_'), 1) : QString());
    m_search->selectAll();
    m_search->setFocus();
}

// Null before setup() and once the index has passed the end; applay() and skip() take the latter
// as the sign to close.
Component *BoxPasteWizard::current() const
{
    return m_pasted && m_index >= 0 && m_index < m_pasted->size() ? m_pasted->at(m_index) : nullptr;
}

Component *BoxPasteWizard::root() const
{
    return m_model ? m_model->root() : nullptr;
}

// An index outside the list is allowed and puts the window in its idle state.
void BoxPasteWizard::showItem(int index)
{
    m_index = index;
    Component *object = current();
    m_apply->setEnabled(object);
    m_skip->setEnabled(object);
    if (!object) {
        m_name->setText(QStringLiteral("?"));
        return;
    }
    // The button shows the name within the display bound; its click takes it whole.
    m_name->setText(filetext::caption(object->objectName()));
    Component *parent = defaultParent(object);
    m_parent->setText(parent ? parent->fullName() : QString());
}

// Tries three sources in turn: the tree's current component if the object fits there, the
// component at the path where the original's parent stood, and the parent last proposed for an
// object of this kind. The last two are not tested for fit here; applay() does that. May return
// null, which leaves the parent field empty.
Component *BoxPasteWizard::defaultParent(Component *object)
{
    Settings &remembered = settings();
    Component *candidate = m_selection ? m_selection->currentComponent() : nullptr;
    if (!candidate || !canPlace(object, candidate)) {
        const QString recorded = m_table ? m_table->copiedName(object) : QString();
        // "Shop/Line/Pump" gives "Shop/Line". Without a slash the index is -1, which qMax() raises
        // to 0, as left(-1) would return the whole name.
        const QString parentPath = recorded.left(qMax(0, recorded.lastIndexOf(QLatin1Char('/'))));
        candidate = root() ? findByRelativePath(root(), parentPath) : nullptr;
        if (!candidate && root()) {
            QString last;
            if (qobject_cast<VisBase *>(object))
                last = remembered.lastVisualParent;
            else if (qobject_cast<EqBase *>(object))
                last = remembered.lastEquipmentParent;
            else if (qobject_cast<WemDataProvider *>(object) || qobject_cast<DataProvidersGroup *>(object))
                last = remembered.lastProviderParent;
            candidate = findByRelativePath(root(), last);
        }
    }
    // Filed by the type of the parent, not of the object, and as soon as it is proposed, whether
    // or not it is applied. A null candidate fails all three casts and changes nothing.
    if (qobject_cast<VisBase *>(candidate))
        remembered.lastVisualParent = candidate->fullName();
    else if (qobject_cast<EqBase *>(candidate))
        remembered.lastEquipmentParent = candidate->fullName();
    else if (qobject_cast<DataProvidersGroup *>(candidate))
        remembered.lastProviderParent = candidate->fullName();
    return candidate;
}

void BoxPasteWizard::baseNameToFindStr()
{
    Component *object = current();
    m_search->setText(object ? object->objectName() : m_name->text());
}

// Looked up anew on each call, so a parent deleted since it was shown gives no dangling pointer.
Component *BoxPasteWizard::chosenParent() const
{
    return root() && !m_parent->text().isEmpty() ? findByRelativePath(root(), m_parent->text()) : nullptr;
}

void BoxPasteWizard::selectParent()
{
    // The wizard may be gone when the choice returns, so it is checked before its field is
    // touched.
    QPointer<BoxPasteWizard> self(this);
    Component *chosen = nullptr;
    const bool accepted = chooseComponent(this, root(), chosenParent(), chosen);
    if (self && accepted && chosen)
        m_parent->setText(chosen->fullName());
}

void BoxPasteWizard::failed(const QString &text)
{
    WemModal::messageBox(this, QMessageBox::Critical, title, text);
}

void BoxPasteWizard::applay()
{
    // The checks up to the nesting test come before the first change to the object: when one
    // refuses, the component is still as it was pasted and stays current, and the user can choose
    // another parent.
    Component *object = current();
    if (!object) {
        failed(QStringLiteral("Не определён вставляемый объект!"));
        return;
    }
    Component *parent = chosenParent();
    if (!parent) {
        failed(QStringLiteral("Не определён родительский объект!"));
        return;
    }
    if (!canPlace(object, parent)) {
        failed(cannotPlace(object, parent));
        return;
    }
    // The refusal comes as a text for the user; an empty one means the depth is acceptable.
    const QString tooDeep = ComponentXml::nestingRefusal(parent, object);
    if (!tooDeep.isEmpty()) {
        failed(tooDeep);
        return;
    }
    // Packs the three options for replaceInName() into bits 0, 8 and 16: the first and the third
    // ticked give 1 + 65536 = 65537.
    const int flags = (m_dots->isChecked() ? 1 : 0) | (m_underscores->isChecked() ? 1 << 8 : 0)
                      | (m_searchDots->isChecked() ? 1 << 16 : 0);
    renameTree(object, flags);
    // Taken after the replacement and before the insertion, which may change the name; it is the
    // old name in the report.
    const QString name = object->objectName();
    shiftVisual(object);
    if (!m_model || !m_model->addComponent(object, parent)) {
        failed(cannotPlace(object, parent));
        return;
    }
    // Placed, it was named as one without a name. A name made unique beside a sibling goes
    // without a word: a paste next to its original always is.
    if (!Component::isUsableName(name))
        renamed(object, name);
    // A placed component stays in the list, so the index moves on, unlike in skip().
    showItem(m_index + 1);
    if (!current())
        close();
}

// Applies the search and replacement to the whole subtree, children before their parent, with the
// same texts and flags throughout.
void BoxPasteWizard::renameTree(Component *object, int flags)
{
    for (int i = 0; i < object->childCount(); ++i)
        if (Component *child = object->child(i))
            renameTree(child, flags);
    object->replaceInName(m_search->text(), m_replace->text(), flags);
    // A name the rule refuses, which the replacement leaves standing, gives way to that of
    // a child without a name; the pasted one itself is named so where it is placed.
    const QString name = object->objectName();
    auto *parent = qobject_cast<Component *>(object->parent());
    // A rename is reported only if it succeeded, together with the name it replaced.
    if (parent && !Component::isUsableName(name)
        && object->rename(Component::uniqueChildName(parent, QString(), object), Component::NameClash::MakeUnique))
        renamed(object, name);
}

// Recorded twice: the log gets its line at once, the table keeps the component for the report in
// finish(), which asks for its full name again when it has its final place.
void BoxPasteWizard::renamed(Component *object, const QString &name)
{
    logRenamed(object, name);
    if (m_table)
        m_table->addRenamed(object, name);
}

// The reason follows from the old name alone: a usable one gave way to a neighbour with the same
// name, any other broke the naming rule.
void BoxPasteWizard::logRenamed(const Component *object, const QString &name)
{
    const QString why = Component::isUsableName(name)
        ? QStringLiteral("an object before it bears the name: every link to the name reaches that one")
        : QStringLiteral("no link can rely on such a name");
    logWarning(QStringLiteral("paste: %1: name \"%2\" replaced; %3")
                   .arg(filetext::cut(object->fullName()), filetext::cut(name), why),
               WEM_SENDER);
}

QString BoxPasteWizard::renamedLine(const Component *object, const QString &name)
{
    return QStringLiteral("%1 (было \"%2\")").arg(filetext::cut(object->fullName()), filetext::cut(name));
}

QString BoxPasteWizard::renamedSection(const QStringList &lines)
{
    return lossSection(QStringLiteral("Переименованы, имя недопустимо или занято соседом:"), lines);
}

// Moves the widget of the pasted visual right and down by the same distance: with 10, a widget at
// (20, 30) goes to (30, 40). Components without a widget are left alone, and the shift field is
// then not read.
void BoxPasteWizard::shiftVisual(Component *object)
{
    auto *visual = qobject_cast<VisBase *>(object);
    QWidget *widget = visual ? visual->widget() : nullptr;
    if (!widget)
        return;
    // Text that is not a number counts as 0; writing the value back shows the user what was
    // understood.
    const int shift = m_shift->text().toInt();
    settings().shift = shift;
    m_shift->setText(QString::number(shift));
    // Zero and negative values are remembered but move nothing.
    if (shift <= 0)
        return;
    const QPoint offset(shift, shift);
    widget->move(widget->pos() + offset);
    // A WemUnit passes the same offset on to its sub-units.
    if (auto *unit = qobject_cast<WemUnit *>(visual))
        unit->moveSubUnits(offset);
}

void BoxPasteWizard::skip()
{
    Component *object = current();
    if (!object)
        return;
    // Has to precede the deletion: it walks the living children and looks each one up in the
    // table.
    forgetRecordedNames(object);
    // Leaves the caller's list before it is deleted, so no dangling pointer stays there.
    m_pasted->removeAt(m_index);
    // Nothing points to it any more: links to it resolve in the project instead.
    delete object;
    // The index stays, since the removal moved the next item into its place: skipping B at index 1
    // of A, B, C leaves C at index 1.
    showItem(m_index);
    if (!current())
        close();
}

// Covers the whole subtree, because deleting the component takes its children along.
void BoxPasteWizard::forgetRecordedNames(Component *object)
{
    if (!m_table)
        return;
    m_table->removeCopiedName(object);
    for (int i = 0; i < object->childCount(); ++i)
        if (Component *child = object->child(i))
            forgetRecordedNames(child);
}

void BoxPasteWizard::closeEvent(QCloseEvent *event)
{
    // finish() may show what the paste lost, in a window of its own.
    const QPointer<BoxPasteWizard> self(this);
    finish();
    // QDialog::closeEvent() rejects a visible dialog, which leads to done() and to finish() once
    // more; m_finished makes that second call return at once.
    if (self)
        QDialog::closeEvent(event);
}

// Escape rejects the dialog without a close event, so the links have to be resolved on this way
// out too.
void BoxPasteWizard::done(int result)
{
    const QPointer<BoxPasteWizard> self(this);
    finish();
    if (self)
        QDialog::done(result);
}

// The order matters: resolveLinks() fills the list of unresolved targets that lossReport() reads,
// and the report also reads the table, so both are cleared after it. The message comes last, from
// a local string: while it is open the wizard may be deleted, and no member is touched afterwards.
void BoxPasteWizard::finish()
{
    if (m_finished)
        return;
    // Set before the work, so that a close arriving while the message is open does not resolve
    // everything again.
    m_finished = true;
    storeSettings();
    resolveLinks();
    const QString losses = lossReport();
    if (m_table)
        m_table->clear();
    m_unresolved.clear();
    if (!losses.isEmpty())
        WemModal::messageBox(this, QMessageBox::Warning, title, losses);
}

void BoxPasteWizard::storeSettings()
{
    // The search text is stored even if it is not pinned; setup() reads it only when it is. The
    // last parents are not written here, as defaultParent() keeps them itself.
    Settings &remembered = settings();
    remembered.dotsToUnderscores = m_dots->isChecked();
    remembered.underscoresToDots = m_underscores->isChecked();
    remembered.searchDotsAsUnderscores = m_searchDots->isChecked();
    remembered.pinSearch = m_pin->isChecked();
    remembered.search = m_search->text();
    remembered.shift = m_shift->text().toInt();
}

// True if the component is the project's root or lies anywhere below it. A null component gives
// false, and so does a missing root, since the loop never compares against null with success.
bool BoxPasteWizard::inserted(const Component *component) const
{
    for (const QObject *o = component; o; o = o->parent())
        if (o == root())
            return true;
    return false;
}

// Handles three kinds of records in the same way: one whose owner is not in the project is passed
// over in silence, and one whose target cannot be found is logged and reported.
void BoxPasteWizard::resolveLinks()
{
    if (!m_table)
        return;
    // A name recorded at the copy: the pasted copy when that was inserted, else the
    // project's component of that full name.
    auto target = [this](const QString &copiedName) -> Component * {
        // Suppose a pump and the valve it links to were copied together. If the pasted valve was
        // inserted, the new pump links to it; if it was skipped or never placed, the link goes to
        // the project's own valve of the recorded name.
        Component *pasted = m_table->pastedComponent(copiedName);
        if (pasted && inserted(pasted))
            return pasted;
        return root() ? findByRelativePath(root(), copiedName) : nullptr;
    };
    for (int i = 0; i < m_table->linkCount(); ++i) {
        Component *owner = nullptr;
        Component *pasted = nullptr;
        QString property;
        QString path;
        m_table->link(i, owner, pasted, property, path);
        // The owner was skipped or never placed, so there is nothing to link and no loss to
        // report.
        if (!owner || !inserted(owner))
            continue;
        if (Component *found = target(path))
            owner->setProperty(property.toUtf8().constData(), QVariant::fromValue(WemLink(found)));
        else
            unresolved(QStringLiteral("%1: ссылка %2 пуста: \"%3\" не найден")
                           .arg(filetext::cut(owner->fullName()), property, filetext::cut(path)));
    }
    // Actions and link-list entries wait in the same table; without this they were lost.
    const PendingRecords &pending = m_table->pending();
    for (const PendingAction &record : pending.actions) {
        if (!record.owner || !inserted(record.owner))
            continue;
        // Resolved before the action is created, so a missing receiver leaves nothing to clean up.
        Component *receiver = target(record.target);
        if (!receiver) {
            unresolved(QStringLiteral("%1: действие %2 -> %3 не добавлено: \"%4\" не найден")
                           .arg(filetext::cut(record.owner->fullName()), filetext::cut(record.signal),
                                filetext::cut(record.slot), filetext::cut(record.target)));
            continue;
        }
        // Created without a parent: if addAction() refuses it, it still belongs to this function
        // and is deleted here.
        auto *action = new WemAction(nullptr);
        action->setSignal(record.signal);
        action->setSlot(record.slot);
        action->setReceiver(receiver);
        if (!record.owner->addAction(action))
            delete action;
    }
    ComponentXml::appendLinkListEntries(pending.linkListEntries, [this, &target](const PendingLink &record,
                                                                                 Component **found) {
        // False passes the entry over, as for the owners above. True goes with the target found,
        // or with null when there is none.
        if (!inserted(record.owner))
            return false;
        // The entry is relative to where its owner stood when it was copied; from the
        // owner's new place it would name another component, or none.
        const QString named = m_table->copiedTargetName(record);
        *found = named.isEmpty() ? nullptr : target(named);
        // An entry whose recorded path is empty had no target to lose and is not reported. If no
        // full name was recorded, the message quotes the path instead.
        if (!*found && !record.path.isEmpty())
            unresolved(QStringLiteral("%1: элемент списка %2 пуст: \"%3\" не найден")
                           .arg(filetext::cut(record.owner->fullName()), record.propertyName,
                                filetext::cut(named.isEmpty() ? record.path : named)));
        return true;
    });
}

// Every line reaches the log, while the window shows just the first ones, as lossSection() cuts
// the list.
void BoxPasteWizard::unresolved(const QString &text)
{
    logWarning(QStringLiteral("paste: ") + text, WEM_SENDER);
    m_unresolved.append(text);
}

// Lists losses only for components that are in the project by now; what was skipped or never
// placed is left out. It must run after resolveLinks() and before the table is cleared.
QString BoxPasteWizard::lossReport() const
{
    if (!m_table)
        return QString();
    QStringList passwords;
    for (Component *component : m_table->withheldPasswords())
        if (inserted(component))
            passwords << filetext::cut(component->fullName());
    QStringList dropped;
    for (const PasteLinkTable::DroppedChild &child : m_table->droppedChildren())
        if (child.parent && inserted(child.parent))
            dropped << QStringLiteral("%1: %2 %3")
                           .arg(filetext::cut(child.parent->fullName()), child.className, filetext::cut(child.name));
    QStringList names;
    for (const PasteLinkTable::RenamedComponent &component : m_table->renamed())
        if (component.component && inserted(component.component))
            names << renamedLine(component.component, component.name);

    // The unresolved lines need no filter here: resolveLinks() had already passed over owners
    // outside the project.
    QStringList sections{lossSection(QStringLiteral("Пароли не копируются через буфер обмена, задайте их заново:"), passwords),
                         lossSection(QStringLiteral("Не вставлены, родитель их не принимает:"), dropped),
                         renamedSection(names), lossSection(QStringLiteral("Ссылки и действия без цели:"), m_unresolved)};
    // Removing the empty sections avoids blank paragraphs. If all are empty the result is empty
    // too, and finish() shows no message.
    sections.removeAll(QString());
    return sections.join(QStringLiteral("\n\n"));
}
