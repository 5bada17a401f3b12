// The demo's operator for a run without a display: it presses "Вход" once the station
// shows it and answers the login dialog that follows.

#include "tests/support/wemtest.h"

#include "app/logindialog.h"
#include "core/wemclock.h"
#include "core/wemmodal.h"
#include "tools/demologin/demologin.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A station's tool strip whose "Вход" asks who logs in, as the project's login does.
struct Station
{
    QWidget window;
    QPushButton *login = new QPushButton(DemoLogin::LoginButtonText, &window);
    int presses = 0;
    int result = -1;
    QString userName;
    QString password;

    Station()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(login);
        QObject::connect(login, &QPushButton::clicked, [this] {
            ++presses;
            LoginDialog dialog;
            for (const char *name : {"Оператор", "Инженер"})
                dialog.appendUser(QString::fromUtf8(name));
            result = WemModal::exec(&dialog);
            userName = dialog.userName();
            password = dialog.password();
        });
    }
};

} // namespace

class TestDemoLogin : public QObject
{
    Q_OBJECT
private slots:
    void init() { WemClock::useTestClock(); }
    // Every case leaves the answerer of modal windows to the next one.
    void cleanup() { wemtest::failUnansweredModals(); }

    void pressesTheButtonOnceItIsShownAndLogsTheUserIn()
    {
        Station station;
        DemoLogin operatorAtTheConsole(QStringLiteral("Инженер"), QStringLiteral("s3cret"));
        operatorAtTheConsole.start();
        WemClock::advance(2000);
        QCOMPARE(station.presses, 0); // nothing to press on a window not shown yet

        station.window.show();
        WemClock::advance(500);
        QVERIFY(operatorAtTheConsole.pressed());
        QVERIFY(operatorAtTheConsole.answered());
        QCOMPARE(station.presses, 1);
        QCOMPARE(station.result, int(QDialog::Accepted));
        QCOMPARE(station.userName, QStringLiteral("Инженер"));
        QCOMPARE(station.password, QStringLiteral("s3cret"));

        WemClock::advance(5000);
        QCOMPARE(station.presses, 1);
    }

    void aUserNotInTheListIsNotLoggedIn()
    {
        Station station;
        station.window.show();
        DemoLogin operatorAtTheConsole(QStringLiteral("Гость"), QStringLiteral("s3cret"));
        operatorAtTheConsole.start();
        WemClock::advance(500);
        QCOMPARE(station.presses, 1);
        QCOMPARE(station.result, int(QDialog::Rejected));
        QVERIFY(!operatorAtTheConsole.answered());
        QVERIFY(station.password.isEmpty());
    }

    void aDisabledButtonIsNotPressed()
    {
        Station station;
        station.login->setEnabled(false);
        station.window.show();
        DemoLogin operatorAtTheConsole(QStringLiteral("Оператор"), QStringLiteral("s3cret"));
        operatorAtTheConsole.start();
        WemClock::advance(1000);
        QVERIFY(!operatorAtTheConsole.pressed());
        station.login->setEnabled(true);
        WemClock::advance(500);
        QVERIFY(operatorAtTheConsole.answered());
        QCOMPARE(station.userName, QStringLiteral("Оператор"));
    }
};

WEM_TEST_MAIN(TestDemoLogin)
#include "tst_demologin.moc"
