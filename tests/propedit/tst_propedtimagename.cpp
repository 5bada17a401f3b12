/*
 * Follows a picture name from its row to the stored imageName property. Three kinds of picture
 * turn a chosen path into a name by different rules, which nameForFile is tested for on its own;
 * the later tests drive the PewImageName editor, its button and the file dialog, whose answers
 * ModalScript holds ready. Text in the editor reaches the object only on commit, or when the focus
 * leaves in a real window. Tests that pick a file in the dialog set the global imagesPath to a
 * temporary folder and put the old value back at the end.
 */
#include "tests/support/modalscript.h"
#include "tests/support/propertyview.h"
#include "tests/support/wemtest.h"

#include "app/wemimagebox.h"
#include "equipment/eqtelega.h"
#include "equipment/eqvalve.h"
#include "equipment/vismchimage.h"
#include "equipment/vissvgsu.h"
#include "equipment/vistelega.h"
#include "equipment/viszdva.h"
#include "equipment/viszdvt.h"
#include "propedit/pewimagename.h"
#include "propedit/propedtimagename.h"
#include "visual/visbunker.h"
#include "visual/vismcha.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

namespace {

// A name not listed gives a VisBunker; picturesOfTheirClassesGetTheRow compares the class name
// afterwards, so a misspelt row does not pass unnoticed.
std::unique_ptr<QObject> newVisual(const QString &className)
{
    if (className == "VisMCHA")
        return std::make_unique<VisMCHA>();
    if (className == "VisTelega")
        return std::make_unique<VisTelega>();
    if (className == "VisZDVA")
        return std::make_unique<VisZDVA>();
    if (className == "VisZDVT")
        return std::make_unique<VisZDVT>();
    if (className == "VisMchImage")
        return std::make_unique<VisMchImage>();
    if (className == "VisSvgSU")
        return std::make_unique<VisSvgSU>();
    return std::make_unique<VisBunker>();
}

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // An SVG gets a minimal valid document; other files stay empty.
    if (path.endsWith(".svg"))
        file.write("<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>");
}

} // namespace

