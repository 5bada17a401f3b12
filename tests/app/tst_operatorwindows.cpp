// Every window and box an operator can open, as he sees it on the small screens of a
// station (1024 x 768 and 1280 x 900): a title of its own (not empty, which the desktop
// fills with the program's name "wem"), its buttons in Russian, no larger than the
// screen, and every caption whole. The modal ones are opened through the modal seam.

#include "tests/support/wemtest.h"

#include "admin/applicationsettingsdialog.h"
#include "admin/visadmindialog.h"
#include "admin/visaeadduserwdg.h"
#include "admin/visaeextprogramadd.h"
#include "app/aboutwidget.h"
#include "app/cardconfirmdialog.h"
#include "app/logindialog.h"
#include "app/searchvisualdialog.h"
#include "app/visinfoboard.h"
#include "app/visinputdialog.h"
#include "app/visselectfromlistdialog.h"
#include "app/wemstartup.h"
#include "core/vismessagedialog.h"
#include "core/visprocessctrlmessagebox.h"
#include "core/wemfunctions.h"
#include "core/wemmodal.h"
#include "equipment/eqparameters.h"
#include "equipment/equipmentunit.h"
#include "equipment/parametertablewindow.h"
#include "equipment/parametervalueeditor.h"
#include "equipment/vismchbcontrolconfirm.h"
#include "equipment/visunitsettingsdlg.h"
#include "messages/currentmesswindow.h"
#include "messages/graphwdg.h"
#include "messages/journalwindow.h"
#include "messages/messageprocessmodul.h"
#include "messages/perioddialog.h"
#include "messages/settimedialog.h"
#include "messages/taghistsnapshot.h"
#include "messages/tagslistwdg.h"
#include "messages/trendsviewer.h"
#include "reports/page/visreportpagewdg.h"
#include "tests/support/captioncheck.h"
#include "tests/support/fakecardreader.h"
#include "tests/support/fakemessagestore.h"
#include "tests/support/faketermohistory.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenfit.h"
#include "thermo/vistermohistorydialog.h"
#include "users/userexcardlogdlg.h"
#include "visual/bunkupdateui.h"
#include "visual/passworddialog.h"

#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>

namespace {

using Check = std::function<void(QWidget *window)>;
// Opens the window, hands it to the check while it is open, and closes it.
using Opener = std::function<void(const Check &check)>;

// A window made by the test: checked, then deleted.
template <class Make>
Opener made(Make make)
{
    // The returned opener keeps its own copy of the factory and builds a new window on every call.
    // The test calls it once per screen size, so a size or state left by the first check can't
    // reach the second.
    return [make](const Check &check) {
        std::unique_ptr<QWidget> window(make());
        // The window is deleted as soon as the check returns, so a check must copy out what it
        // needs and not keep the pointer.
        check(window.get());
    };
}

// A modal window that the program opens through the modal seam: the check runs on the
// built dialog in place of the operator, who then closes it.
Opener modal(std::function<void()> open)
{
    return [open](const Check &check) {
        // The script lives for one opening only, and its answer has to be registered before the
        // call below, because that call returns only when the dialog has been answered.
        ModalScript modals;
        // Rejected makes the calling code go on as if the operator had refused, so nothing is
        // confirmed by the check.
        modals.answer([check](QDialog *dialog) {
            check(dialog);
            return int(QDialog::Rejected);
        });
        // If this opens no dialog through the seam, the check is never run. The test notices that
        // by its own flag, not here.
        open();
    };
}

// The words of Qt's standard buttons left untranslated.
const QSet<QString> &englishButtons()
{
    // Built once, at first use. The comparison is by whole text, so a longer caption that merely
    // contains one of these words is not reported. "OK" is not in the set, so a button with that
    // text passes.
    static const QSet<QString> words{"Cancel", "Yes", "No", "Close", "Apply", "Save", "Open", "Discard",
                                     "Reset", "Help", "Abort", "Retry", "Ignore", "Yes to All", "No to All",
                                     "Save All", "Restore Defaults", "Don't Save", "Close without Saving"};
    return words;
}

// The name is used only in the failure message; the size is the limit the window is measured
// against.
struct Screen
{
    const char *name;
    QSize size;
};

// The first screen is smaller in both directions and so the stricter limit. The second still
// matters for an embedded page, which is stretched to the screen and laid out anew.
const Screen screens[] = {{"1024 x 768", QSize(1024, 768)}, {"1280 x 900", QSize(1280, 900)}};

} // namespace

// QtTest keeps column values as QVariant, so a std::function type must be declared to the
// meta-type system before it can be a test column. The macro has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Opener)

class TestOperatorWindows : public QObject
{
    Q_OBJECT

    FakeMessageStore m_store;
    // The windows get pointers to these fakes. As members of the test object they outlive every
    // window, which is deleted inside its opener.
    FakeTermoHistory m_termo;
    FakeCardReader m_reader;
    MessageProcessModul m_processing;

