// wemdemohelp: the demo's help window, a program of its own that the station's tool strip
// button "Справка" starts, or raises once it is open: the station finds it by its caption,
// which therefore never changes (the demo project names it in the button's control).

#include "core/quitsignals.h"
#include "core/standarderror.h"

#include <QApplication>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

const char caption[] = "Справка элеватора";

const char helpText[] = R"(<h3>Демонстрационный элеватор</h3>
<p><b>Вход</b>: выберите пользователя и введите пароль, который напечатал скрипт демо.
Перед подключением станция выполняет служебную программу (проверка баз данных демо);
если она завершилась с ошибкой, станция не подключается и пишет
«Ошибка служебных, см.логи».</p>
<p><b>Оператор</b> управляет механизмами, <b>Инженер</b> также меняет их настройки,
<b>Администратор</b> также управляет пользователями.</p>
<p><b>Настройка</b> открывает «Настройки проекта»: пользователи и права, базы данных,
последовательные линии с поиском датчиков MLN на стенде, сервер тегов, адреса модулей,
таблица тегов, модуль СТ5 силоса 1 и настройки приложения.</p>
<p>Вкладки: «Приёмка», «Транспорт», «Силосы», «Термоподвески», «Термометрия»,
«Отчёты», «Сервис», «Пользователи».</p>)";

} // namespace

int main(int argc, char *argv[])
{
    QuitSignals::blockInAllThreads();
    QApplication app(argc, argv);
    StandardError::takeQtMessages();
    // Killed or its terminal gone, it ends as its window's close does.
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &app, &QCoreApplication::quit);

    QWidget window;
    window.setWindowTitle(QString::fromUtf8(caption));
    auto *text = new QTextBrowser(&window);
    text->setHtml(QString::fromUtf8(helpText));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(text);
    window.resize(560, 420);
    window.show();
    std::printf("wemdemohelp: window \"%s\"\n", caption);
    std::fflush(stdout);
    return app.exec();
}
