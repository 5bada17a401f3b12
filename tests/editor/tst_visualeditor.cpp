/*
 * Drives a whole visual editor with synthetic mouse, key and menu input and checks what becomes of
 * the visuals, the selection and the marks around them. A Scene builds a project and opens the
 * view on its screens. The selection lives in the ProjectEditor's selection model, and the view
 * answers to it with its handle sets. Input goes straight to the widgets, and results are read
 * back from geometry, properties and signal counts. By default drags snap to a grid of 4 while
 * keys work in single pixels; the marks around a changed visual are checked after posted events
 * are delivered.
 */
#include "app/visualproject.h"
#include "app/vispanel.h"
#include "app/wemproject.h"
#include "app/wemunit.h"
#include "core/classregistry.h"
#include "core/wemfunctions.h"
#include "editor/comptreemodel.h"
#include "editor/comptreeselectionmodel.h"
#include "editor/projectbypages.h"
#include "editor/projecteditor.h"
#include "editor/selectcomponentdialog.h"
#include "editor/visedtelement.h"
#include "editor/visedtsizecontrol.h"
#include "editor/visualeditor.h"
#include "equipment/equipmentproject.h"
#include "providers/comm/visserviceframe.h"
#include "tests/editor/unitplant.h"
#include "tests/support/modalscript.h"
#include "tests/support/mousesteps.h"
#include "tests/support/screenfit.h"
#include "tests/support/testvisuals.h"
#include "tests/support/wemtest.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QScreen>
#include <QMouseEvent>
#include <QPushButton>
#include <QRubberBand>
#include <QScrollArea>
#include <QSettings>
#include <QtTest>

namespace {

// A page of the screens with three squares in a row (a, b, c), a box holding one square,
// and one square below; an equipment project beside the screens. The visual editor
// shows the screens.
struct Scene
{
    // Declared first, with the view last, so that the view is destroyed before the editor it was
    // given.
    ProjectEditor editor;
    VisualProject *screens = nullptr;
    VisPanel *page = nullptr;
    VisPanel *box = nullptr;
    // Each square is 20 by 20: a covers x 10 to 29, b 40 to 59 and c 70 to 89, all three at y 10
    // to 29 of the page.
    TestPlainVisual *a = nullptr, *b = nullptr, *c = nullptr, *inBox = nullptr, *outside = nullptr;
    EquipmentProject *equipment = nullptr;
    VisualEditor view;

    // With null settings the tests count on a grid of 4 by 4 and snapping switched on.
    explicit Scene(QSettings *settings = nullptr)
    {
        registerComponentClasses();
        editor.newProject();
        screens = add(new VisualProject, editor.project(), QStringLiteral("Screens"));
        equipment = add(new EquipmentProject, editor.project(), QStringLiteral("Equipment"));
        page = add(new VisPanel, screens, QStringLiteral("Page"));
        page->setSize(QSize(400, 300));
        a = square(page, QStringLiteral("a"), QPoint(10, 10));
        b = square(page, QStringLiteral("b"), QPoint(40, 10));
        c = square(page, QStringLiteral("c"), QPoint(70, 10));
        box = add(new VisPanel, page, QStringLiteral("Box"));
        box->setPos(QPoint(200, 100));
        box->setSize(QSize(100, 80));
        // Its position counts from the corner of the box, so on the page it stands at (210, 110).
        inBox = square(box, QStringLiteral("inBox"), QPoint(10, 10));
        outside = square(page, QStringLiteral("outside"), QPoint(10, 200));
        view.init(&editor, settings);
        view.setRoot(screens);
        view.show();
        // Delivers what building and showing have posted, so that a test begins with a settled
        // view.
        QCoreApplication::sendPostedEvents();
    }

    template<class T>
    T *add(T *child, Component *parent, const QString &name)
    {
        // A refused child ends the whole run, since no test makes sense on half a scene. The child
        // comes back in its own type, ready for the typed fields above.
        child->setObjectName(name);
        if (!editor.model()->addComponent(child, parent))
            qFatal("the scene does not build");
        return child;
    }
    TestPlainVisual *square(Component *parent, const QString &name, const QPoint &pos)
    {
        auto *v = add(new TestPlainVisual, parent, name);
        // Moved only after the component has its place in the tree, because the position counts
        // from the parent's widget.
        v->widget()->move(pos);
        return v;
    }
    CompTreeSelectionModel *selection() { return editor.selectionModel(); }
    // Works in two steps: the first replaces the selection, the second changes the current
    // component with NoUpdate and so leaves the selection as it is. The current component is
    // therefore independent of the list.
    void select(const QList<Component *> &components, Component *current)
    {
        selection()->selectComponents(components, QItemSelectionModel::ClearAndSelect);
        selection()->setCurrentComponent(current, QItemSelectionModel::NoUpdate);
    }
    // A set, so that comparisons do not depend on the order in which components were selected.
    QSet<Component *> selected()
    {
        const QList<Component *> list = selection()->selectedComponents();
        return QSet<Component *>(list.cbegin(), list.cend());
    }
};

using mousesteps::centre;
using mousesteps::click;
using mousesteps::drag;

// The position is one on the screen and not inside the widget, so a widget that moves during a
// drag does not shift the pointer.
void mouse(QWidget *w, QEvent::Type type, const QPoint &global, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    mousesteps::send(w, type, global, button, modifiers);
}

// Sent directly to the widget, so the test needs neither keyboard focus nor an active window.
void key(QWidget *w, int k, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, k, modifiers);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, modifiers);
    QApplication::sendEvent(w, &release);
}

// An invalid QVariant leaves its key out of the file, which is how a test asks for the editor's
// own default. Callers keep the result in a variable declared before the Scene, so the settings
// outlive the view that uses them.
std::unique_ptr<QSettings> gridFile(const QString &name, const QVariant &x, const QVariant &y, const QVariant &on)
{
    const QString path = QDir(wemtest::workDir()).filePath(name);
    // A file left by an earlier row would bring its keys along.
    QFile::remove(path);
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    settings->beginGroup(QStringLiteral("VisualEditor"));
    if (x.isValid())
        settings->setValue(QStringLiteral("GridStepX"), x);
    if (y.isValid())
        settings->setValue(QStringLiteral("GridStepY"), y);
    if (on.isValid())
        settings->setValue(QStringLiteral("GridEnabled"), on);
    settings->endGroup();
    // Written out now; otherwise QSettings would wait for the event loop or its own destruction.
    settings->sync();
    return settings;
}

