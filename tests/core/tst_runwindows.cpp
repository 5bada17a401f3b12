// The windows a run opens without a parent: tied to the run of an object of its project
// tree, they close and go when the run stops or its controller goes, and only then; a
// window opened outside a project stays the caller's.

#include "tests/support/wemtest.h"

#include "core/component.h"
#include "core/processcontroller.h"
#include "core/runwindows.h"

#include <QCloseEvent>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace {

// A window that refuses to be closed, as one asking to keep its unsaved edits would.
class StubbornWindow : public QWidget
{
protected:
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

// The tree of a running project as far as the windows see it: a root holding its run's
// controller, and a component deep in it that opens the window.
struct RunTree
{
    QObject root;
    ProcessController *run = new ProcessController(&root);
    Component *group = new Component(&root);
    Component *opener = new Component(group);
};

} // namespace

class TestRunWindows : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void theRunOfAnObjectIsItsProjectRootsController()
    {
        RunTree tree;
        QCOMPARE(RunWindows::runOf(tree.opener), tree.run);
        QCOMPARE(RunWindows::runOf(&tree.root), tree.run);
        Component alone;
        QCOMPARE(RunWindows::runOf(&alone), static_cast<ProcessController *>(nullptr));
        QCOMPARE(RunWindows::runOf(nullptr), static_cast<ProcessController *>(nullptr));
    }

    void aTiedWindowGoesWithItsRunOnly_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("stubborn");
        QTest::addColumn<bool>("goes");
        QTest::newRow("the run stops") << "stop" << false << true;
        QTest::newRow("its controller goes") << "delete" << false << true;
        QTest::newRow("a window that refuses to close") << "stop" << true << true;
        QTest::newRow("another run stops") << "other" << false << false;
        QTest::newRow("opened outside a project") << "outside" << false << false;
    }

    void aTiedWindowGoesWithItsRunOnly()
    {
        QFETCH(QString, ending);
        QFETCH(bool, stubborn);
        QFETCH(bool, goes);
        auto tree = std::make_unique<RunTree>();
        RunTree other;
        Component alone;
        QPointer<QWidget> window = stubborn ? new StubbornWindow : new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose, !stubborn);
        RunWindows::tie(window, ending == QLatin1String("outside") ? &alone : tree->opener);
        window->show();

        if (ending == QLatin1String("stop"))
            RunWindows::closeAll(tree->run);
        else if (ending == QLatin1String("delete"))
            tree.reset();
        else if (ending == QLatin1String("other"))
            RunWindows::closeAll(other.run);
        else
            tree.reset();
        QVERIFY(window);
        QCOMPARE(window->isVisible(), !goes);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(window.isNull(), goes);
        delete window.data();
    }
};

WEM_TEST_MAIN(TestRunWindows)
#include "tst_runwindows.moc"
