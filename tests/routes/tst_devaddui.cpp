// The device editor on its host's list: showing, walking, adding (also into an empty
// list), deleting (also the device just added), swapping, names typed with "+" and "-",
// and the values edited, each reported to the host.

#include "tests/support/wemtest.h"

#include "tests/routes/routestyping.h"

#include "routes/devaddui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

namespace {

// A host's list of count devices with an editor opened on it. Device i has id 100 + i, name "D"
// and i, and i as both order and start delay, so a test can tell which values moved with a record.
struct DevAddList
{
    // The editor works on this list and the completer by pointer. It is declared last, hence
    // destroyed first, while both still exist.
    RouteRecords list = makeRouteRecords();
    QCompleter completer{QStringList{QStringLiteral("НК-1"), QStringLiteral("Н-2"), QStringLiteral("Т+3")}};
    DevAddUI editor;

    explicit DevAddList(int count, int start = 0)
    {
        for (int i = 0; i < count; ++i) {
            auto *d = new StructRoots;
            d->id = 100 + i;
            d->Name = QStringLiteral("D%1").arg(i);
            d->ordernum = i;
            d->timestart = i;
            list->append(d);
        }
        editor.setCompleter(&completer);
        editor.load_devs(list.get(), start);
    }
    QStringList names() const
    {
        QStringList n;
        for (const StructRoots *d : *list)
            n << d->Name;
        return n;
    }
};

} // namespace

