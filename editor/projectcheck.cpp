#include "editor/projectcheck.h"

#include "core/captionitem.h"
#include "core/classlogger.h"
#include "core/component.h"
#include "core/filetext.h"
#include "core/wemfunctions.h"
#include "core/wemlink.h"
#include "editor/comptreemodel.h"
#include "editor/comptreeselectionmodel.h"
#include "equipment/eqbase.h"
#include "propedit/enumpropertytext.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QMetaProperty>
#include <QSettings>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace {

const QString projectCheckGroup = QStringLiteral("ProjectCheck");

// Every check lays out the texts of up to a thousand rows again to fit column 0 to them,
// and nearly all of them are the texts of the check before. The rows of the equipment tree
// differ in nothing but their texts (no icons, fonts or check boxes of their own), so a
// text's size holds while the view's font and style stay; the sizes of the last two
// checks are kept.
class TextSizeDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A new check: the sizes no row of the last one asked for go.
    void startCheck()
    {
        m_older = std::move(m_recent);
        m_recent.clear();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QStyle *style = option.widget ? option.widget->style() : nullptr;
        if (option.font != m_font || style != m_style || option.decorationSize != m_decorationSize) {
            m_font = option.font;
            m_style = style;
            m_decorationSize = option.decorationSize;
            m_recent.clear();
            m_older.clear();
        }
        const Key key{index.column(), index.data(Qt::DisplayRole).toString()};
        auto known = m_recent.constFind(key);
        if (known != m_recent.constEnd())
            return known.value();
        auto older = m_older.constFind(key);
        const QSize size = older != m_older.constEnd() ? older.value() : QStyledItemDelegate::sizeHint(option, index);
        m_recent.insert(key, size);
        return size;
    }

private:
    using Key = QPair<int, QString>;
    mutable QFont m_font;
    mutable const QStyle *m_style = nullptr;
    mutable QSize m_decorationSize;
    mutable QHash<Key, QSize> m_recent;
    mutable QHash<Key, QSize> m_older;
};

} // namespace