    // What an operator would find wrong with the window on a screen of that size; one line
    // each. A window that lies in another (a page of the station) has no title of its own
    // and fills the screen.
    static QStringList faults(QWidget *window, QSize screen, bool embedded)
    {
        // Faults are collected rather than stopping at the first, so one run shows everything
        // wrong with a window on that screen.
        QStringList found;
        if (!embedded) {
            const QString title = window->windowTitle();
            if (title.trimmed().isEmpty() || title == QCoreApplication::applicationName())
                found << QStringLiteral("no title of its own: '%1'").arg(title);
        } else {
            // This must come before the measurements below, so that the page is judged at the size
            // it has in the station.
            window->resize(screen);
        }
        // The limits are inclusive: a window of exactly 1024 x 768 passes on the smaller screen.
        const QSize size = screenfit::defaultSize(window);
        if (size.width() > screen.width() || size.height() > screen.height())
            found << QStringLiteral("opens at %1 x %2").arg(size.width()).arg(size.height());
        // Takes the larger value in each direction from the set minimum and the layout's hint: 800
        // x 0 and 600 x 500 give 800 x 500. A widget without a layout may hint -1 x -1, which then
        // changes nothing.
        const QSize least = window->minimumSize().expandedTo(window->minimumSizeHint());
        if (least.width() > screen.width() || least.height() > screen.height())
            found << QStringLiteral("cannot be made smaller than %1 x %2").arg(least.width()).arg(least.height());
        // The search goes through all descendants, so buttons inside a button box or a nested
        // panel are found, hidden ones included.
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
            // Mnemonic marks would hide a match: "&Close" has to become "Close" to be found in the
            // set. text() returns a copy, so the button itself keeps its mark.
            const QString text = button->text().remove(QLatin1Char('&'));
            if (englishButtons().contains(text))
                found << QStringLiteral("button '%1'").arg(text);
        }
        found << screenfit::cutCaptions(window);
        return found;
    }