// Each test builds its own editor, so no state passes between them. Slots ending in _data are not
// tests: QtTest calls them first to fill a table, then runs the slot of the same name once per
// row.
class TestDevAddUI : public QObject
{
    Q_OBJECT
private slots:
    void showsTheDeviceAndItsNeighbours_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("next");
        // A start below zero is brought to 0, and a side without a neighbour shows dashes.
        QTest::newRow("negative start shows the first") << 3 << -3 << "------" << "D0" << "D1";
        QTest::newRow("middle") << 3 << 1 << "D0" << "D1" << "D2";
        QTest::newRow("last") << 3 << 2 << "D1" << "D2" << "------";
        QTest::newRow("empty list shows nothing") << 0 << 0 << "------" << "" << "------";
    }
    void showsTheDeviceAndItsNeighbours()
    {
        QFETCH(int, count);
        QFETCH(int, start);
        QFETCH(QString, previous);
        QFETCH(QString, name);
        QFETCH(QString, next);
        DevAddList f(count, start);
        QCOMPARE(f.editor.previousLabel()->text(), previous);
        QCOMPARE(f.editor.nameField()->text(), name);
        QCOMPARE(f.editor.nextLabel()->text(), next);
    }

    void walksTheListAndCommitsAPendingDevice()
    {
        DevAddList f(3, 2);
        QSignalSpy commits(&f.editor, &DevAddUI::add_toDataBase);
        // Already on the last of three devices, so the step must leave the index at 2; prev_dev at
        // index 0 is checked the same way below.
        f.editor.next_dev();
        QCOMPARE(f.editor.currentIndex(), 2);
        f.editor.first_dev();
        QCOMPARE(f.editor.currentIndex(), 0);
        f.editor.prev_dev();
        QCOMPARE(f.editor.currentIndex(), 0);
        f.editor.last_dev();
        QCOMPARE(f.editor.nameField()->text(), QStringLiteral("D2"));
        // Walking alone commits nothing. Only the step away from the device added next does, and
        // exactly once.
        QCOMPARE(commits.count(), 0);
        QTest::mouseClick(f.editor.addButton(), Qt::LeftButton);
        QVERIFY(f.editor.isPending());
        f.editor.prev_dev();
        QCOMPARE(commits.count(), 1);
        QVERIFY(!f.editor.isPending());
    }

    void addsAtTheEndWithTheBoxesValues_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("start");
        QTest::newRow("empty list") << 0 << 0;
        QTest::newRow("second of five current") << 5 << 1;
    }
    void addsAtTheEndWithTheBoxesValues()
    {
        QFETCH(int, count);
        QFETCH(int, start);
        DevAddList f(count, start);
        // Set before the click, since the new device takes its values from the boxes as they stand
        // then.
        f.editor.startBox()->setValue(7);
        QSignalSpy added(&f.editor, &DevAddUI::add_devAt);
        QTest::mouseClick(f.editor.addButton(), Qt::LeftButton);
        QCOMPARE(added.count(), 1);
        // The new index equals the old count: with five devices and the second current it is 5,
        // not 2.
        QCOMPARE(added.first().first().toInt(), count);
        QCOMPARE(f.editor.currentIndex(), count);
        const StructRoots *d = f.list->last();
        // The new device gets the completer's first name, and id 0 as it has no database row yet.
        QCOMPARE(d->Name, QStringLiteral("НК-1"));
        QCOMPARE(d->id, 0);
        QCOMPARE(d->timestart, 7);
        QCOMPARE(d->fl_transparent, 0);
    }

    void deletingTheDeviceJustAddedTakesItsMarkBack()
    {
        DevAddList f(2, 0);
        QSignalSpy deleted(&f.editor, &DevAddUI::del_devAt);
        QSignalSpy commits(&f.editor, &DevAddUI::add_toDataBase);
        QTest::mouseClick(f.editor.addButton(), Qt::LeftButton);
        QTest::mouseClick(f.editor.deleteButton(), Qt::LeftButton);
        QCOMPARE(deleted.count(), 1);
        // Two devices held 0 and 1, so the added one was 2, and that index must be reported.
        QCOMPARE(deleted.first().first().toInt(), 2);
        QVERIFY(!f.editor.isPending());
        // Closing must not commit a device that is already gone from the list; the spy was set up
        // before the add to catch a commit at any step.
        f.editor.close();
        QCOMPARE(commits.count(), 0);
    }

    void swapsMoveTheRecordsAndTheirOrder()
    {
        DevAddList f(3, 1);
        QSignalSpy updated(&f.editor, &DevAddUI::updated_device);
        // Called by name through the meta-object, which reaches a slot whatever its access.
        QMetaObject::invokeMethod(&f.editor, "swap_withNext");
        // The extra parentheses keep the macro from splitting the braced list at its commas.
        QCOMPARE(f.names(), (QStringList{"D0", "D2", "D1"}));
        // The record moves with its id, while the order number stays with the place: D2 brings id
        // 102 to index 1 but its order changes from 2 to 1. Both places are reported, the lower
        // first.
        QCOMPARE(f.list->at(1)->ordernum, 1);
        QCOMPARE(f.list->at(1)->id, 102);
        QCOMPARE(f.list->at(2)->ordernum, 2);
        QCOMPARE(updated.count(), 2);
        QCOMPARE(updated.at(0).first().toInt(), 1);
        QCOMPARE(updated.at(1).first().toInt(), 2);
        // The current index stays at 1, so the editor now shows the device that came there.
        QCOMPARE(f.editor.nameField()->text(), QStringLiteral("D2"));
        // Swaps past either end must change nothing and report nothing.
        updated.clear();
        f.editor.first_dev();
        QMetaObject::invokeMethod(&f.editor, "swap_withPrev");
        f.editor.last_dev();
        QMetaObject::invokeMethod(&f.editor, "swap_withNext");
        QCOMPARE(updated.count(), 0);
        QCOMPARE(f.names(), (QStringList{"D0", "D2", "D1"}));
    }

    void plusAndMinusTypedAreAPartOfTheName()
    {
        DevAddList f(2, 0);
        f.editor.show();
        // Focus and shortcuts need a window that is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&f.editor));
        QSignalSpy added(&f.editor, &DevAddUI::add_devAt);
        QSignalSpy deleted(&f.editor, &DevAddUI::del_devAt);
        QSignalSpy names(&f.editor, &DevAddUI::dev_nameChanged);
        f.editor.nameField()->setFocus();
        f.editor.nameField()->clear();
        routesType(f.editor.nameField(), QStringLiteral("нк-1"));
        QCOMPARE(f.editor.nameField()->text(), QStringLiteral("нк-1"));
        // The typed name is matched without regard to case: the record takes the completer's
        // spelling, while the field keeps what was typed.
        QCOMPARE(f.list->at(0)->Name, QStringLiteral("НК-1"));
        QCOMPARE(f.editor.statusLabel()->text(), QString());
        QCOMPARE(added.count(), 0);
        QCOMPARE(deleted.count(), 0);
        // The typing sends no Enter and the focus stays in the field, so the signal is raised by
        // hand. The host gets the field's text, not the record's spelling.
        QMetaObject::invokeMethod(f.editor.nameField(), "editingFinished");
        QCOMPARE(names.count(), 1);
        QCOMPARE(names.first().first().toString(), QStringLiteral("нк-1"));

        f.editor.nameField()->clear();
        // The completer knows this name without the final x; one letter too many must count as
        // unknown, and the plus must still add no device.
        routesType(f.editor.nameField(), QStringLiteral("Т+3x"));
        QCOMPARE(f.editor.statusLabel()->text(), QStringLiteral("NONE SUCH DEVICE"));
        QCOMPARE(added.count(), 0);
    }

    void shortcutsAddAndDeleteOutsideTheNameField()
    {
        DevAddList f(2, 0);
        f.editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.editor));
        f.editor.armoBox()->setFocus();
        QSignalSpy added(&f.editor, &DevAddUI::add_devAt);
        QSignalSpy deleted(&f.editor, &DevAddUI::del_devAt);
        // With the focus on a check box a plain plus is a shortcut, not text.
        QTest::keyClick(f.editor.armoBox(), Qt::Key_Plus);
        QCOMPARE(added.count(), 1);
        f.editor.nameField()->setFocus();
        // With Ctrl the minus deletes even from the name field, where a plain one is typed as
        // text.
        QTest::keyClick(f.editor.nameField(), Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(deleted.count(), 1);
        f.editor.close();
    }

    void editedValuesGoToTheCurrentDevice_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("armo") << "armo";
        QTest::newRow("start delay") << "start";
        QTest::newRow("transparency") << "transparency";
    }
    void editedValuesGoToTheCurrentDevice()
    {
        QFETCH(QString, field);
        DevAddList f(2, 1);
        QSignalSpy updated(&f.editor, &DevAddUI::updated_device);
        // Each branch sets a value that differs from the present one (the start delay goes from 1
        // to 42), because the widgets signal changes only.
        StructRoots *d = f.list->at(1);
        if (field == "armo") {
            f.editor.armoBox()->setChecked(true);
            QCOMPARE(d->fl_armo, 1);
        } else if (field == "start") {
            f.editor.startBox()->setValue(42);
            QCOMPARE(d->timestart, 42);
        } else {
            f.editor.transparencyBox()->setCurrentIndex(3);
            QCOMPARE(d->fl_transparent, 3);
            QCOMPARE(f.editor.transparencyBox()->currentText(), QStringLiteral("Пр"));
        }
        // One edit gives one report, carrying the index of the current device; the first device's
        // flags must stay at zero.
        QCOMPARE(updated.count(), 1);
        QCOMPARE(updated.first().first().toInt(), 1);
        QCOMPARE(f.list->at(0)->fl_armo + f.list->at(0)->fl_transparent, 0);
    }

    void fitsTheScreen()
    {
        DevAddUI editor;
        QCOMPARE(editor.size(), QSize(640, 380));
        // A layout keeps a window from being smaller than its minimum hint, so a hint above 640 by
        // 380 would push the editor past that size.
        QVERIFY(editor.minimumSizeHint().width() <= 640);
        QVERIFY(editor.minimumSizeHint().height() <= 380);
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file, and
// the generated code needs its definition.
WEM_TEST_MAIN(TestDevAddUI)
#include "tst_devaddui.moc"
