// The demo's operator for a run without a display: it presses "Вход" once the station
// shows it and answers the login dialog that follows; asked to, it then ends the run by
// "Выход" and "Да".

#include "tests/support/modalscript.h"
#include "tests/support/wemtest.h"

#include "app/logindialog.h"
#include "app/visinfoboard.h"
#include "core/vismessagedialog.h"
#include "core/wemclock.h"
#include "core/wemmodal.h"
#include "tools/demologin/demologin.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A station's tool strip whose "Вход" asks who logs in, as the project's login does, and
// whose "Выход" asks whether to end the work, as the running project does.
struct Station
{
    QWidget window;
    QPushButton *login = new QPushButton(DemoLogin::LoginButtonText, &window);
    QPushButton *exit = new QPushButton(DemoLogin::ExitButtonText, &window);
    int presses = 0;
    int result = -1;
    QString userName;
    QString password;
    int exits = 0;
    int exitAnswer = -1;

    Station()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(login);
        layout->addWidget(exit);
        QObject::connect(exit, &QPushButton::clicked, [this] {
            ++exits;
            exitAnswer = VisMessageDialog::query(DemoLogin::ExitQuestion, QString(), &window);
        });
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
        QCOMPARE(station.exits, 0); // not asked to end the run
    }

    // Asked to end the run, the operator presses "Выход" only once the login's board has
    // said the user is in and has gone, and answers "Да" to the question; a login the
    // board refuses leaves the run going.
    void endsTheRunOnceTheLoginBoardSaidOkAndWent_data()
    {
        QTest::addColumn<QString>("boardText");
        QTest::addColumn<bool>("ends");
        QTest::newRow("let in") << DemoLogin::LoginDoneText << true;
        QTest::newRow("refused") << QStringLiteral("Неправильный пароль!") << false;
    }

    void endsTheRunOnceTheLoginBoardSaidOkAndWent()
    {
        QFETCH(QString, boardText);
        QFETCH(bool, ends);
        Station station;
        station.window.show();
        {
            DemoLogin operatorAtTheConsole(QStringLiteral("Оператор"), QStringLiteral("s3cret"));
            operatorAtTheConsole.setExitAfterLogin(true);
            operatorAtTheConsole.start();
            WemClock::advance(500);
            QVERIFY(operatorAtTheConsole.answered());
            WemClock::advance(1000);
            QCOMPARE(station.exits, 0); // the login has not said yet

            auto *board = new VisInfoBoard(&station.window);
            board->showInfo(QStringLiteral("Оператор"), QStringLiteral("Вход в ситему..."), Qt::white, Qt::darkGreen);
            board->show();
            WemClock::advance(1000);
            board->showInfo(QStringLiteral("Оператор"), boardText, Qt::white, Qt::darkGreen);
            WemClock::advance(1000);
            QCOMPARE(station.exits, 0); // the board is still shown
            delete board;
            WemClock::advance(500);
            QCOMPARE(operatorAtTheConsole.exitPressed(), ends);
            QCOMPARE(station.exits, ends ? 1 : 0);
            WemClock::advance(5000);
            QCOMPARE(station.exits, ends ? 1 : 0);
        }
        if (ends)
            QCOMPARE(station.exitAnswer, int(VisMessageDialog::ResultYes));
        // Gone, the operator answers nothing more.
        ModalScript modals;
        modals.answer(VisMessageDialog::ResultNo);
        station.exit->click();
        QCOMPARE(station.exitAnswer, int(VisMessageDialog::ResultNo));
        QCOMPARE(modals.seen().size(), 1);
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