ProjectCheck::ProjectCheck(QWidget *parent, QSettings *settings)
    : QWidget(parent)
{
    m_tree = new QTreeWidget;
    m_tree->setColumnCount(2);
    m_tree->setHeaderHidden(true);
    // One line of text per row: the layout of thousands of expanded rows needs no
    // height of its own per row.
    m_tree->setUniformRowHeights(true);
    m_tree->setItemDelegate(new TextSizeDelegate(m_tree));
    m_table = new QTableWidget;
    m_table->setColumnCount(1);
    m_table->setRowCount(0);
    m_table->setFixedHeight(140);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Ссылаются")});

    auto *frame = new QFrame;
    auto *inner = new QVBoxLayout(frame);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(1);
    inner->addWidget(m_tree);
    inner->addWidget(m_table);
    auto *tabs = new QTabWidget(this);
    tabs->addTab(frame, QStringLiteral("Ссылки на обрудование"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(tabs);

    refresh();
    connect(m_tree, &QTreeWidget::itemClicked, this, &ProjectCheck::treeEqItemClick);
    connect(m_table, &QTableWidget::itemClicked, this, &ProjectCheck::linkTableItemClick);
    m_settings = settings;
    loadSettings();
    setWindowTitle(QStringLiteral("Проверка проекта"));
}

void ProjectCheck::loadSettings()
{
    if (!m_settings)
        return;
    // The stored default, 400 by 200, cuts the tab's caption; without a stored geometry
    // the window opens at the size its layout asks for.
    const QString key = projectCheckGroup + QStringLiteral("/Geometry");
    if (m_settings->contains(key))
        placeOnScreen(this, m_settings->value(key, QRect(10, 10, 400, 200)).toRect());
    else
        placeOnScreen(this, QRect(QPoint(10, 10), sizeHint().expandedTo(QSize(400, 200))));
}

void ProjectCheck::saveSettings()
{
    if (!m_settings)
        return;
    m_settings->setValue(projectCheckGroup + QStringLiteral("/Geometry"), geometry());
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        logWarning(QStringLiteral("Положение окна проверки проекта не записано в %1").arg(m_settings->fileName()),
                   WEM_SENDER);
}

void ProjectCheck::closeEvent(QCloseEvent *event)
{
    saveSettings();
    QWidget::closeEvent(event);
}

void ProjectCheck::setSelectionModel(QItemSelectionModel *model)
{
    m_selection = model;
    QAbstractItemModel *tree = model ? model->model() : nullptr;
    if (tree != m_model) {
        if (m_model)
            disconnect(m_model, nullptr, this, nullptr);
        m_model = tree;
        if (tree) {
            for (auto signal : {&QAbstractItemModel::rowsAboutToBeInserted, &QAbstractItemModel::rowsAboutToBeRemoved})
                connect(tree, signal, this, &ProjectCheck::clear);
            for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
                connect(tree, signal, this, &ProjectCheck::refresh);
            connect(tree, &QAbstractItemModel::modelAboutToBeReset, this, &ProjectCheck::clear);
            connect(tree, &QAbstractItemModel::modelReset, this, &ProjectCheck::refresh);
            connect(tree, &QAbstractItemModel::rowsAboutToBeMoved, this, &ProjectCheck::clear);
            connect(tree, &QAbstractItemModel::rowsMoved, this, &ProjectCheck::refresh);
        }
    }
    refresh();
}

void ProjectCheck::refresh()
{
    auto *tree = m_selection ? qobject_cast<const CompTreeModel *>(m_selection->model()) : nullptr;
    if (tree && tree->root())
        checkProject(tree->root());
}

void ProjectCheck::clear()
{
    m_links.clear();
    m_tree->clear();
    m_table->clearContents();
    m_table->setRowCount(0);
}

QList<QObject *> ProjectCheck::linksTo(EqBase *object) const
{
    return m_links.values(object);
}

void ProjectCheck::checkProject(Component *root)
{
    const int linkType = userPropertyTypeId(QStringLiteral("WemLink"));
    if (linkType != m_linkType)
        m_linkProperties.clear();
    m_linkType = linkType;
    Counts counts;
    // Sized for the equipment of the last check: a project changes little between two.
    counts.reserve(m_equipmentCount);
    collectEquipment(root, counts);
    m_equipmentCount = counts.size();
    m_links.clear();
    collectLinks(root, counts);
    fillEquipmentTree(counts);
}

void ProjectCheck::collectEquipment(Component *component, Counts &counts)
{
    if (!component)
        return;
    if (auto *equipment = qobject_cast<EqBase *>(component))
        counts.insert(equipment, 0);
    for (int i = 0; i < component->childCount(); ++i)
        collectEquipment(component->child(i), counts);
}

const QVector<int> &ProjectCheck::linkProperties(const QMetaObject *meta)
{
    auto known = m_linkProperties.constFind(meta);
    if (known != m_linkProperties.constEnd())
        return known.value();
    // Only what can hold a link is read: reading every property would build every list
    // and string of the project for nothing. A class's properties are looked at once.
    QVector<int> indexes;
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const int type = meta->property(i).userType();
        if (m_linkType && (type == m_linkType || type == QMetaType::QVariant))
            indexes.append(i);
    }
    return m_linkProperties.insert(meta, indexes).value();
}

void ProjectCheck::collectLinks(Component *component, Counts &counts)
{
    if (!component)
        return;
    const QMetaObject *meta = component->metaObject();
    for (int i : linkProperties(meta)) {
        const QVariant value = meta->property(i).read(component);
        if (value.userType() != m_linkType)
            continue;
        auto *target = qobject_cast<EqBase *>(value.value<WemLink>().object());
        // A target outside the checked tree is no key of the counts.
        auto it = target ? counts.find(target) : counts.end();
        if (it == counts.end())
            continue;
        ++it.value();
        m_links.insert(target, component);
    }
    for (int i = 0; i < component->childCount(); ++i)
        collectLinks(component->child(i), counts);
}

void ProjectCheck::fillEquipmentTree(const Counts &counts)
{
    if (auto *sizes = dynamic_cast<TextSizeDelegate *>(m_tree->itemDelegate()))
        sizes->startCheck();
    // The children of each item by their text, the first of equal texts, indexed when an
    // item is first walked through: a unit of a thousand devices is not searched a
    // thousand times. The null item stands for the top level.
    QHash<QTreeWidgetItem *, QHash<QString, QTreeWidgetItem *>> byText;
    auto childrenOf = [this, &byText](QTreeWidgetItem *parent) -> QHash<QString, QTreeWidgetItem *> & {
        auto it = byText.find(parent);
        if (it != byText.end())
            return it.value();
        QHash<QString, QTreeWidgetItem *> &index = byText[parent];
        const int n = parent ? parent->childCount() : m_tree->topLevelItemCount();
        for (int i = 0; i < n; ++i) {
            QTreeWidgetItem *child = parent ? parent->child(i) : m_tree->topLevelItem(i);
            const QString name = child->data(0, Qt::EditRole).toString();
            if (!index.contains(name))
                index.insert(name, child);
        }
        return index;
    };
    // The item of an object's full name (its name and those of its ancestors joined by
    // "/", then split at "/"), found level by level from the item of its parent, which
    // the objects of one unit share.
    QHash<const QObject *, QTreeWidgetItem *> itemOf;
    // New top-level items join the tree at the end, with all below them: one insertion
    // for the view instead of one per item.
    QList<QTreeWidgetItem *> newTopLevel;
    std::function<QTreeWidgetItem *(const QObject *)> itemFor = [&](const QObject *object) -> QTreeWidgetItem * {
        if (!object)
            return nullptr;
        auto known = itemOf.constFind(object);
        if (known != itemOf.constEnd())
            return known.value();
        QTreeWidgetItem *current = itemFor(object->parent());
        for (const QString &part : object->objectName().split(QLatin1Char('/'))) {
            QHash<QString, QTreeWidgetItem *> &children = childrenOf(current);
            QTreeWidgetItem *found = children.value(part);
            if (!found) {
                // The names come from the project file: shown within the display bound.
                if (!current) {
                    found = new CaptionTreeItem(QStringList{part, part});
                    newTopLevel.append(found);
                } else {
                    found = new CaptionTreeItem(QStringList{part});
                    current->addChild(found);
                }
                children.insert(part, found);
            }
            current = found;
        }
        itemOf.insert(object, current);
        return current;
    };
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        EqBase *object = it.key();
        QTreeWidgetItem *current = itemFor(object);
        if (!current)
            continue;
        const int count = it.value();
        const QString text = QString::number(count);
        if (current->text(1) != text)
            current->setText(1, text);
        current->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<QObject *>(object)));
        // Items are kept from one check to the next: an object linked since the last
        // check loses its yellow.
        const QBrush background = count <= 0 ? QBrush(Qt::yellow) : QBrush();
        if (current->background(0) != background) {
            current->setBackground(0, background);
            current->setBackground(1, background);
        }
    }
    m_tree->addTopLevelItems(newTopLevel);
    // Expanded completely: every item that has children shows them (a leaf has nothing
    // to open, and marking thousands of them would cost more than the whole check).
    QList<QTreeWidgetItem *> pending;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        pending.append(m_tree->topLevelItem(i));
    while (!pending.isEmpty()) {
        QTreeWidgetItem *item = pending.takeLast();
        if (item->childCount() == 0)
            continue;
        if (!item->isExpanded())
            item->setExpanded(true);
        for (int i = 0; i < item->childCount(); ++i)
            pending.append(item->child(i));
    }
    m_tree->resizeColumnToContents(0);
}

