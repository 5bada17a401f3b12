// wemdemologin [--exit] <user> [program options]
//
// The program as `wem` runs it, with an operator at the console: once the project runs,
// "Вход" is pressed and <user> logs in through the login dialog with the password read
// from the first line of standard input (not from the command line, where every user of
// the machine could read it). With --exit the operator then presses "Выход" and answers
// "Да" to "Завершить работу?". The demo runs it when there is no display to type on.

#include "app/wemstartup.h"
#include "core/standarderror.h"
#include "tools/demologin/demologin.h"

#include <QCoreApplication>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

QString &demoUser()
{
    static QString user;
    return user;
}

bool &demoExit()
{
    static bool exit = false;
    return exit;
}

QString &demoPassword()
{
    static QString password;
    return password;
}

// Runs as the application object is made, before the program's event loop.
void startDemoLogin()
{
    auto *login = new DemoLogin(demoUser(), demoPassword(), QCoreApplication::instance());
    login->setExitAfterLogin(demoExit());
    login->start();
}

} // namespace

int main(int argc, char *argv[])
{
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--exit") == 0) {
        demoExit() = true;
        first = 2;
    }
    if (argc < first + 1) {
        StandardError::writeLine(
            QStringLiteral("usage: wemdemologin [--exit] <user> [program options] <password on standard input>"));
        return 2;
    }
    demoUser() = QString::fromUtf8(argv[first]);
    std::string password;
    std::getline(std::cin, password);
    demoPassword() = QString::fromStdString(password);

    std::vector<char *> arguments{argv[0]};
    for (int i = first + 1; i < argc; ++i)
        arguments.push_back(argv[i]);
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    qAddPreRoutine(startDemoLogin);
    return WemStartup::run(count, arguments.data());
}