// A visual selected alone has corners and edge lines and counts as 0 here; with several selected,
// each marked one adds 1.
int frames(const VisualEditor &view)
{
    int n = 0;
    for (VisEdtSizeControl *set : view.handleSets())
        for (VisEdtElement *e : set->elements())
            n += e->kind() == VisEdtElement::Frame;
    return n;
}

// A press on the element, moves to the offset in four steps, a release there: the element
// resizes from where the press found its target at every step.
void handleDrag(VisEdtElement *element, const QPoint &offset)
{
    // Taken once before the press: the handle can move along with its target, while every step has
    // to count from one fixed point.
    const QPoint start = centre(element);
    mouse(element, QEvent::MouseButtonPress, start);
    // Multiplied before it is divided, so the last step is exactly the offset: (-100, -48) goes by
    // (-25, -12), (-50, -24), (-75, -36) and (-100, -48).
    for (int step = 1; step <= 4; ++step)
        mouse(element, QEvent::MouseMove, start + offset * step / 4);
    mouse(element, QEvent::MouseButtonRelease, start + offset);
}

// value() gives null past the end of the list, so a missing set shows up as a null target in the
// comparison instead of stopping the run.
QWidget *handleTarget(const VisualEditor &view, int i)
{
    return view.handleSets().value(i) ? view.handleSets().at(i)->target() : nullptr;
}

} // namespace

class TstVisualEditor : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the tests and keeps menu bars as ordinary widgets in their windows, also on
    // platforms with a shared menu bar.
    void initTestCase() { QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar); }
    void opensWithTheDefaults();
    void gridSettings_data();
    void gridSettings();
    void dragSnapsTheOffset_data();
    void dragSnapsTheOffset();
    void pasteLandsOnTheGridAddOnThePoint();
    void pasteOfNothingMovesNothing_data();
    void pasteOfNothingMovesNothing();
    void keysNudgeAndResize();
    void keysDoNothingWithEquipmentCurrent();
    void clickLeavesOneDragMovesAll();
    void containerChildAndOutside_data();
    void containerChildAndOutside();
    void rubberBand_data();
    void rubberBand();
    void ctrlClickToggles();
    void handlesFollowTheSelection();
    void cornerDragResizesOnTheGrid();
    void serviceFramesKeepWhatTheEditorDoes_data();
    void serviceFramesKeepWhatTheEditorDoes();
    void contextMenuOnAVisual();
    void unitShowsWhileItOrAChildIsSelected();
    void rootThatCannotBeShown();
    void deletedRootEmptiesTheEditor();
};

void TstVisualEditor::opensWithTheDefaults()
{
    // No key is written, so the grid values below are the editor's own defaults.
    auto settings = gridFile(QStringLiteral("fresh.ini"), QVariant(), QVariant(), QVariant());
    Scene s(settings.get());
    QCOMPARE(s.view.gridStepX(), 4);
    QCOMPARE(s.view.gridStepY(), 4);
    QVERIFY(s.view.snapping());
    // The default, 800 x 600 at (10, 10), on the test's screen of 800 x 600: as large as
    // the screen, and on it.
    const QRect area = s.view.screen()->availableGeometry();
    QVERIFY(area.contains(s.view.frameGeometry()));
    // boundedTo takes the smaller value for each side, so the check also holds on a screen below
    // 800 by 600.
    QCOMPARE(s.view.frameGeometry().size(), QSize(800, 600).boundedTo(area.size()));
    QVERIFY(screenfit::fits(&s.view));
    QCOMPARE(s.view.root(), s.screens);
    QCOMPARE(s.view.scrollArea()->widget(), s.screens->widget());
    // With this off, the scroll area leaves the root widget at its own size instead of stretching
    // it to the viewport.
    QVERIFY(!s.view.scrollArea()->widgetResizable());
    // The shortcuts that work while the editor is the active window.
    QStringList own;
    for (QAction *a : s.view.actions())
        own << a->text();
    QCOMPARE(own, (QStringList{"Копировать", "Вставить", "Копировать в буфер обмена", "Вставить из буфера обмена",
                               "Удалить", "Добавить", "Шаблон", "Выровнять вертикально", "Выровнять горизонтально"}));
    // The geometry is kept for the next editor.
    s.view.setGeometry(30, 40, 700, 500);
    {
        // Built on the same settings while the first editor is still open at (30, 40); it starts
        // from the default rectangle fitted to the screen.
        VisualEditor other;
        other.init(&s.editor, settings.get());
        QCOMPARE(other.geometry(), fitOnScreen(QRect(10, 10, 800, 600), area));
    }
}

// A drag is cut down to whole steps: 7 pixels give 0 with a step of 8, 6 with a step of 3 and 4
// with a step of 4. With snapping off all 7 remain.
void TstVisualEditor::gridSettings_data()
{
    QTest::addColumn<QVariant>("x");
    QTest::addColumn<QVariant>("enabled");
    QTest::addColumn<int>("stepX");
    QTest::addColumn<bool>("snapping");
    QTest::addColumn<int>("movedX");
    // A drag of 7 pixels to the right.
    QTest::newRow("step 8") << QVariant(8) << QVariant(true) << 8 << true << 0;
    QTest::newRow("step 3") << QVariant(3) << QVariant(true) << 3 << true << 6;
    QTest::newRow("snapping off") << QVariant(4) << QVariant(false) << 4 << false << 7;
    // Below 1 a step snaps as 1: no division by zero, no snapping backwards.
    QTest::newRow("step 0") << QVariant(0) << QVariant(true) << 1 << true << 7;
    QTest::newRow("step -4") << QVariant(-4) << QVariant(true) << 1 << true << 7;
    // Text that is no number converts to 0 and so ends up as a step of 1.
    QTest::newRow("step text") << QVariant(QStringLiteral("x")) << QVariant(true) << 1 << true << 7;
    // A large step is not limited: it stays 100, and a shorter drag moves nothing.
    QTest::newRow("step 100") << QVariant(100) << QVariant(true) << 100 << true << 0;
    // QVariant reads a string as true unless it is empty, "0" or "false", so "abc" leaves snapping
    // on.
    QTest::newRow("GridEnabled abc") << QVariant(4) << QVariant(QStringLiteral("abc")) << 4 << true << 4;
}

