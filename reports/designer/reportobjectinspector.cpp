/*
 * Shows the properties of the selected report objects as an editable table under the name of the
 * current one. Selection changes and tree resets come in through the model given to
 * setSelectionModel and reload the rows and the name. Edits go the other way: the property model's
 * dataChanged reaches propertyEdited, which signals the window's listeners and then the tree's.
 * The window's place is read from the settings when it is built and written back when it closes.
 */
#include "reports/designer/reportobjectinspector.h"

#include "core/filetext.h"
#include "core/wemfunctions.h"
#include "propedit/wempropertydelegat.h"
#include "reports/designer/reportmodelobject.h"
#include "reports/designer/reportpropertymodel.h"
#include "reports/designer/reporttreemodel.h"
#include "reports/designer/reporttreeselectionmodel.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The constructor, applyFontSettings and closeEvent share this group; a place stored under another
// name would not be found again.
const QString objectInspectorGroup = QStringLiteral("ReportObjectInspector");

} // namespace

ReportObjectInspector::ReportObjectInspector(QWidget *parent, QSettings *settings)
    : QFrame(parent), m_model(new ReportPropertyModel(this)), m_settings(settings)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addSpacing(5);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Объект: "), this));
    m_nameLabel = new QLabel(QStringLiteral("*"), this);
    // An object's name may contain markup characters; by default a label guesses the format and
    // could render them as rich text.
    m_nameLabel->setTextFormat(Qt::PlainText);
    nameRow->addWidget(m_nameLabel);
    nameRow->addStretch();
    layout->addLayout(nameRow);
    auto *container = new QWidget(this);
    auto *containerLayout = new QHBoxLayout(container);
    containerLayout->setContentsMargins(2, 2, 2, 2);
    m_view = new QTreeView(container);
    m_view->setModel(m_model);
    // A view does not take ownership of its delegate, so the delegate is made the view's child to
    // be deleted with it.
    m_view->setItemDelegate(new WemPropertyDelegat(m_view));
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                            | QAbstractItemView::AnyKeyPressed);
    containerLayout->addWidget(m_view);
    layout->addWidget(container);
    auto *note = new QLabel(QStringLiteral("по-русски"), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addSpacing(5);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setWindowTitle(QStringLiteral("Инспектор объектов"));

    connect(m_model, &QAbstractItemModel::dataChanged, this, &ReportObjectInspector::propertyEdited);
    if (m_settings) {
        m_settings->beginGroup(objectInspectorGroup);
        // The stored place wins; the first time the window opens whole.
        placeOnScreen(this, m_settings->value(QStringLiteral("Geometry"), QRect(0, 0, 360, 520)).toRect());
        // The rectangle goes first and the point second: closeEvent stores geometry(), which
        // leaves out the window frame, and pos(), which includes it.
        placeOnScreen(this, m_settings->value(QStringLiteral("Position"), QPoint(50, 100)).toPoint());
        m_settings->endGroup();
        // The group must be closed by now: applyFontSettings opens it itself, and nested it would
        // look for the font under ReportObjectInspector/ReportObjectInspector.
        applyFontSettings(m_settings);
    }
}

void ReportObjectInspector::setSelectionModel(QItemSelectionModel *selectionModel)
{
    // The old selection model and its tree are both let go first; otherwise they would go on
    // refreshing this window, and setting the same model twice would run each slot twice.
    if (m_selectionModel) {
        disconnect(m_selectionModel, nullptr, this, nullptr);
        if (m_selectionModel->model())
            disconnect(m_selectionModel->model(), nullptr, this, nullptr);
    }
    m_selectionModel = selectionModel;
    if (selectionModel) {
        // Qt reports the current row and the selected rows separately: the first drives the name,
        // the second the property table.
        connect(selectionModel, &QItemSelectionModel::currentChanged, this,
                &ReportObjectInspector::currentSenderChanged);
        connect(selectionModel, &QItemSelectionModel::selectionChanged, this,
                &ReportObjectInspector::refreshObjectList);
        // A rebuild of the tree drops its selection without a word.
        if (const QAbstractItemModel *tree = selectionModel->model()) {
            connect(tree, &QAbstractItemModel::modelReset, this, &ReportObjectInspector::refreshObjectList);
            connect(tree, &QAbstractItemModel::modelReset, this, &ReportObjectInspector::currentSenderChanged);
        }
    }
    // The selection already present in the new model raises no signal, so both parts are loaded
    // here; with a null model this empties them.
    refreshObjectList();
    currentSenderChanged();
}

void ReportObjectInspector::refreshObjectList()
{
    // What the user typed belongs to the objects it was typed for.
    WemPropertyDelegat::commitOpenEditor(m_view);
    // A selection model of another class, or one deleted meanwhile, counts as nothing selected.
    auto *selection = qobject_cast<ReportTreeSelectionModel *>(m_selectionModel.data());
    m_model->setObjects(selection ? selection->selectedReportObjects() : QList<QObject *>());
}

void ReportObjectInspector::currentSenderChanged()
{
    auto *selection = qobject_cast<ReportTreeSelectionModel *>(m_selectionModel.data());
    ReportModelObject *node = selection ? selection->currentObject() : nullptr;
    QObject *object = node ? node->reportObject() : nullptr;
    // Both texts go into one arg call, so a "%2" inside an object's name stays as it is; chained
    // calls would replace it with the class name.
    m_nameLabel->setText(object ? QStringLiteral("%1 (%2)").arg(filetext::cut(object->objectName()),
                                                                QString::fromLatin1(object->metaObject()->className()))
                                : QString());
}

void ReportObjectInspector::propertyEdited()
{
    emit dataCahnged();
    // The tree hears of it as a change of its current row (its own index: the property
    // model's indexes mean nothing to it); the name may have changed too.
    if (!m_selectionModel)
        return;
    QAbstractItemModel *tree = const_cast<QAbstractItemModel *>(m_selectionModel->model());
    QModelIndex row = m_selectionModel->currentIndex();
    // Without a current row the top row stands in for it; an empty tree has none, and then nothing
    // is announced.
    if (!row.isValid())
        row = tree->index(0, 0);
    if (row.isValid())
        emit tree->dataChanged(row, row);
    currentSenderChanged();
}

void ReportObjectInspector::applyFontSettings(QSettings *settings)
{
    if (!settings)
        return;
    settings->beginGroup(objectInspectorGroup);
    // Starting from the view's present font keeps its other attributes; only the family and the
    // size are replaced.
    QFont font = m_view->font();
    font.setFamily(settings->value(QStringLiteral("TreeFontName"), QStringLiteral("Sans Serif")).toString());
    font.setPointSize(settings->value(QStringLiteral("TreeFontSize"), 10).toInt());
    settings->endGroup();
    m_view->setFont(font);
}

void ReportObjectInspector::closeEvent(QCloseEvent *event)
{
    // The place is stored only on a close event; a window destroyed without one leaves the earlier
    // values in the settings.
    if (m_settings) {
        m_settings->beginGroup(objectInspectorGroup);
        m_settings->setValue(QStringLiteral("Geometry"), geometry());
        m_settings->setValue(QStringLiteral("Position"), pos());
        m_settings->endGroup();
    }
    QFrame::closeEvent(event);
}
