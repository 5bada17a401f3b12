/*
 * Checks the regulator sub-panel: which title its label shows, how the title bar looks and when
 * its widgets are destroyed. The editor takes a regulator through setEquipment, but the label
 * changes only at the next refreshState, so the tests compare before and after that call. The
 * widgets outlive the editor until deferred deletes are handled, which the tests trigger
 * themselves.
 */
#include "tests/support/wemtest.h"

#include "equipment/eqtrm20x.h"
#include "equipment/qactivelabel.h"
#include "tests/support/captioncheck.h"
#include "tests/support/equipmentplant.h"
#include "visual/vistrm20xeditor.h"
#include "visual/visuniteditor.h"

namespace {

// Carries out pending deleteLater() calls at once, for all objects, without waiting for an event
// loop to do it.
void deletePosted()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestVisTRM20xEditor : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every test, so widgets left by one editor do not live on into the next test.
    void cleanup() { deletePosted(); }

    void titleFollowsTheRegulatorAtTheNextRefresh()
    {
        EquipmentPlant plant;
        auto *first = plant.add(new EqTRM20x, QStringLiteral("T1"));
        first->setTitle(QStringLiteral("Сушилка"));
        auto *second = plant.add(new EqTRM20x, QStringLiteral("T2"));
        second->setTitle(QStringLiteral("Охладитель"));

        VisTRM20xEditor editor;
        QCOMPARE(editor.titleLabel()->text(), QStringLiteral("-----"));
        editor.setEquipment(first);
        // Setting the regulator alone leaves the placeholder in place; the label is written by
        // refreshState.
        QCOMPARE(editor.titleLabel()->text(), QStringLiteral("-----"));
        editor.refreshState();
        // The regulator's own title, not the unit's.
        QCOMPARE(editor.titleLabel()->text(), QStringLiteral("Сушилка"));

        editor.setEquipment(second);
        QCOMPARE(editor.titleLabel()->text(), QStringLiteral("Сушилка"));
        editor.refreshState();
        QCOMPARE(editor.titleLabel()->text(), QStringLiteral("Охладитель"));

        // A null regulator is allowed and gives a text of its own, not the initial dashes.
        editor.setEquipment(nullptr);
        editor.refreshState();
        QCOMPARE(editor.titleLabel()->text(), QStringLiteral("no equ!"));
    }

    void aRegulatorThatGoesIsNoLongerShown()
    {
        EquipmentPlant plant;
        auto *regulator = plant.add(new EqTRM20x);
        regulator->setTitle(QStringLiteral("Сушилка"));
        VisTRM20xEditor editor;
        editor.setEquipment(regulator);
        // The editor is not told of the deletion. It must drop the regulator by itself, or the
        // refresh would read a destroyed object.
        delete regulator;
        editor.refreshState();
        QCOMPARE(editor.titleLabel()->text(), QStringLiteral("no equ!"));
    }

    void titleBar()
    {
        VisTRM20xEditor editor;
        // The panel has no parent until a host takes it in, and the label lies directly in it.
        QVERIFY(!editor.panelWidget()->parent());
        QCOMPARE(editor.titleLabel()->parentWidget(), editor.panelWidget());
        // In the unit panel's column a one-line title is a bar of 25 pixels.
        QWidget *panel = editor.panelWidget();
        // The height comes from heightForWidth, so it is the one the panel asks for at the
        // column's width. The layout must settle before the label is measured.
        panel->resize(VisUnitEditor::PanelWidth, panel->heightForWidth(VisUnitEditor::PanelWidth));
        wemtest::settleLayout(panel);
        QCOMPARE(editor.titleLabel()->height(), 25);
        QCOMPARE(editor.titleLabel()->alignment(), Qt::AlignCenter);
        QCOMPARE(editor.titleLabel()->font().pixelSize(), 12);
        QCOMPARE(editor.titleLabel()->font().weight(), 75);
        editor.panelWidget()->resize(200, 35);
        const QImage image = editor.titleLabel()->grab().toImage();
        // Sampled three pixels below the top edge, above the centred text, so that the background
        // is read and not a letter.
        QCOMPARE(QColor(image.pixel(image.width() / 2, 3)), QColor("#00ffff"));
    }

    // The widgets may sit in the unit panel's layout: they go with the event loop, not
    // in the middle of whatever event ended the sub-panel.
    void widgetsGoAfterTheSubPanel()
    {
        // A QPointer turns null when its widget is destroyed, which makes the moment of deletion
        // visible.
        QPointer<QWidget> panel;
        {
            VisTRM20xEditor editor;
            panel = editor.panelWidget();
        }
        // The editor is gone at the end of the block but the panel still exists; it goes only when
        // the deferred delete is handled.
        QVERIFY(panel);
        deletePosted();
        QVERIFY(!panel);
    }
};

WEM_TEST_MAIN(TestVisTRM20xEditor)
#include "tst_vistrm20xeditor.moc"