void TstVisualEditor::gridSettings()
{
    QFETCH(QVariant, x);
    QFETCH(QVariant, enabled);
    QFETCH(int, stepX);
    QFETCH(bool, snapping);
    QFETCH(int, movedX);
    auto settings = gridFile(QStringLiteral("grid.ini"), x, QVariant(4), enabled);
    Scene s(settings.get());
    // The view reports the corrected step, 1 for a stored 0 or -4, and not what the file holds.
    QCOMPARE(s.view.gridStepX(), stepX);
    QCOMPARE(s.view.snapping(), snapping);
    s.select({s.a}, s.a);
    const QPoint start = s.a->widget()->pos();
    drag(s.a->widget(), QPoint(7, 0));
    QCOMPARE(s.a->widget()->pos(), start + QPoint(movedX, 0));
}

void TstVisualEditor::dragSnapsTheOffset_data()
{
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<QPoint>("moved");
    // Both signs are cut toward zero: -7 becomes -4, where rounding down would give -8.
    QTest::newRow("(7, -7)") << QPoint(7, -7) << QPoint(4, -4);
    QTest::newRow("(3, 3)") << QPoint(3, 3) << QPoint(0, 0);
    // Two whole steps to the left and three down: -9 becomes -8 and 13 becomes 12.
    QTest::newRow("(-9, 13)") << QPoint(-9, 13) << QPoint(-8, 12);
}

void TstVisualEditor::dragSnapsTheOffset()
{
    QFETCH(QPoint, offset);
    QFETCH(QPoint, moved);
    Scene s;
    s.select({s.a}, s.a);
    QSignalSpy changed(&s.view, &VisualEditor::dataChanged);
    // The offset snaps, not the position: (10, 10) moves to (14, 6), off the grid's lines.
    drag(s.a->widget(), offset);
    QCOMPARE(s.a->widget()->pos(), QPoint(10, 10) + moved);
    QVERIFY(changed.count() > 0);
    QCOMPARE(s.selected(), QSet<Component *>{s.a});
    // Has to come before the look at the handles, which follow a moved target by way of a posted
    // event.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(handleTarget(s.view, 0), s.a->widget());
    // Index 3 is the bottom-right corner. In the first row the square at (14, 6) ends at (33, 25),
    // so the handle starts at (30, 22).
    QCOMPARE(s.view.handleSets().first()->elements().at(3)->geometry().topLeft(),
             s.a->widget()->geometry().bottomRight() - QPoint(3, 3));
}

// The same point, (21, 35), is used for both ways of placing, so the two results show which of
// them snaps.
void TstVisualEditor::pasteLandsOnTheGridAddOnThePoint()
{
    Scene s;
    ModalScript modals;
    s.select({s.a}, s.a);
    s.editor.componentCopy();
    // Makes the page the place the copy goes into; the check of the parent widget below relies on
    // it.
    s.select({s.page}, s.page);
    const QPoint point = s.page->widget()->mapToGlobal(QPoint(21, 35));
    // Answers are queued before the menu opens, in the order they are needed: first the menu
    // entry, then the dialog for the names. Both are used up by the time showContextMenu returns.
    modals.answerMenu(QStringLiteral("Вставить"));
    modals.answer(QDialog::Rejected); // the names of the copy stay
    // Every move made here is told, so that the project is marked changed.
    QSignalSpy changed(&s.view, &VisualEditor::dataChanged);
    s.view.showContextMenu(point);
    auto *pasted = qobject_cast<TestPlainVisual *>(s.editor.currentComponent());
    QVERIFY(pasted && pasted != s.a);
    QCOMPARE(pasted->widget()->parentWidget(), s.page->widget());
    // 21 and 35 hold 5 and 8 whole steps of 4, which gives 20 and 32.
    QCOMPARE(pasted->widget()->pos(), QPoint(20, 32));
    QCOMPARE(changed.count(), 1);

    // The paste made the copy current; the page is chosen again so that the new panel is placed on
    // the page as well.
    s.select({s.page}, s.page);
    modals.answerMenu(QStringLiteral("Добавить"));
    modals.answer([](QDialog *d) {
        auto *chooser = qobject_cast<SelectComponentDialog *>(d);
        const QList<QListWidgetItem *> items =
            chooser->listWidget()->findItems(QStringLiteral("VisPanel"), Qt::MatchExactly);
        // 0 is QDialog::Rejected, the same as leaving the dialog without a choice.
        if (items.isEmpty())
            return 0;
        chooser->listWidget()->setCurrentItem(items.first());
        // Pressing the dialog's own button runs its real handling of the choice, and the result it
        // arrives at is passed back.
        chooser->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
        return chooser->result();
    });
    s.view.showContextMenu(point);
    auto *added = qobject_cast<VisPanel *>(s.editor.currentComponent());
    QVERIFY(added);
    QCOMPARE(added->widget()->pos(), QPoint(21, 35));
    QCOMPARE(s.view.menuPoint(), point);
    // One signal for each placement: the paste told once and the adding once more.
    QCOMPARE(changed.count(), 2);
}

void TstVisualEditor::pasteOfNothingMovesNothing_data()
{
    QTest::addColumn<QString>("clipboard"); // "" (nothing), "cut" (the selected visual)
    QTest::addColumn<bool>("menu");         // "Вставить" of the context menu, else Ctrl+V
    QTest::newRow("nothing, menu") << "" << true;
    QTest::newRow("nothing, Ctrl+V") << "" << false;
    QTest::newRow("cut onto itself, menu") << "cut" << true;
    QTest::newRow("cut onto itself, Ctrl+V") << "cut" << false;
}

