#include "messages/graphwdg.h"

#include "core/captionitem.h"
#include "core/wemfunctions.h"
#include "messages/trendcolors.h"
#include "messages/trendsviewer.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QTreeWidget>

GraphWdg::GraphWdg(QWidget *parent)
    : QDialog(parent)
{
    m_viewer = TrendsViewer::createWindow(nullptr, QString(), true, 2);
    m_viewer->setCloseButtonVisible(false);
    m_tree = new QTreeWidget;
    m_tree->setColumnCount(1);
    m_tree->setHeaderLabels({QStringLiteral("График")});
    m_tree->setFixedWidth(220);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_tree);
    layout->addSpacing(6);
    layout->addWidget(m_viewer, 1);
    // Opens at the size its trends are drawn for, on a smaller screen at the screen's.
    placeOnScreen(this, QRect(QPoint(0, 0), QSize(1024, 800)));
    setWindowTitle(QStringLiteral("Графики"));
    connect(m_tree, &QTreeWidget::itemClicked, this, &GraphWdg::clickeItem);
}

GraphWdg::~GraphWdg() = default;

void GraphWdg::addTrendSet(const QString &name, const QString &tags, const QString &colour, const QString &legends,
                           int refreshTime)
{
    m_sets.insert(name, {tags, legends, colour});
    m_refreshTimes.insert(name, refreshTime);
}

void GraphWdg::setTagHistory(IWemTagHistory *history)
{
    m_viewer->setTagHistory(history);
}

int GraphWdg::tagDivisor(const QString &tagText)
{
    const int slash = tagText.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return 1;
    bool ok = false;
    const int divisor = tagText.mid(slash + 1).toInt(&ok, 10);
    return ok && divisor > 0 ? divisor : 1;
}

void GraphWdg::clickeItem(QTreeWidgetItem *item, int column)
{
    Q_UNUSED(column)
    if (!item)
        return;
    const QString name = item->data(0, Qt::EditRole).toString();
    const QStringList fields = m_sets.value(name);
    if (fields.size() < 3)
        return;
    m_viewer->clearTrends();
    m_viewer->setPlotTitle(name);
    QColor colour = TrendColors::colorFromText(fields.at(2));
    const QStringList tags = fields.at(0).split(QLatin1Char(';'), Qt::KeepEmptyParts);
    const QStringList legends = fields.at(1).split(QLatin1Char(';'), Qt::KeepEmptyParts);
    for (int i = 0; i < tags.size(); ++i) {
        const QString &text = tags.at(i);
        m_viewer->addGraphWithDivisor(text.section(QLatin1Char('/'), 0, 0), legends.value(i), colour,
                                      tagDivisor(text));
        colour = TrendColors::nextDarkColor(colour);
    }
    m_viewer->setRefreshPeriod(m_refreshTimes.value(name, 1));
    m_viewer->refreshToNow();
}

void GraphWdg::accept()
{
}

void GraphWdg::reject()
{
    // QDialog's own reject: the close event of the title bar ends here too, so closing
    // through close() would be refused.
    m_viewer->stopTimer();
    QDialog::reject();
}

void GraphWdg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Filled anew at every show, so that a restored window lists each set once.
    m_tree->clear();
    QList<QTreeWidgetItem *> items;
    // The names come from the lists' file: shown within the display bound, read back
    // whole.
    for (const QString &name : m_sets.keys())
        items.append(new CaptionTreeItem(QStringList{name}));
    m_tree->insertTopLevelItems(0, items);
}

void GraphWdg::closeEvent(QCloseEvent *event)
{
    m_viewer->stopTimer();
    QDialog::closeEvent(event);
}
