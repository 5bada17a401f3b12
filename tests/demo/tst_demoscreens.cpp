// The demo's screens tell the operator only what is so: a two-state button shows its
// pressed text only while a device of the plant says so, never by a click alone.

#include "tests/support/wemtest.h"

#include "app/wemproject.h"
#include "core/classregistry.h"
#include "editor/projectbypages.h"
#include "equipment/eqbutton.h"
#include "visual/visbutton.h"

#include <QPushButton>

namespace {
const QString demoDir = QStringLiteral(WEM_DEMO_DIR);
} // namespace

class TestDemoScreens : public QObject
{
    Q_OBJECT

private slots:
    // Every button of the demo's screens: one that stays pressed after a click and then
    // reads otherwise ("Маршрут в работе" for "Пуск маршрута") takes that state from the
    // plant's button tag; without one the text would stand for a click, not for the plant.
    void aPressedButtonSaysOnlyWhatThePlantSays()
    {
        registerComponentClasses();
        WemProject root;
        QVERIFY(loadProjectByPages(demoDir + "/elevator.vpr", &root));
        const QList<VisButton *> buttons = root.findChildren<VisButton *>();
        QVERIFY(!buttons.isEmpty());
        QStringList claims;
        for (VisButton *button : buttons) {
            if (!button->button()->isCheckable() || button->textSelected() == button->textUnselected())
                continue;
            if (!qobject_cast<EqButton *>(button->equipment().object()))
                claims << QStringLiteral("%1: \"%2\"").arg(button->fullName(), button->textSelected());
        }
        QVERIFY2(claims.isEmpty(), qPrintable(claims.join("; ")));
    }
};

WEM_TEST_MAIN(TestDemoScreens)
#include "tst_demoscreens.moc"