// Covers the two ways a paste can bring nothing new, an empty store and a visual cut and pasted
// where it already is. Neither may use the placement point to move what happens to be current.
void TstVisualEditor::pasteOfNothingMovesNothing()
{
    QFETCH(QString, clipboard);
    QFETCH(bool, menu);
    Scene s;
    ModalScript modals;
    // A press on b selects it and puts the placement point on its centre.
    click(s.b->widget());
    QCOMPARE(s.selected(), QSet<Component *>{s.b});
    if (clipboard == QLatin1String("cut"))
        s.editor.componentCut();
    // Position, child count and both spies are taken after the cut, so only the effect of the
    // paste is measured. A cut visual is still on the page at this point: the checks at the end
    // find it there as the current component.
    const QPoint at = s.b->widget()->pos();
    const int children = s.page->childCount();
    QSignalSpy changed(&s.view, &VisualEditor::dataChanged);
    QSignalSpy projectChanged(&s.editor, &ProjectEditor::projectChanged);
    if (menu) {
        modals.answerMenu(QStringLiteral("Вставить"));
        // On the grid this point is (120, 132), well away from b at (40, 10), so a move would be
        // noticed.
        s.view.showContextMenu(s.page->widget()->mapToGlobal(QPoint(121, 135)));
    } else {
        QAction *paste = s.view.action(QStringLiteral("Вставить"));
        QVERIFY(paste);
        QVERIFY(s.view.actions().contains(paste));
        // The shortcut is checked as a value and the action triggered directly; no key press is
        // sent here.
        QCOMPARE(paste->shortcut(), QKeySequence(QStringLiteral("Ctrl+V")));
        paste->trigger();
    }
    QCOMPARE(s.b->widget()->pos(), at);
    QCOMPARE(s.page->childCount(), children);
    QCOMPARE(s.editor.currentComponent(), s.b);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(projectChanged.count(), 0);
    // No dialog for names may appear, since there is no copy to name.
    QVERIFY(modals.seen().isEmpty());
}

