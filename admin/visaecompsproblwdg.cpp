#include "admin/visaecompsproblwdg.h"

#include "admin/visaepanel.h"
#include "app/wemproject.h"
#include "core/captionitem.h"
#include "core/wemsettings.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The names and messages come from the project: the cell shows them within the display
// bound.
QTableWidgetItem *problemCell(const QString &text)
{
    auto *item = new CaptionTableItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

VisAECompsProblwdg::VisAECompsProblwdg(QWidget *parent)
    : QFrame(parent)
    , m_table(new QTableWidget(0, 3, this))
{
    setFrameStyle(QFrame::Box | QFrame::Sunken);
    const QStringList headings{QStringLiteral("Устройство"), QStringLiteral("Ошибка"), QStringLiteral("Описание")};
    for (int c = 0; c < headings.size(); ++c)
        m_table->setHorizontalHeaderItem(c, VisAEPanel::headingItem(headings.at(c)));
    m_table->setColumnWidth(2, qMax(100, width() - 100));

    auto *refresh = new QPushButton(QStringLiteral("Обновить"), this);
    auto *save = new QPushButton(QStringLiteral("Сохранить"), this);
    connect(refresh, &QPushButton::clicked, this, &VisAECompsProblwdg::loadProblems);
    connect(save, &QPushButton::clicked, this, &VisAECompsProblwdg::saveProblems);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(refresh);
    buttons->addWidget(save);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(buttons);
}

void VisAECompsProblwdg::setup(WemProject *project, WemSettings *adminSettings)
{
    m_project = project;
    m_adminSettings = adminSettings;
}

void VisAECompsProblwdg::gatherProblems(Component *root, QList<ComponentProblem> &found)
{
    const int count = root->childCount();
    for (int i = 0; i < count; ++i) {
        Component *child = root->child(i);
        if (!child)
            continue;
        found.append(child->problems(0));
        gatherProblems(child, found);
    }
}

void VisAECompsProblwdg::loadProblems()
{
    if (!m_project)
        return;
    m_problems.clear();
    gatherProblems(m_project, m_problems);
    // Also when nothing was found: the rows of problems since mended must go.
    fillTable();
}

void VisAECompsProblwdg::saveProblems()
{
}

void VisAECompsProblwdg::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    loadProblems();
}

void VisAECompsProblwdg::fillTable()
{
    m_table->setRowCount(m_problems.size());
    {
        // The rows are announced to the view by setRowCount; a change signal for each of
        // thousands of cells would only tell it again, at many times the cost of the walk.
        // The cells of the last gathering take the new texts.
        const QSignalBlocker quiet(m_table->model());
        auto put = [this](int row, int column, const QString &text) {
            const QString shown = QStringLiteral("    ") + text;
            if (QTableWidgetItem *cell = m_table->item(row, column))
                cell->setText(shown);
            else
                m_table->setItem(row, column, problemCell(shown));
        };
        for (int row = 0; row < m_problems.size(); ++row) {
            const ComponentProblem &problem = m_problems.at(row);
            put(row, 0, problem.component);
            put(row, 1, problem.tag);
            put(row, 2, problem.message);
        }
    }
    m_table->viewport()->update();
}
