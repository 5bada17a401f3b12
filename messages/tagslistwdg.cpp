#include "messages/tagslistwdg.h"

#include "core/captionitem.h"
#include "core/wemfunctions.h"
#include "messages/taghistsnapshot.h"

#include <QHBoxLayout>
#include <QTreeWidget>

TagsListWdg::TagsListWdg(QWidget *parent)
    : QDialog(parent)
{
    // Opens at the size its trends are drawn for, on a smaller screen at the screen's.
    placeOnScreen(this, QRect(QPoint(0, 0), QSize(1024, 800)));
    // The viewer of the dialog's kind; another kind would take its place here.
    TagHistSnapShot prototype;
    m_viewer = prototype.newViewer(nullptr, QString());
    m_viewer->setAttribute(Qt::WA_DeleteOnClose, false);
    m_tree = new QTreeWidget;
    m_tree->setColumnCount(1);
    m_tree->setHeaderLabels({QStringLiteral("Тэги")});
    m_tree->setFixedWidth(220);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_tree);
    layout->addSpacing(6);
    layout->addWidget(m_viewer, 1);
    setWindowTitle(QStringLiteral("Архив"));
    connect(m_tree, &QTreeWidget::itemClicked, this, &TagsListWdg::clickeItem);
}

TagsListWdg::~TagsListWdg() = default;

void TagsListWdg::setTagHistory(IWemTagHistory *history)
{
    m_viewer->setTagHistory(history);
}

void TagsListWdg::addGroup(const QString &name, const QString &tags, const QString &legend)
{
    m_groups.insert(name, qMakePair(tags, legend));
}

void TagsListWdg::clickeItem(QTreeWidgetItem *item, int column)
{
    Q_UNUSED(column)
    if (!item)
        return;
    const QString name = item->data(0, Qt::EditRole).toString();
    if (!m_groups.contains(name))
        return;
    const QPair<QString, QString> group = m_groups.value(name);
    m_viewer->setTagsHeader(name);
    m_viewer->clearTags();
    const QStringList tags = group.first.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    const QStringList legends = group.second.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    for (int i = 0; i < tags.size(); ++i)
        m_viewer->addTag(tags.at(i).section(QLatin1Char('/'), 0, 0), legends.value(i));
    if (legends.size() > tags.size())
        m_viewer->setLegends(legends);
    m_viewer->changed_tags(QString());
}

void TagsListWdg::accept()
{
}

void TagsListWdg::reject()
{
    // QDialog's own reject: the close event of the title bar ends here too, so closing
    // through close() would be refused.
    QDialog::reject();
}

void TagsListWdg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Filled anew at every show, so that a restored dialog lists each group once.
    m_tree->clear();
    QList<QTreeWidgetItem *> items;
    // The names come from the lists' file: shown within the display bound, read back
    // whole.
    for (const QString &name : m_groups.keys())
        items.append(new CaptionTreeItem(QStringList{name}));
    m_tree->insertTopLevelItems(0, items);
}