void TstVisualEditor::keysNudgeAndResize()
{
    Scene s;
    s.select({s.a, s.b}, s.a);
    const QRect a = s.a->widget()->geometry();
    const QRect b = s.b->widget()->geometry();
    // One pixel whatever the grid.
    key(s.a->widget(), Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(s.a->widget()->geometry(), a.translated(1, 0));
    // The key went to a alone; b moves because it is selected too.
    QCOMPARE(s.b->widget()->geometry(), b.translated(1, 0));
    // With both modifiers held Ctrl decides: the visual moves up and keeps its size, as the size
    // check after the next key confirms.
    key(s.a->widget(), Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(s.a->widget()->pos(), a.topLeft() + QPoint(1, -1));
    key(s.a->widget(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(s.a->widget()->size(), a.size() + QSize(0, 1));
    QCOMPARE(s.b->widget()->size(), b.size() + QSize(0, 1));
    // Takes one pixel off the width. The extra pixel of height is left over from the key before.
    key(s.a->widget(), Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(s.a->widget()->size(), a.size() + QSize(-1, 1));
    // Other keys pass to the widget.
    key(s.a->widget(), Qt::Key_Right, Qt::NoModifier);
    QCOMPARE(s.a->widget()->pos(), a.topLeft() + QPoint(1, -1));
}

void TstVisualEditor::keysDoNothingWithEquipmentCurrent()
{
    Scene s;
    s.select({s.a, s.b}, s.a);
    // Adds the equipment to the selection and makes it current. The two squares stay selected, yet
    // the keys must not touch them: the current component decides whether keys act at all.
    s.selection()->setCurrentComponent(s.equipment, QItemSelectionModel::Select);
    // Three components are selected but only the two visuals are marked.
    QCOMPARE(s.view.handleSets().size(), 2);
    const QRect a = s.a->widget()->geometry();
    for (int k : {Qt::Key_Right, Qt::Key_Down})
        for (Qt::KeyboardModifiers m : {Qt::ControlModifier, Qt::ShiftModifier})
            key(s.a->widget(), k, m);
    QCOMPARE(s.a->widget()->geometry(), a);
    // A selection of equipment only marks nothing.
    s.select({s.equipment}, s.equipment);
    QVERIFY(s.view.handleSets().isEmpty());
}

// A click on one of several selected visuals reduces the selection to it, while a drag from the
// same place keeps them all. The press alone therefore must not drop the others; only what follows
// tells the two apart.
void TstVisualEditor::clickLeavesOneDragMovesAll()
{
    Scene s;
    s.select({s.a, s.b, s.c}, s.a);
    QCOMPARE(frames(s.view), 3);
    click(s.b->widget());
    QCOMPARE(s.selected(), QSet<Component *>{s.b});
    QCOMPARE(s.editor.currentComponent(), s.b);

    s.select({s.a, s.b, s.c}, s.a);
    // (8, 9) snaps to (8, 8), and all three squares are shifted by that same amount, so their
    // spacing of 30 is kept.
    drag(s.b->widget(), QPoint(8, 9));
    QCOMPARE(s.selected(), (QSet<Component *>{s.a, s.b, s.c}));
    QCOMPARE(s.a->widget()->pos(), QPoint(18, 18));
    QCOMPARE(s.b->widget()->pos(), QPoint(48, 18));
    QCOMPARE(s.c->widget()->pos(), QPoint(78, 18));
}

void TstVisualEditor::containerChildAndOutside_data()
{
    QTest::addColumn<bool>("withOutside");
    QTest::addColumn<QPoint>("childMoves");
    // A child whose container moves is carried along and keeps its place in it.
    QTest::newRow("container, child, outside") << true << QPoint(0, 0);
    // The container is then the common ancestor: the child moves inside it as well.
    QTest::newRow("container and child") << false << QPoint(8, 8);
}

void TstVisualEditor::containerChildAndOutside()
{
    QFETCH(bool, withOutside);
    QFETCH(QPoint, childMoves);
    Scene s;
    QList<Component *> chosen{s.box, s.inBox};
    if (withOutside)
        chosen << s.outside;
    s.select(chosen, s.box);
    drag(s.box->widget(), QPoint(8, 8));
    QCOMPARE(s.box->widget()->pos(), QPoint(208, 108));
    // Measured inside the box. Without the outside square the child goes to (18, 18) there, so on
    // the page it has shifted by 16: 8 with the box and 8 by itself.
    QCOMPARE(s.inBox->widget()->pos(), QPoint(10, 10) + childMoves);
    QCOMPARE(s.outside->widget()->pos(), withOutside ? QPoint(18, 208) : QPoint(10, 200));
}

void TstVisualEditor::rubberBand_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<bool>("selects");
    // In the page: the row of squares lies at y 10 to 29.
    QTest::newRow("15 high") << QPoint(5, 5) << QPoint(100, 20) << false;
    // Down to y 23 the band takes in 14 of the squares' 20 rows and selects none of them; down to
    // 24 it takes in 15 and selects all three. Touching a visual is not enough.
    QTest::newRow("18 high") << QPoint(5, 5) << QPoint(100, 23) << false;
    QTest::newRow("19 high") << QPoint(5, 5) << QPoint(100, 24) << true;
    // Drawn from the lower right to the upper left, the band has to give the same result as the
    // other way round.
    QTest::newRow("up and left") << QPoint(100, 24) << QPoint(5, 5) << true;
}

void TstVisualEditor::rubberBand()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(bool, selects);
    Scene s;
    // Lies far below the band. Being selected beforehand, it shows whether the band adds to the
    // selection or replaces it.
    s.select({s.outside}, s.outside);
    QWidget *page = s.page->widget();
    mouse(page, QEvent::MouseButtonPress, page->mapToGlobal(from), Qt::LeftButton, Qt::ControlModifier);
    // The press alone leaves the selection as it was, since it may be the start of a band.
    QCOMPARE(s.selected(), QSet<Component *>{s.outside});
    mouse(page, QEvent::MouseMove, page->mapToGlobal(from + QPoint(1, 1)), Qt::LeftButton, Qt::ControlModifier);
    mouse(page, QEvent::MouseMove, page->mapToGlobal(to), Qt::LeftButton, Qt::ControlModifier);
    QVERIFY(s.view.rubberBand() && s.view.rubberBand()->isVisible());
    // A rectangle counts both of its end pixels, hence the 1: from (5, 5) to (100, 24) it is 96 by
    // 20.
    QCOMPARE(s.view.rubberBand()->geometry().size(),
             QSize(qAbs(to.x() - from.x()) + 1, qAbs(to.y() - from.y()) + 1));
    mouse(page, QEvent::MouseButtonRelease, page->mapToGlobal(to), Qt::LeftButton, Qt::ControlModifier);
    // The band object is still there after the release, only hidden.
    QVERIFY(!s.view.rubberBand()->isVisible());
    // Nothing already selected is dropped.
    const QSet<Component *> expected =
        selects ? QSet<Component *>{s.outside, s.a, s.b, s.c} : QSet<Component *>{s.outside};
    QCOMPARE(s.selected(), expected);
    // A Ctrl+press selects and moves nothing by itself.
    QCOMPARE(s.a->widget()->pos(), QPoint(10, 10));
}

// The first Ctrl+click adds b to the selection and the second takes it out again. Neither may be
// taken for a drag, so both squares have to stay in place.
void TstVisualEditor::ctrlClickToggles()
{
    Scene s;
    s.select({s.a}, s.a);
    click(s.b->widget(), Qt::ControlModifier);
    QCOMPARE(s.selected(), (QSet<Component *>{s.a, s.b}));
    QCOMPARE(frames(s.view), 2);
    click(s.b->widget(), Qt::ControlModifier);
    QCOMPARE(s.selected(), QSet<Component *>{s.a});
    QCOMPARE(s.a->widget()->pos(), QPoint(10, 10));
    QCOMPARE(s.b->widget()->pos(), QPoint(40, 10));
}

// Walks through the selection's changes on one scene: one visual, several, the root alone, none,
// and a selected visual that is removed. The view has to adjust its sets after each without being
// asked.
void TstVisualEditor::handlesFollowTheSelection()
{
    Scene s;
    s.select({s.a}, s.a);
    QCOMPARE(s.view.handleSets().size(), 1);
    // Four corners and four edge lines, for a visual selected alone.
    QCOMPARE(s.view.handleSets().first()->elements().size(), 8);
    QCOMPARE(handleTarget(s.view, 0), s.a->widget());
    // Several: one frame each, the root widget left out.
    s.select({s.screens, s.a, s.b}, s.a);
    QCOMPARE(s.view.handleSets().size(), 2);
    QCOMPARE(frames(s.view), 2);
    // Kept as a pointer, because the later check asks for the very same object and not for an
    // equal one.
    VisEdtSizeControl *kept = s.view.handleSets().first();
    s.select({s.a, s.b, s.c}, s.a);
    QCOMPARE(s.view.handleSets().size(), 3);
    QCOMPARE(s.view.handleSets().first(), kept); // a frame already there is kept
    // The root alone gets its corners like any visual.
    s.select({s.screens}, s.screens);
    QCOMPARE(s.view.handleSets().size(), 1);
    QCOMPARE(handleTarget(s.view, 0), s.screens->widget());
    s.selection()->clearSelection();
    QVERIFY(s.view.handleSets().isEmpty());
    // A marked visual that goes takes its marks along.
    s.select({s.a, s.b}, s.a);
    s.editor.model()->removeComponent(s.b);
    // No posted events are delivered before this check, so the set has to go together with its
    // visual.
    QCOMPARE(s.view.handleSets().size(), 1);
    QCOMPARE(handleTarget(s.view, 0), s.a->widget());
}

void TstVisualEditor::cornerDragResizesOnTheGrid()
{
    Scene s;
    s.select({s.a}, s.a);
    QSignalSpy changed(&s.view, &VisualEditor::dataChanged);
    // Corners are stored in the order of their kinds, so the kind can serve as the index; the next
    // line makes sure of it.
    VisEdtElement *corner = s.view.handleSets().first()->elements().at(VisEdtElement::BottomRight);
    QCOMPARE(corner->kind(), int(VisEdtElement::BottomRight));
    const QPoint start = centre(corner);
    mouse(corner, QEvent::MouseButtonPress, start);
    mouse(corner, QEvent::MouseMove, start + QPoint(7, 5));
    mouse(corner, QEvent::MouseButtonRelease, start + QPoint(7, 5));
    // (7, 5) snaps to (4, 4), so 20 by 20 grows to 24 by 24 while the top-left corner stays.
    QCOMPARE(s.a->widget()->geometry(), QRect(10, 10, 24, 24));
    QVERIFY(changed.count() > 0);
    QCoreApplication::sendPostedEvents();
    // The square now ends at (33, 33), and the handle starts 3 before that.
    QCOMPARE(corner->geometry().topLeft(), QPoint(30, 30));

    // The frame of a multi-selection never resizes its target.
    s.select({s.a, s.b}, s.a);
    VisEdtElement *frame = s.view.handleSets().first()->elements().first();
    QCOMPARE(frame->kind(), int(VisEdtElement::Frame));
    // Forgets the signals of the corner drag, so that the 0 below speaks for the frame alone.
    changed.clear();
    mouse(frame, QEvent::MouseButtonPress, centre(frame));
    mouse(frame, QEvent::MouseMove, centre(frame) + QPoint(9, 9));
    mouse(frame, QEvent::MouseButtonRelease, centre(frame) + QPoint(9, 9));
    QCOMPARE(s.a->widget()->geometry(), QRect(10, 10, 24, 24));
    QCOMPARE(changed.count(), 0);
}

// Runs the same 18 edits for each of the four classes derived from VisServiceFrame, 72 rows in
// all. The expected pos and size are the stored values, which can reach past what the page shows.
void TstVisualEditor::serviceFramesKeepWhatTheEditorDoes_data()
{
    QTest::addColumn<QByteArray>("className");
    QTest::addColumn<QPoint>("placedPos");
    QTest::addColumn<QSize>("placedSize");
    QTest::addColumn<QString>("action");
    // The Ctrl+arrows pressed along each axis, or the way of the mouse; then the
    // Shift+arrows pressed (grow); "shift, keys" presses the Shift+arrows first.
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<QPoint>("grow");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QSize>("size");
    struct Edit
    {
        const char *row;
        QPoint placedPos;
        QSize placedSize;
        // "keys" and "shift, keys" differ only in which arrows come first; "drag" takes hold of
        // the widget itself, and the other two of a corner handle.
        const char *action;
        // The mouse offsets are multiples of 4, the default grid step, so snapping leaves them
        // whole at the end of the drag.
        QPoint offset;
        QPoint grow;
        QPoint pos;
        QSize size;
    };
    // On a page of 1000 x 700: placed at (10, 10), whole on it at 500 x 400, cut to
    // 990 x 690 at the demo's 1180 x 760. An end beyond the page's edge stays where it
    // was stored while the edit leaves it there. Placed by a project for a wider screen
    // beyond the page's edge, the frame shows nothing there, and 10 wide at x = 990: no
    // shrink takes a side below the one pixel the frame shows at the least.
    const QPoint inside(10, 10);
    const QSize whole(500, 400);
    const QSize cut(1180, 760);
    // Not one pixel shows here, so shrinking has nothing to take from and the stored 500 by 400
    // has to survive it. Moving left by 150 then brings the frame to 950 at its full stored size.
    const QPoint beyond(1100, 10);
    const QPoint below(10, 800);
    // Ten pixels show between here and the edge at 1000, so 9 presses of Shift+Left reach a width
    // of 1 and 11 presses go no further. The height of 400 is not touched.
    const QPoint atTheEdge(990, 10);
    // Shrinking the cut frame counts from what shows: 20 presses of Shift+Left take 990 to 970,
    // and that is stored, while the untouched height stays 760. The top-left handle keeps the
    // stored far end instead: moved by (20, 12) it gives 1160 by 748, because 10 + 1180 and 30 +
    // 1160 are both 1190.
    const Edit edits[] = {
        {"Ctrl+Right x30", inside, whole, "keys", QPoint(30, 0), QPoint(), QPoint(40, 10), QSize(500, 400)},
        {"Shift+Down x20", inside, whole, "keys", QPoint(), QPoint(0, 20), QPoint(10, 10), QSize(500, 420)},
        {"Ctrl+Right x30, Shift+Down x20", inside, whole, "keys", QPoint(30, 0), QPoint(0, 20), QPoint(40, 10),
         QSize(500, 420)},
        {"drag by (24, 16)", inside, whole, "drag", QPoint(24, 16), QPoint(), QPoint(34, 26), QSize(500, 400)},
        {"bottom-right handle by (20, 12)", inside, whole, "bottomRight", QPoint(20, 12), QPoint(), QPoint(10, 10),
         QSize(520, 412)},
        {"top-left handle by (-8, -4)", inside, whole, "topLeft", QPoint(-8, -4), QPoint(), QPoint(2, 6),
         QSize(508, 404)},
        {"cut: Ctrl+Right x30", inside, cut, "keys", QPoint(30, 0), QPoint(), QPoint(40, 10), QSize(1180, 760)},
        {"cut: Shift+Down x20", inside, cut, "keys", QPoint(), QPoint(0, 20), QPoint(10, 10), QSize(1180, 760)},
        {"cut: Shift+Left x20", inside, cut, "keys", QPoint(), QPoint(-20, 0), QPoint(10, 10), QSize(970, 760)},
        {"cut: drag by (24, 16)", inside, cut, "drag", QPoint(24, 16), QPoint(), QPoint(34, 26), QSize(1180, 760)},
        {"cut: bottom-right handle by (-100, -48)", inside, cut, "bottomRight", QPoint(-100, -48), QPoint(),
         QPoint(10, 10), QSize(890, 642)},
        {"cut: top-left handle by (20, 12)", inside, cut, "topLeft", QPoint(20, 12), QPoint(), QPoint(30, 22),
         QSize(1160, 748)},
        {"beyond: Shift+Left x3", beyond, whole, "keys", QPoint(), QPoint(-3, 0), beyond, whole},
        {"beyond: Shift+Left x3, Ctrl+Left x150", beyond, whole, "shift, keys", QPoint(-150, 0), QPoint(-3, 0),
         QPoint(950, 10), whole},
        {"beyond: Shift+Up x3", below, whole, "keys", QPoint(), QPoint(0, -3), below, whole},
        {"beyond: Shift+Up x3, Ctrl+Up x150", below, whole, "shift, keys", QPoint(0, -150), QPoint(0, -3),
         QPoint(10, 650), whole},
        {"at the edge: Shift+Left x11", atTheEdge, whole, "keys", QPoint(), QPoint(-11, 0), atTheEdge,
         QSize(1, 400)},
        {"at the edge: Shift+Left x9", atTheEdge, whole, "keys", QPoint(), QPoint(-9, 0), atTheEdge, QSize(1, 400)},
    };
    // A data function runs before its test builds a Scene. Registering here keeps the list below
    // from depending on which tests ran earlier.
    registerComponentClasses();
    int classes = 0;
    for (const QMetaObject *meta : componentClasses()) {
        if (!meta->inherits(&VisServiceFrame::staticMetaObject))
            continue;
        ++classes;
        for (const Edit &e : edits)
            QTest::addRow("%s: %s", meta->className(), e.row)
                << QByteArray(meta->className()) << e.placedPos << e.placedSize << QString::fromLatin1(e.action)
                << e.offset << e.grow << e.pos << e.size;
    }
    // Without this, a loop that found no class would leave the test without rows. A class added
    // later changes the number and gets all the edits through the loop.
    QCOMPARE(classes, 4);
}

namespace {

// What a page shows of a frame stored at pos with size: the part on the page, nothing of
// a side beyond its edge.
QRect shownOnPage(const QPoint &pos, const QSize &size, const QSize &page)
{
    return QRect(pos, size.boundedTo(page - QSize(pos.x(), pos.y())).expandedTo(QSize(0, 0)));
}

} // namespace

// The module finder and testers show the stored rectangle cut to their page: what the
// editor's keys, drags and handles do to the widget is what is stored, kept through a
// resize of the page and a save.
void TstVisualEditor::serviceFramesKeepWhatTheEditorDoes()
{
    QFETCH(QByteArray, className);
    QFETCH(QPoint, placedPos);
    QFETCH(QSize, placedSize);
    QFETCH(QString, action);
    QFETCH(QPoint, offset);
    QFETCH(QPoint, grow);
    QFETCH(QPoint, pos);
    QFETCH(QSize, size);
    Scene s;
    // Sized before the frame is added, since every cut expected below is worked out against 1000
    // by 700.
    s.page->setSize(QSize(1000, 700));
    auto *frame = qobject_cast<VisServiceFrame *>(createComponent(className.constData()));
    QVERIFY(frame);
    s.add(frame, s.page, QStringLiteral("Frame"));
    // setProperty returns true only for a declared property, so a missing one fails here instead
    // of quietly becoming a dynamic property.
    QVERIFY(frame->setProperty("pos", placedPos));
    QVERIFY(frame->setProperty("size", placedSize));
    QWidget *widget = frame->widget();
    QCOMPARE(widget->geometry(), shownOnPage(placedPos, placedSize, QSize(1000, 700)));
    s.select({frame}, frame);
    QCOMPARE(handleTarget(s.view, 0), widget);

    // Matches both "keys" and "shift, keys"; the start of the text then decides which group of
    // arrows is pressed first.
    if (action.endsWith(QLatin1String("keys"))) {
        // Sends one key for each pixel, first along x and then along y. The sign picks the arrow,
        // and an axis of 0 sends nothing.
        const auto press = [&](const QPoint &steps, Qt::KeyboardModifier modifier) {
            for (int i = 0; i < qAbs(steps.x()); ++i)
                key(widget, steps.x() > 0 ? Qt::Key_Right : Qt::Key_Left, modifier);
            for (int i = 0; i < qAbs(steps.y()); ++i)
                key(widget, steps.y() > 0 ? Qt::Key_Down : Qt::Key_Up, modifier);
        };
        if (action.startsWith(QLatin1String("shift")))
            press(grow, Qt::ShiftModifier);
        press(offset, Qt::ControlModifier);
        if (!action.startsWith(QLatin1String("shift")))
            press(grow, Qt::ShiftModifier);
    } else if (action == QLatin1String("drag")) {
        drag(widget, offset);
    } else {
        const int kind = action == QLatin1String("topLeft") ? VisEdtElement::TopLeft : VisEdtElement::BottomRight;
        VisEdtElement *handle = s.view.handleSets().first()->elements().at(kind);
        QCOMPARE(handle->kind(), kind);
        handleDrag(handle, offset);
    }
    // The handles are placed anew by a posted event, so it has to be delivered before they are
    // compared below.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(frame->property("pos").toPoint(), pos);
    QCOMPARE(frame->property("size").toSize(), size);
    // Stored and shown values are checked apart: the properties keep the whole rectangle, the
    // widget only the part that fits on the page.
    QCOMPARE(widget->geometry(), shownOnPage(pos, size, QSize(1000, 700)));
    // The handles stand around what shows.
    QCOMPARE(s.view.handleSets().first()->elements().at(VisEdtElement::BottomRight)->geometry().topLeft(),
             widget->geometry().bottomRight() - QPoint(3, 3));

    // A page resized cuts what was edited, and gives the rest back as it grows.
    for (const QSize &page : {QSize(520, 420), QSize(1000, 700), QSize(1700, 1300)}) {
        // On 520 by 420 a frame of 500 by 400 at (40, 10) shows 480 by 400. On 1700 by 1300 every
        // row fits whole, the farthest ends being 1600 and 1200, so anything lost on the smaller
        // pages would show.
        s.page->setSize(page);
        QCOMPARE(frame->property("pos").toPoint(), pos);
        QCOMPARE(frame->property("size").toSize(), size);
        QCOMPARE(widget->geometry(), shownOnPage(pos, size, page));
    }

    const QString path = QDir(wemtest::workDir()).filePath(QStringLiteral("frames/plant.vpr"));
    // Creates the folder for the project; mkpath also succeeds when an earlier row has already
    // made it.
    QDir().mkpath(QFileInfo(path).path());
    QVERIFY2(s.editor.saveProjectAs(path), qPrintable(s.editor.lastSaveError()));
    // The page holds squares of this class too, so it has to be known when the file is read back.
    // The test runs once for each row, and the check keeps later rows from registering it again.
    if (!findComponentClass("TestPlainVisual"))
        registerComponentClass(&TestPlainVisual::staticMetaObject);
    WemProject loaded;
    QVERIFY(loadProjectByPages(path, &loaded));
    // Searches all levels below the project, so the frame is found wherever the page lies in the
    // tree.
    QObject *again = loaded.findChild<QObject *>(QStringLiteral("Frame"));
    QVERIFY(again);
    QCOMPARE(QByteArray(again->metaObject()->className()), className);
    QCOMPARE(again->property("pos").toPoint(), pos);
    QCOMPARE(again->property("size").toSize(), size);
}

void TstVisualEditor::contextMenuOnAVisual()
{
    Scene s;
    s.select({s.b}, s.b);
    ModalScript modals;
    // The answer has to be waiting before the right click opens the menu.
    modals.answerMenu(QString());
    click(s.a->widget(), Qt::NoModifier, Qt::RightButton);
    QCOMPARE(modals.seenMenus().size(), 1);
    // The whole menu is compared in order, separators included, so a new entry has to be added
    // here too.
    QCOMPARE(modals.seenMenus().first(),
             (QStringList{"Добавить", "Шаблон", "-", "Вырезать", "Копировать", "Вставить", "-",
                          "Копировать в буфер обмена", "Вставить из буфера обмена", "-", "Удалить", "-",
                          "На передний план", "На задний план", "-", "Свойства", "-", "Выровнять вертикально",
                          "Выровнять горизонтально", "-", "-", "Переименовать", "-", "Поиск equ"}));
    // b was selected before; the right click puts the visual under the pointer in its place.
    QCOMPARE(s.selected(), QSet<Component *>{s.a});
    QCOMPARE(s.view.menuPoint(), centre(s.a->widget()));
    // A double click asks for the object inspector.
    QSignalSpy properties(&s.view, &VisualEditor::execObjectEditor);
    mouse(s.a->widget(), QEvent::MouseButtonDblClick, centre(s.a->widget()));
    QCOMPARE(properties.count(), 1);
}

void TstVisualEditor::unitShowsWhileItOrAChildIsSelected()
{
    registerComponentClasses();
    ProjectEditor editor;
    QVERIFY(editor.loadProject(unitplant::sourceFolder() + QStringLiteral("/plant.vpr")));
    auto *screens = unitplant::at(editor.project(), QStringLiteral("Screens"));
    auto *unit = qobject_cast<WemUnit *>(unitplant::at(editor.project(), QStringLiteral("Screens/Tabs/Page1/vu_M12_3")));
    QVERIFY(unit);
    // Stands for a selection inside the unit, so the unit needs at least one child.
    Component *label = unit->child(0);
    VisualEditor view;
    view.init(&editor, nullptr);
    view.setRoot(screens);
    view.show();
    // Asked relative to the parent widget: the unit lies several levels down, and a hidden
    // ancestor must not count.
    QVERIFY(!unit->widget()->isVisibleTo(unit->widget()->parentWidget()));
    editor.selectComponent(unit);
    QVERIFY(unit->widget()->isVisibleTo(unit->widget()->parentWidget()));
    editor.selectComponent(label);
    // The selection has passed from the unit to its child, and the unit has to stay shown all the
    // same.
    QVERIFY(unit->widget()->isVisibleTo(unit->widget()->parentWidget()));
    // The root is an ancestor of the unit and not a child of it, so selecting it hides the unit
    // again.
    editor.selectComponent(screens);
    QVERIFY(!unit->widget()->isVisibleTo(unit->widget()->parentWidget()));
}

void TstVisualEditor::rootThatCannotBeShown()
{
    Scene s;
    VisBase bare; // a visual without a widget
    // The first round takes the screens out of the view; the later ones set an unsuitable root
    // while nothing is shown.
    for (Component *root : {static_cast<Component *>(s.editor.project()), static_cast<Component *>(&bare),
                            static_cast<Component *>(nullptr)}) {
        // A scroll area owns its widget and deletes it when another is set. The view therefore has
        // to take the widget out, as the screens component still uses it.
        s.view.setRoot(root);
        QVERIFY(!s.view.root());
        QVERIFY(!s.view.scrollArea()->widget());
        // The screens' widget is handed back without a parent.
        QVERIFY(!s.screens->widget()->parentWidget());
    }
    // After the refused roots the same widget can be shown again, which proves it was kept alive.
    s.view.setRoot(s.screens);
    QCOMPARE(s.view.scrollArea()->widget(), s.screens->widget());
}

void TstVisualEditor::deletedRootEmptiesTheEditor()
{
    Scene s;
    s.select({s.a, s.b}, s.a);
    // A QPointer turns null when its widget is deleted, so it can still be asked after the
    // removal.
    QPointer<QWidget> rootWidget = s.screens->widget();
    s.editor.model()->removeComponent(s.screens);
    QVERIFY(!s.view.root());
    QVERIFY(!s.view.rootWidget());
    QVERIFY(!s.view.scrollArea()->widget());
    QVERIFY(s.view.handleSets().isEmpty());
    // Whether the widget is gone at once or waits for its deletion is left open; if it is still
    // there, it must be out of the scroll area.
    if (rootWidget)
        QVERIFY(!rootWidget->parentWidget());
    // No event loop runs here, so deferred deletions would keep waiting; naming their event type
    // delivers them now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!rootWidget);
    // The editor goes on without a root.
    s.view.refreshAll();
    s.view.changeSelectionList();
    QVERIFY(s.view.handleSets().isEmpty());
}

QTEST_MAIN(TstVisualEditor)
#include "tst_visualeditor.moc"
