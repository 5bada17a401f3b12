/*
 * Checks a component tree dialog against a small real project: the label for the current
 * component, the entries of the context menu, the signals those entries raise, and the window
 * geometry kept in settings. Each scene wires project, model, selection model and dialog together.
 * A test then makes a component current through the selection model and reads the result off the
 * dialog. Menus are answered by a script that gets its answer before the menu is opened.
 */
#include "app/vispanel.h"
#include "app/visualproject.h"
#include "app/wemproject.h"
#include "core/classregistry.h"
#include "core/filetext.h"
#include "editor/comptreedialog.h"
#include "editor/comptreemodel.h"
#include "editor/comptreeselectionmodel.h"
#include "editor/wemtreeview.h"
#include "equipment/equipmentproject.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenfit.h"
#include "tests/support/wemtest.h"

#include <QAction>
#include <QLabel>
#include <QSettings>
#include <QToolBar>
#include <QtTest>

namespace {

// A project with a panel Belt1 and an equipment project, in a dialog.
struct Scene
{
    // Declared first so that it is destroyed last: members go in reverse order, so the dialog, the
    // selection model and the model are gone before the components they point at.
    WemProject root;
    VisualProject *screens = new VisualProject;
    VisPanel *belt = new VisPanel;
    EquipmentProject *equipment = new EquipmentProject;
    CompTreeModel model;
    CompTreeSelectionModel selection{&model};
    CompTreeDialog dialog;

    explicit Scene(QSettings *settings = nullptr)
        : dialog(nullptr, settings)
    {
        belt->setObjectName(QStringLiteral("Belt1"));
        equipment->setObjectName(QStringLiteral("Equipment"));
        root.addChild(screens);
        screens->addChild(belt);
        root.addChild(equipment);
        model.setRoot(&root);
        dialog.setModel(&model, &selection);
    }
};

} // namespace

class TstCompTreeDialog : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test function, so the component classes are
    // registered before a Scene is built.
    void initTestCase() { registerComponentClasses(); }
    void labelNamesTheCurrentComponent();
    void contextMenus_data();
    void contextMenus();
    void actionsBecomeSignals();
    void opensWithItsCaptionsWhole();
};

void TstCompTreeDialog::labelNamesTheCurrentComponent()
{
    Scene s;
    QCOMPARE(s.dialog.treeView()->selectionModel(), &s.selection);
    QCOMPARE(s.dialog.currentLabel()->text(), QString());
    s.selection.setCurrentComponent(s.belt, QItemSelectionModel::ClearAndSelect);
    QCOMPARE(s.dialog.currentLabel()->text(), QStringLiteral("Belt1 (VisPanel)"));
    s.selection.setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    QCOMPARE(s.dialog.currentLabel()->text(), QString());
    // A name of megabytes is shown cut, as a message quotes it: whole, it took the label
    // seconds to lay out.
    const QString longName(100000, QLatin1Char('n'));
    // Renamed while nothing is current: a selection model reports a current index only when it
    // changes, so choosing the panel again after the clear counts as a change and the label is
    // filled anew.
    s.belt->setObjectName(longName);
    s.selection.setCurrentComponent(s.belt, QItemSelectionModel::ClearAndSelect);
    // The class name is added after the cut, so it stays readable however long the object name is.
    QCOMPARE(s.dialog.currentLabel()->text(), filetext::cut(longName) + QStringLiteral(" (VisPanel)"));
    // Without optional actions the tool bar stays empty.
    QVERIFY(s.dialog.toolBar()->actions().isEmpty());
}

// The four rows pair both kinds of component with and without the optional actions. Equipment gets
// no entries for showing or ordering even when the front and back actions are set, as the second
// row expects.
void TstCompTreeDialog::contextMenus_data()
{
    QTest::addColumn<bool>("visual");
    QTest::addColumn<bool>("optional");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("equipment") << false << false << QStringList{"Добавить", "Удалить", "Свойства"};
    QTest::newRow("equipment, own actions")
        << false << true << QStringList{"Добавить", "Вырезать", "Копировать", "Вставить", "Удалить", "Свойства"};
    QTest::newRow("visual") << true << false
                            << QStringList{"Добавить", "Удалить", "Свойства", "-", "Отобразить", "-", "Вверх", "Вниз"};
    QTest::newRow("visual, own actions")
        << true << true
        << QStringList{"Добавить", "Вырезать", "Копировать", "Вставить", "Удалить", "Свойства", "-", "Отобразить",
                       "-", "На передний план", "Вверх", "Вниз", "На задний план"};
}