void ProjectCheck::makeCurrent(QObject *object)
{
    auto *component = qobject_cast<Component *>(object);
    if (!component || !m_selection)
        return;
    if (auto *tree = qobject_cast<CompTreeSelectionModel *>(m_selection.data())) {
        tree->setCurrentComponent(component, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return;
    }
    const QModelIndex index = componentIndex(m_selection->model(), component);
    if (index.isValid())
        m_selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ProjectCheck::treeEqItemClick()
{
    m_table->clearContents();
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item)
        return;
    auto *object = qobject_cast<EqBase *>(item->data(0, Qt::UserRole).value<QObject *>());
    if (!object)
        return;
    makeCurrent(object);
    const QList<QObject *> linking = linksTo(object);
    for (int n = 0; n < linking.size(); ++n) {
        m_table->setRowCount(n + 1);
        QTableWidgetItem *cell = m_table->item(n, 0);
        if (!cell) {
            cell = new QTableWidgetItem;
            m_table->setItem(n, 0, cell);
        }
        cell->setText(filetext::caption(Component::fullName(linking.at(n))));
        cell->setData(Qt::UserRole, QVariant::fromValue(linking.at(n)));
        cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
    }
    m_table->resizeColumnsToContents();
}

void ProjectCheck::linkTableItemClick()
{
    const int row = m_table->currentRow();
    QTableWidgetItem *cell = row >= 0 ? m_table->item(row, 0) : nullptr;
    if (!cell)
        return;
    makeCurrent(cell->data(Qt::UserRole).value<QObject *>());
}