class TestPropEdtImageName : public QObject
{
    Q_OBJECT
private slots:
    void picturesOfTheirClassesGetTheRow_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("kind");
        // The kinds, as nameForFile below uses them: 1 is a set of numbered state files, 2 a
        // single picture, 0 a vector picture.
        QTest::newRow("machine") << "VisMCHA" << 1;
        QTest::newRow("trolley") << "VisTelega" << 1;
        QTest::newRow("gate valve") << "VisZDVA" << 1;
        QTest::newRow("diverter valve") << "VisZDVT" << 1;
        QTest::newRow("machine image") << "VisMchImage" << 2;
        QTest::newRow("vector picture") << "VisSvgSU" << 0;
        // -1 is this table's mark for a row that is not a PropEdtImageName but a plain PropEdt.
        QTest::newRow("other class") << "VisBunker" << -1;
    }

    void picturesOfTheirClassesGetTheRow()
    {
        QFETCH(QString, className);
        QFETCH(int, kind);
        std::unique_ptr<QObject> visual = newVisual(className);
        QCOMPARE(QString::fromLatin1(visual->metaObject()->className()), className);
        PropertyView view({visual.get()});
        auto *item = qobject_cast<PropEdtImageName *>(PropertyEditorModel::itemOf(view.cell("imageName")));
        // Holds in both directions: a class with a kind must get the item, and VisBunker must not.
        QCOMPARE(item != nullptr, kind >= 0);
        if (item) {
            QCOMPARE(item->imageKind(), kind);
            QCOMPARE(item->editorKind(), int(PropEdt::SelfCommitting));
        } else {
            QCOMPARE(QString::fromLatin1(PropertyEditorModel::itemOf(view.cell("imageName"))->metaObject()->className()),
                     QStringLiteral("PropEdt"));
        }
    }

    void aChosenFileBecomesTheNameOfItsKind_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::newRow("state png in the folder") << "/plant/Images/zdv_1.png" << 1 << "zdv";
        // The part below Images stays in the name for a png but is dropped for a bmp, as the next
        // row shows.
        QTest::newRow("state png below the folder") << "/plant/Images/valves/zdv_1.png" << 1 << "valves/zdv";
        QTest::newRow("state bmp below the folder") << "/plant/Images/valves/zdv_1.bmp" << 1 << "zdv";
        QTest::newRow("state png without the folder") << "D:/pics/zdv_1.png" << 1 << "zdv";
        // The folder has to be called Images as a whole, with a capital or a small i; MyImages
        // does not count, and the bare name is left.
        QTest::newRow("state png in a folder MyImages") << "/plant/MyImages/sub/zdv_1.png" << 1 << "zdv";
        QTest::newRow("state png in lower-case images") << "/plant/images/v/zdv_2.png" << 1 << "v/zdv";
        // Only the last underscore and its digits go: gate_big_1 gives gate_big, gate_12 gives
        // gate.
        QTest::newRow("state with _ in its name") << "/plant/Images/gate_big_1.bmp" << 1 << "gate_big";
        QTest::newRow("state number of two digits") << "/plant/Images/gate_12.bmp" << 1 << "gate";
        // Without a trailing number there is no state name to derive, so the result is empty.
        QTest::newRow("state without its number") << "/plant/Images/gate.png" << 1 << "";
        // A colon in the name refuses the file, for vector pictures too.
        QTest::newRow("state leading out") << "/plant/x:gate_1.bmp" << 1 << "";
        QTest::newRow("single png below lower-case images") << "/plant/images/pics/motor.png" << 2 << "pics/motor";
        QTest::newRow("single bmp") << "/plant/Images/motor.bmp" << 2 << "motor";
        QTest::newRow("single with dots") << "/plant/Images/motor.v2.bmp" << 2 << "motor.v2";
        QTest::newRow("single png with the folder name in the file") << "/plant/Images.png" << 2 << "Images";
        QTest::newRow("single without extension") << "/plant/motor" << 2 << "motor";
        // Vector pictures keep the extension and lose the folder, whereas the other kinds drop the
        // extension.
        QTest::newRow("vector") << "/plant/Images/tank.svg" << 0 << "tank.svg";
        QTest::newRow("vector below the folder") << "/plant/Images/sub/tank.svg" << 0 << "tank.svg";
        QTest::newRow("vector leading out") << "/plant/c:tank.svg" << 0 << "";
    }

    void aChosenFileBecomesTheNameOfItsKind()
    {
        QFETCH(QString, path);
        QFETCH(int, kind);
        QFETCH(QString, name);
        QString reason;
        QCOMPARE(PewImageName::nameForFile(path, kind, &reason), name);
        // Exactly one of name and reason is filled.
        QCOMPARE(reason.isEmpty(), !name.isEmpty());
    }

    void theDialogPicksInTheImagesFolder_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("stored");
        const QString states = "Image Files (*_1.bmp *_1.png *_1.jpg)";
        QTest::newRow("gate valve") << "VisZDVA" << "Images/valves/zdv_1.png" << states << "valves/zdv";
        QTest::newRow("machine image") << "VisMchImage" << "images/pics/motor.png" << states << "pics/motor";
        QTest::newRow("vector picture") << "VisSvgSU" << "Images/tank.svg" << "Image Files (*.png *.jpg *.bmp *.svg)" << "tank.svg";
        // "typed" stands for a refused file: the name entered before the dialog has to stay.
        QTest::newRow("state picture without number") << "VisZDVA" << "Images/zdv.png" << states << "typed";
    }

    void theDialogPicksInTheImagesFolder()
    {
        QFETCH(QString, className);
        QFETCH(QString, file);
        QFETCH(QString, filter);
        QFETCH(QString, stored);
        QTemporaryDir root;
        const QString path = root.path() + "/" + file;
        touch(path);
        // The machine image row uses lower-case images, which is another folder on a
        // case-sensitive file system; imagesPath needs Images to exist there too.
        QVERIFY(QDir().mkpath(root.path() + "/Images"));
        const QString previous = imagesPath;
        imagesPath = root.path() + "/Images/";
        std::unique_ptr<QObject> visual = newVisual(className);
        PropertyView view({visual.get()});
        const QModelIndex cell = view.cell("imageName");
        auto *editor = view.openEditor<PewImageName>(cell);
        QVERIFY(editor);
        editor->setText("typed");

        // The answers are queued before the click, because click() returns only after the dialogs
        // have closed.
        ModalScript modals;
        QString caption, directory;
        QStringList filters;
        modals.answer([&](QDialog *d) {
            auto *files = qobject_cast<QFileDialog *>(d);
            caption = files->windowTitle();
            directory = files->directory().absolutePath();
            filters = files->nameFilters();
            files->selectFile(path);
            return int(QDialog::Accepted);
        });
        // A refused file brings up a second dialog with the explanation, which needs its own
        // answer.
        if (stored == "typed")
            modals.answer(0);
        editor->findChild<QPushButton *>()->click();
        QCOMPARE(caption, QStringLiteral("Open Image"));
        QCOMPARE(directory, QDir(root.path() + "/Images").absolutePath());
        QCOMPARE(filters.value(0), filter);
        QCOMPARE(editor->text(), stored);
        // A refused file is explained and leaves the typed name.
        QCOMPARE(modals.seen().size(), stored == "typed" ? 2 : 1);
        if (stored == "typed")
            QVERIFY(modals.seen().last().text.contains("\"zdv.png\""));
        view.commit(cell, editor);
        QCOMPARE(visual->property("imageName").toString(), stored);
        // The picture goes while imagesPath still names the temporary folder; the folder itself is
        // removed later, when root leaves scope.
        visual.reset();
        imagesPath = previous;
    }

    void cancellingTheDialogKeepsTheTypedName()
    {
        VisZDVA visual;
        PropertyView view({&visual});
        const QModelIndex cell = view.cell("imageName");
        auto *editor = view.openEditor<PewImageName>(cell);
        editor->setText("typed");
        ModalScript modals;
        modals.answer(QDialog::Rejected);
        editor->findChild<QPushButton *>()->click();
        QCOMPARE(editor->text(), QStringLiteral("typed"));
        view.commit(cell, editor);
        QCOMPARE(visual.imageName(), QStringLiteral("typed"));
    }

    void nameIsCommittedWhenTheFocusLeaves_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<bool>("escaped");
        QTest::newRow("typed") << false << false;
        QTest::newRow("chosen with the button") << true << false;
        QTest::newRow("typed, then Escape") << false << true;
    }

    // A window holds the property view and another field. The name typed or chosen in
    // the open editor is written when the focus moves to the other field, and stays
    // when another object is shown; the click on "..." does not end the editing, and
    // Escape drops what was typed.
    void nameIsCommittedWhenTheFocusLeaves()
    {
        QFETCH(bool, chosen);
        QFETCH(bool, escaped);
        QTemporaryDir root;
        const QString path = root.path() + "/Images/valves/zdv_1.png";
        touch(path);
        const QString previous = imagesPath;
        imagesPath = root.path() + "/Images/";
        // Declared before the window, so they are destroyed after it: the tree view never outlives
        // its objects, and the same holds for the model and delegate, which setModel and
        // setItemDelegate do not take over.
        VisZDVA visual, other;
        visual.setImageName("old");
        PropertyEditorModel model;
        WemPropertyDelegat delegate;
        QWidget window;
        auto *view = new QTreeView(&window);
        auto *field = new QLineEdit(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(view);
        layout->addWidget(field);
        view->setModel(&model);
        view->setItemDelegate(&delegate);
        model.setObjects({&visual});
        window.show();
        // Focus changes reach widgets only in an active window, and the commit under test hangs on
        // them.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QModelIndex cell;
        for (int row = 0; row < model.rowCount(); ++row)
            if (model.index(row, 0).data().toString() == "imageName")
                cell = model.index(row, 1);
        auto *editor = qobject_cast<PewImageName *>(editWithFocus(view, cell));
        QVERIFY(editor);
        // The focus may sit in a child of the editor, so ancestry is compared; it may arrive late,
        // hence the retry.
        QTRY_VERIFY(editor->isAncestorOf(QApplication::focusWidget()));
        ModalScript modals;
        if (chosen) {
            modals.answer([&](QDialog *d) {
                qobject_cast<QFileDialog *>(d)->selectFile(path);
                return int(QDialog::Accepted);
            });
            QTest::mouseClick(editor->findChild<QPushButton *>(), Qt::LeftButton);
            QCOMPARE(modals.seen().size(), 1);
            // The dialog took the focus for a while and has to give it back to the editor; the
            // check below shows that nothing was written meanwhile.
            QVERIFY(editor->isAncestorOf(QApplication::focusWidget()));
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), "valves/zdv");
        }
        QCOMPARE(visual.imageName(), QStringLiteral("old"));
        // After Escape, the focus move below must not write the dropped text.
        if (escaped)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        field->setFocus();
        QCOMPARE(QApplication::focusWidget(), field);
        const QString written = escaped ? QStringLiteral("old") : QStringLiteral("valves/zdv");
        QCOMPARE(visual.imageName(), written);
        // The editor is removed later by the event loop, so the test waits for it before the model
        // changes its object.
        QTRY_VERIFY(!view->indexWidget(cell));
        // A commit arriving late would now land in the other object; its name has to stay empty.
        model.setObjects({&other});
        QCOMPARE(visual.imageName(), written);
        QCOMPARE(other.imageName(), QString());
        imagesPath = previous;
    }

    void aNameLeadingOutOfTheImagesFolderIsNotStored_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // A relative path downwards is kept; climbing with .., a leading slash or a drive letter
        // leaves the old name in place.
        QTest::newRow("below the folder") << "valves/zdv" << "valves/zdv";
        QTest::newRow("climbing out") << "../secret/zdv" << "old";
        QTest::newRow("absolute") << "/etc/zdv" << "old";
        QTest::newRow("drive") << "C:/zdv" << "old";
    }

    void aNameLeadingOutOfTheImagesFolderIsNotStored()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        VisZDVA visual;
        visual.setImageName("old");
        PropertyView view({&visual});
        const QModelIndex cell = view.cell("imageName");
        // The display and the editor both start from the object's current name.
        QCOMPARE(cell.data().toString(), QStringLiteral("old"));
        auto *editor = view.openEditor<PewImageName>(cell);
        QCOMPARE(editor->text(), QStringLiteral("old"));
        editor->setText(typed);
        view.commit(cell, editor);
        QCOMPARE(visual.imageName(), stored);
    }
};

WEM_TEST_MAIN(TestPropEdtImageName)
#include "tst_propedtimagename.moc"