void TstCompTreeDialog::contextMenus()
{
    QFETCH(bool, visual);
    QFETCH(bool, optional);
    QFETCH(QStringList, entries);
    Scene s;
    QAction cut(QStringLiteral("Вырезать")), copy(QStringLiteral("Копировать")), paste(QStringLiteral("Вставить"));
    QAction front(QStringLiteral("На передний план")), back(QStringLiteral("На задний план"));
    if (optional) {
        s.dialog.setEditAction1(&cut);
        s.dialog.setEditAction2(&copy);
        s.dialog.setEditAction3(&paste);
        s.dialog.setVisualAction1(&front);
        s.dialog.setVisualAction2(&back);
        // Only cut and copy reach the tool bar; paste and the two ordering actions set just above
        // must not appear there.
        QCOMPARE(s.dialog.toolBar()->actions(), (QList<QAction *>{&cut, &copy}));
    }
    s.selection.setCurrentComponent(visual ? static_cast<Component *>(s.belt) : s.equipment,
                                    QItemSelectionModel::ClearAndSelect);
    ModalScript modals;
    modals.answerMenu(QString());
    s.dialog.createPopUpMenu(QPoint(5, 5));
    // value(0) yields an empty list when no menu was seen, so the comparison fails instead of
    // reading past the end.
    QCOMPARE(modals.seenMenus().value(0), entries);
}

void TstCompTreeDialog::actionsBecomeSignals()
{
    Scene s;
    s.selection.setCurrentComponent(s.belt, QItemSelectionModel::ClearAndSelect);
    QSignalSpy add(&s.dialog, &CompTreeDialog::componentAdd);
    QSignalSpy remove(&s.dialog, &CompTreeDialog::componentDelete);
    QSignalSpy editor(&s.dialog, &CompTreeDialog::showEditor);
    QSignalSpy show(&s.dialog, &CompTreeDialog::showVisual);
    QSignalSpy move(&s.dialog, &CompTreeDialog::moveComponent);
    ModalScript modals;
    // The order matters for the checks below: up comes before down, so the first recorded move
    // carries true and the second false.
    for (const QString &entry : {"Добавить", "Удалить", "Свойства", "Отобразить", "Вверх", "Вниз"}) {
        modals.answerMenu(entry);
        s.dialog.createPopUpMenu(QPoint(5, 5));
    }
    QCOMPARE(add.count(), 1);
    QCOMPARE(remove.count(), 1);
    QCOMPARE(editor.count(), 1);
    QCOMPARE(show.count(), 1);
    QCOMPARE(move.count(), 2);
    QCOMPARE(move.at(0).at(0).toBool(), true);
    QCOMPARE(move.at(1).at(0).toBool(), false);
    // The tree's own moves and double click reach the same signals.
    emit s.dialog.treeView()->moveUp();
    QCOMPARE(move.count(), 3);
    QCOMPARE(move.at(2).at(0).toBool(), true);
    // The index is the top row, the project root, and not the current panel. One more showEditor
    // on top of the one from the menu makes 2.
    emit s.dialog.treeView()->doubleClicked(s.model.index(0, 0));
    QCOMPARE(editor.count(), 2);
}

void TstCompTreeDialog::opensWithItsCaptionsWhole()
{
    const QString path = QDir(wemtest::workDir()).filePath(QStringLiteral("tree.ini"));
    // A file left by an earlier run would supply a saved geometry, and the dialog would not open
    // at its default size.
    QFile::remove(path);
    QSettings settings(path, QSettings::IniFormat);
    {
        // The stored default of the shared key, 50 by 100, would cut "Текущий: ".
        Scene s(&settings);
        s.selection.setCurrentComponent(s.belt, QItemSelectionModel::ClearAndSelect);
        QVERIFY(screenfit::fits(&s.dialog));
        QVERIFY2(screenfit::cutCaptions(&s.dialog).isEmpty(), qPrintable(screenfit::cutCaptions(&s.dialog).join('\n')));
        s.dialog.show();
        s.dialog.setGeometry(20, 30, 300, 400);
        s.dialog.close();
    }
    // The first dialog is both closed and destroyed by now, so its geometry must be in the
    // settings before the second scene reads them.
    QCOMPARE(settings.value(QStringLiteral("ProjectInspector/Geometry")).toRect(), QRect(20, 30, 300, 400));
    Scene again(&settings);
    QCOMPARE(again.dialog.geometry(), QRect(20, 30, 300, 400));
}

QTEST_MAIN(TstCompTreeDialog)
#include "tst_comptreedialog.moc"