private slots:
    void initTestCase()
    {
        // As the program starts: its name and Qt's own texts in Russian.
        QCoreApplication::setApplicationName(QStringLiteral("wem"));
        // Without the translation the standard buttons would stay English and many rows would fail
        // for the wrong reason. A failure here makes QtTest skip the test functions.
        QVERIFY2(WemStartup::loadQtTranslation(), "qttranslations5-l10n: qtbase_ru.qm");
    }

    // Only stores the openers; no window is built until the test function runs a row.
    void eachWindowIsTitledRussianWholeAndFitsTheScreen_data()
    {
        // The column names and types must match the QFETCH lines of the test function.
        QTest::addColumn<Opener>("open");
        QTest::addColumn<bool>("embedded");
        const QList<QPair<const char *, Opener>> windows{
            {"login", made([] { return new LoginDialog; })},
            {"card", modal([this] {
                 CardConfirmDialog::confirm(&m_reader, QStringLiteral("Приложите карту: Иванов, пуск маршрута"));
             })},
            {"card log", made([] { return new UserExCardLogDlg; })},
            {"administration password", made([] { return new PasswordDialog; })},
            {"input", modal([] { VisInputDialog::inputText(nullptr, QStringLiteral("Партия"), QStringLiteral("Партия 2/26")); })},
            {"choice from a list",
             modal([] { VisSelectFromListDialog::selectFromList({"Пшеница", "Ячмень"}, "Пшеница", "Продукт", nullptr); })},
            {"search", made([] { return new SearchVisualDialog; })},
            {"about", made([] { return new AboutWidget; })},
            {"bunker state", made([] { return new BunkUpdateUI; })},
            {"unit settings", modal([] {
                 // The unit is a local variable, which is enough because the modal call returns
                 // only after the dialog has been checked and closed.
                 EquipmentUnit unit;
                 unit.setTitle(QStringLiteral("Конвейер 1"));
                 VisUnitSettingsDlg::showForUnit(&unit, nullptr);
             })},
            {"parameter value", modal([] {
                 // One parameter with two named values gives the editor a choice to show; index 0
                 // below refers to it.
                 EqParameters parameters;
                 WemParameter mode;
                 mode.name = QStringLiteral("Режим");
                 mode.values = QStringList{"Стоп", "Пуск"};
                 parameters.setParameters(WemParameterList{mode});
                 ParameterValueEditor editor;
                 editor.editParameter(&parameters, 0, nullptr);
             })},
            {"parameter table", made([] { return new ParameterTableWindow; })},
            {"trend sets", made([] { return new GraphWdg; })},
            {"tag lists", made([] { return new TagsListWdg; })},
            {"device trend", made([] { return TrendsViewer::createWindow(nullptr, QStringLiteral("Конвейер 1"), true, 2); })},
            {"tag history", made([] {
                 // The prototype is destroyed when this lambda returns, before the check runs, so
                 // the viewer it makes must be able to live without it.
                 TagHistSnapShot prototype;
                 return prototype.newViewer(nullptr, QStringLiteral("Силосы"));
             })},
            {"current messages", made([this] { return new CurrentMessWindow(&m_processing, nullptr, nullptr); })},
            {"journal", made([this] { return new JournalWindow(&m_store); })},
            {"journal period", made([] { return new PeriodDialog(0); })},
            {"journal time", made([] { return new SetTimeDialog; })},
            {"suspension history", made([this] {
                 return VisTermoHistoryDialog::create(&m_termo, QStringLiteral("С1-П1"), 0.1f);
             })},
            {"project settings", made([] { return new VisAdminDialog; })},
            {"operator place settings", made([] { return new ApplicationSettingsDialog; })},
            {"new user", made([] { return new VisAEAddUserWdg; })},
            {"external program", made([] { return new VisAEExtProgramAdd; })},
            {"command confirmation", modal([] {
                 VisMchbControlConfirm::askConfirmation(QStringLiteral("пуск конвейера"), nullptr, QString());
             })},
            {"information board", made([] {
                 // Filled before it is handed over, so the check for cut captions has real text to
                 // measure.
                 auto *board = new VisInfoBoard(nullptr);
                 board->showInfo(QStringLiteral("Вход не выполнен"), QStringLiteral("Пользователь не найден"), Qt::white,
                                 Qt::red);
                 return board;
             })},
            {"controller state box", made([] {
                 auto *box = new VisProcessCtrlMessageBox;
                 box->setTitle(QStringLiteral("Подключение... "));
                 box->setText(QStringLiteral("База сообщений"));
                 return box;
             })},
            {"controller fault box", made([] {
                 // The same box as in the row above, but with a title of several lines and a long
                 // function signature without many places to break, which is harder to show whole.
                 auto *box = new VisProcessCtrlMessageBox;
                 box->setTitle(QStringLiteral("База сообщений.\nОшибка выполнения запроса.\n "));
                 box->setText(QStringLiteral("bool DpIBPPDB::requestPlaceId(const QString&, int&)"));
                 return box;
             })},
            {"information box", modal([] { VisMessageDialog::info(QStringLiteral("Маршрут собран"), QString()); })},
            {"warning box", modal([] { VisMessageDialog::warning(QStringLiteral("Нет связи"), QString()); })},
            {"alarm box", modal([] { VisMessageDialog::alarm(QStringLiteral("Недостаточно прав"), QString()); })},
            {"query box", modal([] { VisMessageDialog::query(QStringLiteral("Остановить конвейер?"), QString()); })},
            {"message box", modal([] {
                 // The title is passed empty, so this row passes only if the dialog gets a title
                 // of its own elsewhere.
                 WemModal::messageBox(nullptr, QMessageBox::Question, QString(), QStringLiteral("Сохранить изменения?"),
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
             })},
            {"message box with its buttons", modal([] {
                 // Seven buttons in one box test the width on the small screen, and six of them,
                 // all but Ok, have English texts listed in englishButtons().
                 WemModal::messageBox(nullptr, QMessageBox::Warning, QStringLiteral("Журнал"),
                                      QStringLiteral("Файл не записан"),
                                      QMessageBox::Ok | QMessageBox::Close | QMessageBox::Retry | QMessageBox::Ignore
                                          | QMessageBox::Abort | QMessageBox::Apply | QMessageBox::Discard);
             })},
            {"text entry", modal([] { WemModal::getText(nullptr, QStringLiteral("Запись"), QStringLiteral("Текст:")); })},
            {"number entry",
             modal([] { WemModal::getInt(nullptr, QStringLiteral("Партия"), QStringLiteral("Вес:"), 5, 0, 100); })},
            {"choice entry", modal([] {
                 WemModal::getItem(nullptr, QStringLiteral("Силос"), QStringLiteral("Силос:"), {"Силос 1", "Силос 2"});
             })},
            {"file to write", modal([] {
                 WemModal::getSaveFileName(nullptr, QStringLiteral("Сохранить"), QStringLiteral("./report.pdf"),
                                           QStringLiteral("Pdf (*.pdf)"));
             })},
        };
        // These are all separate windows, so each must have a title and is measured without being
        // resized first.
        for (const auto &window : windows)
            QTest::newRow(window.first) << window.second << false;
        // The one embedded row: its title is not checked, and it is resized to each screen.
        QTest::newRow("reports page") << made([] { return new VisReportPageWdg; }) << true;
    }

    void eachWindowIsTitledRussianWholeAndFitsTheScreen()
    {
        QFETCH(Opener, open);
        QFETCH(bool, embedded);
        // The window is opened anew for each screen. A failed QVERIFY2 leaves the function, so a
        // window that fails on the first screen is not tried on the second.
        for (const Screen &screen : screens) {
            // Without this flag, a window that never opened would leave the list of faults empty
            // and the row would pass.
            bool opened = false;
            QStringList found;
            // Capturing by reference is sound because the opener calls the check before it
            // returns. The checks with QVERIFY2 stay outside, since inside the lambda they would
            // leave only the lambda.
            open([&](QWidget *window) {
                opened = true;
                found = faults(window, screen.size, embedded);
            });
            QVERIFY2(opened, "the window did not open");
            // A message reads like "1024 x 768: opens at 1100 x 700; button 'Close'". Both
            // arguments are put in by one arg() call, so a "%1" inside a reported caption is not
            // taken for a placeholder.
            QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(screen.name, found.join("; "))));
        }
    }
};


WEM_TEST_MAIN(TestOperatorWindows)
#include "tst_operatorwindows.moc"
