/*
 * Drives the equipment settings dialog through its real widgets: the table of parameter rows, the
 * editor that a row opens, and the tags behind the values. The usual case builds a Settings
 * fixture over an in-memory provider, queues answers for the coming modal windows in a
 * ModalScript, opens an editor with edit(), and then compares the recorded writes and the shown
 * text. Answers are queued before the window opens, because the opening call does not return until
 * the window is closed. An accepted change reaches the provider at the next 500 ms refresh, not at
 * OK, so tests advance WemClock before they look at the writes. Apart from that shared clock, the
 * tests keep no state between them.
 */
#include "tests/support/wemtest.h"

#include "core/vismessagedialog.h"
#include "core/wemclock.h"
#include "equipment/eqdynamicparameter.h"
#include "equipment/eqdynamicparameters.h"
#include "equipment/eqmchb.h"
#include "equipment/eqregisterfielddp.h"
#include "equipment/visunitparametereditor.h"
#include "equipment/visunitsettingsdlg.h"
#include "providers/comm/iwemiomodchan.h"
#include "tests/support/dialogprobe.h"
#include "tests/support/equipmentplant.h"
#include "tests/support/faketagprovider.h"
#include "tests/support/modalscript.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QSpinBox>
#include <QTableWidget>

#include <climits>
#include <memory>

namespace {

// Table rows of the fixture, in declaration order.
enum Row {
    // The values are used directly as table row numbers, so they start at 0 and follow the order
    // of the append() calls in the Settings constructor. A row added in one place has to be added
    // at the same position in the other.
    Heading = 0,
    TimeStart,      // integer, 15
    NumericChannel, // packed channel 0x0385
    StringChannel,  // string channel "M2.AO1"
    Threshold,      // one decimal, tag 125
    Regime,         // MCHB regime field of a flags register 0x13
    Missing,        // integer on a tag the provider lacks
    Empty,          // kind 0
    // Must stay last: it is 8 here because counting starts at 0, and
    // tableShowsRowsWithLiveValues() compares it with the table's row count.
    RowCount
};

// A settings dialog over one device's rows, the provider behind them, and the channel
// maps of two I/O modules: "M2:second AO1 AO2:spare" and "M1 DI3:input DI4".
struct Settings
{
    // The provider is a member declared before the dialog, so it is destroyed after it. The rows
    // hold a pointer to it, and the dialog's refresh reads through that pointer.
    FakeTagProvider provider;
    // Owned by the fixture. The dialog is given the address of this list, so the list and its maps
    // have to outlive the dialog.
    QList<IOModChanMap *> maps;
    std::unique_ptr<VisUnitSettingsDlg> dialog{new VisUnitSettingsDlg};

    // With withProvider false the tags still exist in the provider, but the rows are not connected
    // to it. A test can then attach it later, in a state of its own choosing.
    explicit Settings(bool withProvider = true)
    {
        provider.addTag("K1_TimeStart", IWemCurrentTag::TagInt, 15);
        // The high byte is the module, bit 7 marks an analog channel and the low seven bits are
        // the terminal: 0x0385 is module 3, low byte 0x85 = 0x80 + 5, so terminal 5, analog.
        provider.addTag("K1_Channel1", IWemCurrentTag::TagInt, 0x0385);
        provider.addTag("K1_Channel2", IWemCurrentTag::TagString, "M2.AO1");
        provider.addTag("K1_Low", IWemCurrentTag::TagInt, 125);
        provider.addTag("K1_Flags", IWemCurrentTag::TagInt, 0x13);
        // M2 is put before M1 on purpose for the tests: the module list is expected sorted, and a
        // list in map order would show here. A text after the colon is a comment and no part of
        // the channel's name.
        maps << map("M2:second", {"AO1", "AO2:spare"}) << map("M1", {"DI3:input", "DI4"});

        // The rows are handed to the dialog at the end and are not deleted by the fixture. Their
        // order here is what the Row enumeration describes.
        auto *rows = new EqDynamicParameters;
        rows->append(new EqDynamicParameter("Conveyor 3", EqDynamicParameter::HeadingRow, QString()));
        rows->append(new EqDynamicParameter("Время запуска, с", EqDynamicParameter::IntegerRow, "K1_TimeStart"));
        rows->append(new EqDynamicParameter("Канал управления 1", EqDynamicParameter::ChannelRow, "K1_Channel1"));
        // The same row kind as the one before, but on a string tag. The tag's type decides between
        // the spin boxes of a packed channel and the module and channel lists of a named one.
        rows->append(new EqDynamicParameter("Канал управления 2", EqDynamicParameter::ChannelRow, "K1_Channel2"));
        auto *threshold = new EqDynamicParameter("Порог", EqDynamicParameter::DecimalRow, "K1_Low");
        // The tag holds an integer scaled by ten to the number of decimals: with one decimal, 125
        // is shown as 12.5 and an entered 12.5 goes back as 125.
        threshold->setDecimals(1);
        rows->append(threshold);
        rows->append(new EqMchbRegimeDP("Режим", EqDynamicParameter::EnumerationRow, "K1_Flags"));
        // No tag of this name is added above, so the row stays hidden until a test adds it.
        rows->append(new EqDynamicParameter("Нет тега", EqDynamicParameter::IntegerRow, "K1_Missing"));
        rows->append(new EqDynamicParameter(QString(), EqDynamicParameter::EmptyRow, QString()));
        // The provider is attached before the rows reach the dialog, which lets the first values
        // show at once, without a tick.
        if (withProvider)
            rows->setCurrentTag(&provider);
        dialog->setModuleChannels(&maps);
        dialog->setParameters(rows);
    }
    ~Settings()
    {
        // The dialog goes first because it still points at the maps; deleting them before it would
        // leave it with dangling pointers for the rest of its life.
        dialog.reset();
        qDeleteAll(maps);
    }

    // Builds a map from texts of the form "name" or "name:comment". The caller owns the result;
    // the fixture frees its maps in the destructor.
    static IOModChanMap *map(const QString &module, const QStringList &channels)
    {
        auto *m = new IOModChanMap;
        m->module = module;
        m->channels = channels;
        return m;
    }

    QTableWidget *table() const { return dialog->table(); }
    QString shown(int row) const
    {
        QTableWidgetItem *item = table()->item(row, 1);
        return item ? item->text() : QStringLiteral("<none>");
    }
    // Opens the editor of a row as a double click does.
    void edit(int row)
    {
        // prmEdit() works on the table's current row, so the row is made current first. Row -1
        // leaves the table without a current cell, which is how the "no current row" case is made.
        table()->setCurrentCell(row, 0);
        dialog->prmEdit();
    }
    // One refresh period of the dialog. Advancing by it shows new tag values and sends out changes
    // accepted since the last refresh.
    static void tick() { WemClock::advance(500); }
};

// Presses OK the way the operator does, so that the editor's own check runs; the editor's
// result is what it ended with.
int pressOk(QDialog *d)
{
    dialogprobe::button(d, "OK")->click();
    // When the editor refuses its input it stays open and the result is still 0, which differs
    // from Accepted. The refusal's message box opens inside the click above, so its answer has to
    // be queued by then.
    return d->result();
}

// Finds a child by type and object name, so the names used in the tests are a contract with the
// editor. A miss is reported by name and gives null.
template <class W>
W *widget(QDialog *d, const char *name)
{
    W *w = d->findChild<W *>(QString::fromLatin1(name));
    if (!w)
        qWarning("no widget %s", name);
    return w;
}

// Collects the entries in list order, so that a comparison checks the order and the titles
// together.
QStringList items(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace

// A slot whose name has a twin ending in _data runs once for each row of that twin's table. Each
// run builds its own dialog and provider, so tests can be added or moved without regard to their
// order.
class TestVisUnitSettingsDlg : public QObject
{
    Q_OBJECT
private slots:
    // --- The table ---

    void dialogLayout()
    {
        // A bare dialog without parameters: it must already have its columns and headers, and no
        // rows.
        VisUnitSettingsDlg dialog;
        QTableWidget *table = dialog.table();
        QCOMPARE(dialog.size(), QSize(600, 400));
        QCOMPARE(table->columnCount(), 2);
        QCOMPARE(table->rowCount(), 0);
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QString("Описание параметра"));
        QCOMPARE(table->horizontalHeaderItem(1)->text(), QString("Значение"));
        // The description column takes the width that is left, while the value column keeps its
        // 100 pixels when the dialog is resized.
        QCOMPARE(table->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
        QCOMPARE(table->horizontalHeader()->sectionResizeMode(1), QHeaderView::Fixed);
        QCOMPARE(table->columnWidth(1), 100);
        QVERIFY(table->verticalHeader()->isHidden());
        // Cells cannot be typed into. A value changes through the row's editor, where it is
        // checked before it is written.
        QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(table->font().pointSize(), 9);

        // "Закрыть" closes the dialog.
        dialog.show();
        QVERIFY(dialog.isVisible());
        dialogprobe::button(&dialog, "Закрыть")->click();
        QVERIFY(!dialog.isVisible());
    }

    void tableShowsRowsWithLiveValues()
    {
        Settings s;
        QTableWidget *table = s.table();
        QCOMPARE(table->rowCount(), int(RowCount));

        // The heading spans both columns, bold on light gray, and cannot be selected.
        QTableWidgetItem *heading = table->item(Heading, 0);
        QCOMPARE(heading->text(), QString("Conveyor 3"));
        // The flags are compared as a whole: enabled and nothing more, so the selectable flag must
        // be absent.
        QCOMPARE(heading->flags(), Qt::ItemFlags(Qt::ItemIsEnabled));
        QVERIFY(heading->font().bold());
        QCOMPARE(heading->background().color(), QColor(Qt::lightGray));
        QCOMPARE(table->columnSpan(Heading, 0), 2);
        // Parameter names are indented by four spaces below their heading. Code that looks a row
        // up by its text has to include them, as showForUnitOpensTheUnitSettings() does.
        QCOMPARE(table->item(TimeStart, 0)->text(), QString("    Время запуска, с"));
        QVERIFY(!table->item(Empty, 0));

        // Values are there as soon as the rows are set, without waiting for a tick.
        QCOMPARE(s.shown(TimeStart), QString("15"));
        QCOMPARE(s.shown(NumericChannel), QString("3-5 a"));
        QCOMPARE(s.shown(StringChannel), QString("M2.AO1"));
        QCOMPARE(s.shown(Threshold), QString("12.5"));
        // The register 0x13 holds 3 in its low bits, the fourth option; the remaining 0x10 belongs
        // to other flags and must not affect the text.
        QCOMPARE(s.shown(Regime), QString("эмуляция"));
        QCOMPARE(table->item(TimeStart, 1)->textAlignment(), int(Qt::AlignCenter));
        QVERIFY(!table->isRowHidden(Heading));
        QVERIFY(!table->isRowHidden(TimeStart));
        // A row whose tag is not found is hidden, not removed, so row numbers stay the same
        // whether or not tags are there.
        QVERIFY(table->isRowHidden(Missing));

        // Live: the plant's values show at the next 500 ms tick, in the same items.
        QTableWidgetItem *timeItem = table->item(TimeStart, 1);
        s.provider.setValue("K1_TimeStart", 20);
        s.provider.setValue("K1_Channel2", "M1.DI4");
        s.provider.setValue("K1_Flags", 0x11);
        // Stops one millisecond short of the period: the old value must still show, and the next
        // millisecond must bring the new one. Together the two steps pin the period at 500 ms.
        WemClock::advance(499);
        QCOMPARE(s.shown(TimeStart), QString("15"));
        WemClock::advance(1);
        QCOMPARE(s.shown(TimeStart), QString("20"));
        QCOMPARE(s.shown(StringChannel), QString("M1.DI4"));
        QCOMPARE(s.shown(Regime), QString("тип упр2"));
        // The same item object must still be in the cell: a refresh changes its text and does not
        // replace it, so pointers to items stay usable across ticks.
        QCOMPARE(table->item(TimeStart, 1), timeItem);

        // A tag that appears later binds and shows at the next tick.
        s.provider.addTag("K1_Missing", IWemCurrentTag::TagInt, 7);
        Settings::tick();
        QVERIFY(!table->isRowHidden(Missing));
        QCOMPARE(s.shown(Missing), QString("7"));
        // Showing values, binding a late tag and refreshing must not send anything to the provider
        // by themselves.
        QVERIFY(s.provider.writes().isEmpty());
    }

    void numericChannelText_data()
    {
        QTest::addColumn<int>("packed");
        QTest::addColumn<QString>("text");
        QTest::newRow("analog") << 0x0385 << "3-5 a";
        QTest::newRow("discrete") << 0x0305 << "3-5";
        // The largest value without the analog bit: 0xFF is module 255 and 0x7F is terminal 127.
        // One more in the low byte would set bit 7 and turn it into an analog channel.
        QTest::newRow("widest") << 0xFF7F << "255-127";
        QTest::newRow("zero") << 0 << "0-0";
    }

    void numericChannelText()
    {
        QFETCH(int, packed);
        QFETCH(QString, text);
        Settings s;
        s.provider.setValue("K1_Channel1", packed);
        Settings::tick();
        QCOMPARE(s.shown(NumericChannel), text);
    }

    void withoutProviderOnlyHeadingsShow_data()
    {
        QTest::addColumn<bool>("attached");
        QTest::addColumn<bool>("ready");
        QTest::newRow("no provider") << false << true;
        QTest::newRow("provider not ready") << true << false;
    }

    void withoutProviderOnlyHeadingsShow()
    {
        QFETCH(bool, attached);
        QFETCH(bool, ready);
        // Held by pointer because the two cases construct the fixture differently.
        std::unique_ptr<Settings> s;
        if (ready) {
            s.reset(new Settings(attached));
        } else {
            // Not ready from the start: nothing is looked up.
            s.reset(new Settings(false));
            // The provider is made not ready before it is attached. In the other order the rows
            // could be bound while it was still ready, and the case would test a lost link
            // instead.
            s->provider.setReady(false);
            s->dialog->parameters()->setCurrentTag(&s->provider);
        }
        Settings::tick();
        QVERIFY(!s->table()->isRowHidden(Heading));
        // Covers rows 1 to 6, which are the rows that have a tag name. The heading is checked
        // above, and the last row has no tag.
        for (int row = TimeStart; row <= Missing; ++row)
            QVERIFY2(s->table()->isRowHidden(row), qPrintable(QString::number(row)));
        // Nothing to edit on a hidden row writes anything.
        QVERIFY(s->provider.writes().isEmpty());
    }

    // --- Editing ---

    void headingAndEmptyRowsOpenNothing_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("heading") << int(Heading);
        QTest::newRow("empty") << int(Empty);
        QTest::newRow("no current row") << -1;
    }

    void headingAndEmptyRowsOpenNothing()
    {
        QFETCH(int, row);
        Settings s;
        // No answer is queued, since no window is expected; seen() would list one that opened
        // anyway.
        ModalScript modals;
        s.edit(row);
        QVERIFY(modals.seen().isEmpty());

        // A dialog that was never given parameters must take the call as well, having neither rows
        // nor a current cell.
        VisUnitSettingsDlg empty;
        empty.prmEdit();
        QVERIFY(modals.seen().isEmpty());
    }

    void doubleClickOpensTheRowEditor()
    {
        Settings s;
        s.dialog->show();
        // The window has to be on screen before the click, so that the item has its real position
        // and the mouse events reach it.
        QVERIFY(QTest::qWaitForWindowExposed(s.dialog.get()));
        ModalScript modals;
        modals.answer(QDialog::Rejected);
        QTableWidget *table = s.table();
        // The rectangle is in the coordinates of the table's viewport, which is why the clicks go
        // to the viewport and not to the table.
        const QPoint at = table->visualItemRect(table->item(TimeStart, 0)).center();
        // The first click selects the row, the second of the pair opens it.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().className, QString("VisUnitParameterEditor"));
        QCOMPARE(modals.seen().first().title, QString("Настройка параметра"));
        QVERIFY(modals.seen().first().text.contains("Время запуска, с"));
    }

    void editorOpensOnTheRowValue()
    {
        Settings s;
        ModalScript modals;
        modals.answer([](QDialog *d) {
            // QVERIFY and QCOMPARE leave the enclosing function with a plain return, which does
            // not compile in a function returning int. The inner lambda returns nothing, so it can
            // hold them; after a failed check the outer one still ends the dialog with its result.
            // The same pattern is used in the other answers.
            [&] {
                auto *spin = widget<QSpinBox>(d, "intSpin");
                QVERIFY(spin);
                QCOMPARE(spin->value(), 15);
                // The range is that of int, because a spin box clamps a value outside its range
                // and would then show something other than the tag holds.
                QCOMPARE(spin->minimum(), INT_MIN);
                QCOMPARE(spin->maximum(), INT_MAX);
                QCOMPARE(d->findChild<QLabel *>()->text(), QString("Время запуска, с"));
                QCOMPARE(dialogprobe::buttonRowText(d->layout()->itemAt(1)->layout()), QString("stretch,OK,Отмена"));
            }();
            // Zero is QDialog::Rejected, so these editors are looked at and left without a change.
            return 0;
        });
        s.edit(TimeStart);
        modals.answer([](QDialog *d) {
            [&] { QCOMPARE(widget<QLineEdit>(d, "decimalEdit")->text(), QString("12.5")); }();
            return 0;
        });
        s.edit(Threshold);
        modals.answer([](QDialog *d) {
            [&] {
                auto *options = widget<QComboBox>(d, "optionList");
                QCOMPARE(items(options), QStringList({"тип упр1", "тип упр2", "индикация", "эмуляция"}));
                QCOMPARE(options->currentIndex(), 3);
            }();
            return 0;
        });
        s.edit(Regime);
        modals.answer([](QDialog *d) {
            [&] {
                QCOMPARE(widget<QSpinBox>(d, "moduleSpin")->value(), 3);
                QCOMPARE(widget<QSpinBox>(d, "terminalSpin")->value(), 5);
                QVERIFY(widget<QCheckBox>(d, "analogCheck")->isChecked());
                // A numeric channel has no text field. The field belongs to the editor of string
                // channels.
                QVERIFY(!d->findChild<QLineEdit *>("tagNameEdit"));
            }();
            return 0;
        });
        s.edit(NumericChannel);
        QCOMPARE(modals.seen().size(), 4);
        // The four queued answers must all have been used, otherwise the checks inside one of them
        // did not run.
        QCOMPARE(modals.pending(), 0);
    }

    void oneChangeIsWrittenAtTheNextTick_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("widgetName");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QVariant>("written");
        QTest::newRow("integer") << int(TimeStart) << "intSpin" << QVariant(42) << "K1_TimeStart" << QVariant(42);
        QTest::newRow("negative integer") << int(TimeStart) << "intSpin" << QVariant(-7) << "K1_TimeStart"
                                          << QVariant(-7);
        // 2.25 with one decimal is 22.5 tenths and is rounded to 23, not cut to 22. The next case
        // shows that a comma is taken as well and that a negative half goes away from zero, to
        // -23.
        QTest::newRow("decimal") << int(Threshold) << "decimalEdit" << QVariant("2.25") << "K1_Low" << QVariant(23);
        QTest::newRow("decimal comma") << int(Threshold) << "decimalEdit" << QVariant("-2,25") << "K1_Low"
                                       << QVariant(-23);
        // Option 2 replaces the 3 in the low bits of 0x13, and 0x10 is kept: the written value is
        // 0x12. A plain 2 would clear flags that the operator never touched.
        QTest::newRow("option keeps other bits") << int(Regime) << "optionList" << QVariant(2) << "K1_Flags"
                                                 << QVariant(0x12);
        QTest::newRow("string channel typed") << int(StringChannel) << "tagNameEdit" << QVariant("M9.X1")
                                              << "K1_Channel2" << QVariant("M9.X1");
    }

    void oneChangeIsWrittenAtTheNextTick()
    {
        QFETCH(int, row);
        QFETCH(QString, widgetName);
        QFETCH(QVariant, input);
        QFETCH(QString, tag);
        QFETCH(QVariant, written);
        Settings s;
        ModalScript modals;
        modals.answer([&](QDialog *d) {
            // Looked up as a plain QWidget because the type differs from case to case; the casts
            // below then choose how the input is entered.
            QWidget *w = d->findChild<QWidget *>(widgetName);
            if (auto *spin = qobject_cast<QSpinBox *>(w))
                spin->setValue(input.toInt());
            else if (auto *line = qobject_cast<QLineEdit *>(w))
                line->setText(input.toString());
            else if (auto *box = qobject_cast<QComboBox *>(w))
                box->setCurrentIndex(input.toInt());
            else
                QTest::qFail("no such widget", __FILE__, __LINE__);
            return pressOk(d);
        });
        s.edit(row);
        QCOMPARE(modals.seen().size(), 1);
        // OK alone writes nothing. The change is held until the dialog's next refresh.
        QVERIFY(s.provider.writes().isEmpty());

        Settings::tick();
        QCOMPARE(s.provider.writes().size(), 1);
        QCOMPARE(s.provider.writes().first().name, tag);
        QCOMPARE(s.provider.writes().first().value, written);

        // One change, one write.
        Settings::tick();
        QCOMPARE(s.provider.writes().size(), 1);
    }

    void linkLostWhileTheEditorIsOpenWritesNothingAndSaysSo()
    {
        Settings s;
        ModalScript modals;
        modals.answer([&](QDialog *d) {
            widget<QComboBox>(d, "optionList")->setCurrentIndex(2);
            // The link drops and comes back while the operator chooses: the register
            // has not been read since.
            s.provider.setReady(false);
            Settings::tick();
            s.provider.setReady(true);
            return pressOk(d);
        });
        // Answers the message that OK brings up. It is queued second because the message opens
        // while the editor's answer is still running.
        modals.answer(VisMessageDialog::ResultOk);
        s.edit(Regime);
        QCOMPARE(modals.seen().size(), 2);
        QCOMPARE(modals.seen().at(1).text, QStringLiteral("Нет связи с контроллером. Команда не отправлена."));
        // Two periods, to show that the refused change was dropped and not merely put off until
        // the link was back.
        Settings::tick();
        Settings::tick();
        QVERIFY(s.provider.writes().isEmpty());
        QCOMPARE(s.shown(Regime), QStringLiteral("эмуляция"));
    }

    void aProviderGoneWhileTheDialogIsOpenIsReadNoMore()
    {
        // The project is stopped under the open dialog: its provider goes, the refresh
        // goes on.
        auto *provider = new FakeTagProvider;
        provider->addTag("K1_TimeStart", IWemCurrentTag::TagInt, 15);
        auto *rows = new EqDynamicParameters;
        rows->append(new EqDynamicParameter("Время запуска, с", EqDynamicParameter::IntegerRow, "K1_TimeStart"));
        rows->setCurrentTag(provider);
        VisUnitSettingsDlg dialog;
        dialog.setParameters(rows);
        QCOMPARE(dialog.table()->item(0, 1)->text(), QStringLiteral("15"));
        delete provider;
        Settings::tick();
        QVERIFY(dialog.table()->isRowHidden(0));
        // The row must have let go of its tag, not just be hidden, since a later refresh would
        // otherwise read through a pointer to the deleted provider.
        QVERIFY(!rows->row(0)->isBound());
    }

    void cancelWritesNothing_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("integer") << int(TimeStart);
        QTest::newRow("numeric channel") << int(NumericChannel);
        QTest::newRow("string channel") << int(StringChannel);
        QTest::newRow("option") << int(Regime);
    }

    void cancelWritesNothing()
    {
        QFETCH(int, row);
        Settings s;
        ModalScript modals;
        modals.answer([](QDialog *d) {
            // Each editor is moved off its opening value first: 15 becomes 1, channel 3-5 becomes
            // 1-1, option 3 becomes 0, and the module list goes from M2 to M1. Without a change,
            // an editor that ignored Cancel could pass unnoticed.
            for (QSpinBox *spin : d->findChildren<QSpinBox *>())
                spin->setValue(1);
            for (QComboBox *box : d->findChildren<QComboBox *>())
                box->setCurrentIndex(0);
            dialogprobe::button(d, "Отмена")->click();
            return d->result();
        });
        s.edit(row);
        Settings::tick();
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY(s.provider.writes().isEmpty());
    }

    void optionWithoutEntryOpensWithNoneAndWritesNothing()
    {
        // MDTA output field of 0x06 is code 3, which the option list does not offer.
        FakeTagProvider provider;
        provider.addTag("S1_Flags", IWemCurrentTag::TagInt, 0x06);
        auto *rows = new EqDynamicParameters;
        // The field lies above bit 0: 0x06 shifted right by one bit is 3, while the list has three
        // entries with indexes 0 to 2.
        rows->append(new EqMdtaRegimeOutputDP("Когда срабатывать", EqDynamicParameter::EnumerationRow, "S1_Flags"));
        rows->setCurrentTag(&provider);
        VisUnitSettingsDlg dialog;
        dialog.setParameters(rows);
        dialog.table()->setCurrentCell(0, 0);

        ModalScript modals;
        modals.answer([](QDialog *d) {
            [&] {
                auto *options = widget<QComboBox>(d, "optionList");
                QCOMPARE(options->count(), 3);
                // No entry is chosen for an unknown code. Falling back to the first one would make
                // a plain OK change the setting without the operator noticing.
                QCOMPARE(options->currentIndex(), -1);
                QCOMPARE(static_cast<VisUnitParameterEditor *>(d)->editedValue(), QVariant(-1));
            }();
            return pressOk(d);
        });
        dialog.prmEdit();
        WemClock::advance(500);
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY(provider.writes().isEmpty());
    }

    // --- Refused input ---

    void channelEditorTakesTheWholePackedField_data()
    {
        QTest::addColumn<int>("module");
        QTest::addColumn<int>("terminal");
        QTest::addColumn<bool>("analog");
        // Packs to 200 * 256 + 128 + 100 = 51428, or 0xC8E4. A module of 200 and a terminal of 100
        // also lie beyond 99, the default upper limit of a QSpinBox.
        QTest::newRow("module above 99") << 200 << 100 << true;
        QTest::newRow("widest discrete") << 255 << 127 << false;
        QTest::newRow("zero") << 0 << 0 << false;
    }

    void channelEditorTakesTheWholePackedField()
    {
        QFETCH(int, module);
        QFETCH(int, terminal);
        QFETCH(bool, analog);
        Settings s;
        ModalScript modals;
        modals.answer([&](QDialog *d) {
            widget<QSpinBox>(d, "moduleSpin")->setValue(module);
            widget<QSpinBox>(d, "terminalSpin")->setValue(terminal);
            widget<QCheckBox>(d, "analogCheck")->setChecked(analog);
            return pressOk(d);
        });
        s.edit(NumericChannel);
        Settings::tick();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(s.provider.writes().size(), 1);
        // Written out here independently of the editor, so that both must agree on the layout. The
        // terminal is at most 127 and therefore cannot collide with the analog bit 0x80.
        const int packed = (module << 8) | terminal | (analog ? 0x80 : 0);
        QCOMPARE(s.provider.writes().first().value, QVariant(packed));

        // The value read back shows as entered, not cut.
        s.provider.setValue("K1_Channel1", packed);
        Settings::tick();
        QCOMPARE(s.shown(NumericChannel), QString("%1-%2%3").arg(module).arg(terminal).arg(analog ? " a" : ""));
    }

    void channelThatDoesNotFitIsRefused_data()
    {
        QTest::addColumn<int>("module");
        QTest::addColumn<int>("terminal");
        QTest::newRow("module 256") << 256 << 5;
        // Packed without a check, terminal 128 would land on the analog bit: 3 and 128 give
        // 0x0380, which reads back as analog terminal 0 of module 3. Module 256 would likewise run
        // out of its byte.
        QTest::newRow("terminal 128") << 3 << 128;
        QTest::newRow("both") << 999 << 999;
    }

    void channelThatDoesNotFitIsRefused()
    {
        QFETCH(int, module);
        QFETCH(int, terminal);
        Settings s;
        ModalScript modals;
        // Starts as false, so the test fails if the editor never opened and the answer never ran.
        bool stayedOpen = false;
        QVariant refusedValue;
        modals.answer([&](QDialog *d) {
            auto *moduleSpin = widget<QSpinBox>(d, "moduleSpin");
            auto *terminalSpin = widget<QSpinBox>(d, "terminalSpin");
            moduleSpin->setValue(module);
            terminalSpin->setValue(terminal);
            // The spin boxes keep what was typed, so the operator sees what is refused.
            [&] {
                QCOMPARE(moduleSpin->value(), module);
                QCOMPARE(terminalSpin->value(), terminal);
            }();
            // Read before OK: an invalid QVariant is the editor's way of saying that its input
            // gives no value, and it must say so without a message.
            refusedValue = static_cast<VisUnitParameterEditor *>(d)->editedValue();
            stayedOpen = pressOk(d) != QDialog::Accepted;
            // The operator corrects it and presses OK again.
            moduleSpin->setValue(4);
            terminalSpin->setValue(6);
            return pressOk(d);
        });
        modals.answer(QMessageBox::Ok);
        s.edit(NumericChannel);

        QVERIFY(stayedOpen);
        QVERIFY(!refusedValue.isValid());
        QCOMPARE(modals.seen().size(), 2);
        QCOMPARE(modals.seen().at(1).className, QString("QMessageBox"));
        // The message has to name both limits, whichever of the two fields was out of range.
        QVERIFY(modals.seen().at(1).text.contains("255"));
        QVERIFY(modals.seen().at(1).text.contains("127"));
        Settings::tick();
        // One write although OK was pressed twice: the refused attempt must leave nothing behind.
        QCOMPARE(s.provider.writes().size(), 1);
        QCOMPARE(s.provider.writes().first().value, QVariant(0x0486));
    }

    void refusedChannelThenCancelWritesNothing()
    {
        Settings s;
        ModalScript modals;
        modals.answer([](QDialog *d) {
            // Only the module is out of range; terminal 5 from the opening value would be
            // accepted. One bad part is enough to refuse the channel.
            widget<QSpinBox>(d, "moduleSpin")->setValue(300);
            pressOk(d);
            dialogprobe::button(d, "Отмена")->click();
            return d->result();
        });
        modals.answer(QMessageBox::Ok);
        s.edit(NumericChannel);
        Settings::tick();
        QCOMPARE(modals.seen().size(), 2);
        QVERIFY(s.provider.writes().isEmpty());
    }

    void decimalTextThatIsNoNumberIsRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("letters") << "abc";
        QTest::newRow("empty") << "";
        // Starts with a valid number. Reading just that beginning would write 125 for a text the
        // operator mistyped, so the text must be a number as a whole.
        QTest::newRow("number with letters") << "12,5abc";
    }

    void decimalTextThatIsNoNumberIsRefused()
    {
        QFETCH(QString, text);
        Settings s;
        ModalScript modals;
        bool stayedOpen = false;
        modals.answer([&](QDialog *d) {
            widget<QLineEdit>(d, "decimalEdit")->setText(text);
            // An empty field is covered here too: it gives no value, and not zero.
            [&] { QVERIFY(!static_cast<VisUnitParameterEditor *>(d)->editedValue().isValid()); }();
            stayedOpen = pressOk(d) != QDialog::Accepted;
            // Even an editor ended as accepted hands over nothing for such a text.
            return int(QDialog::Accepted);
        });
        modals.answer(QMessageBox::Ok);
        s.edit(Threshold);
        Settings::tick();
        QVERIFY(stayedOpen);
        QCOMPARE(modals.seen().size(), 2);
        QVERIFY(modals.seen().at(1).text.contains("не является числом"));
        QVERIFY(s.provider.writes().isEmpty());
        QCOMPARE(s.shown(Threshold), QString("12.5"));
    }

    // --- Channel choices ---

    void channelTitles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << "M1" << "M1" << "M1";
        QTest::newRow("comment") << "M2:second" << "M2" << "M2 (second)";
        // A colon with nothing after it must not leave empty brackets in the title.
        QTest::newRow("empty comment") << "DI3:" << "DI3" << "DI3";
        // The name ends at the first colon and the comment at the second; what follows, "raw", is
        // not shown.
        QTest::newRow("second colon") << "AI1:level:raw" << "AI1" << "AI1 (level)";
    }

    void channelTitles()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QString, title);
        // Both functions are static and work on the text alone, so no dialog is needed. The name
        // goes into the tag, while the title is for display.
        QCOMPARE(VisUnitParameterEditor::channelTextName(text), name);
        QCOMPARE(VisUnitParameterEditor::channelTextTitle(text), title);
    }

    void stringChannelEditorOffersTheModuleChannels()
    {
        Settings s;
        ModalScript modals;
        modals.answer([](QDialog *d) {
            auto *modules = widget<QComboBox>(d, "moduleList");
            auto *channels = widget<QComboBox>(d, "channelList");
            auto *tagName = widget<QLineEdit>(d, "tagNameEdit");
            [&] {
            QCOMPARE(modules->maxVisibleItems(), 10);
            QVERIFY(tagName->minimumWidth() >= 200);
            // Sorted by title; the current value M2.AO1 chose its module and channel.
            QCOMPARE(items(modules), QStringList({"M1", "M2 (second)"}));
            QCOMPARE(modules->currentText(), QString("M2 (second)"));
            QCOMPARE(items(channels), QStringList({"AO1", "AO2 (spare)"}));
            QCOMPARE(channels->currentText(), QString("AO1"));
            QCOMPARE(tagName->text(), QString("M2.AO1"));

            // Choosing another module lists its channels in map order and takes the first.
            modules->setCurrentIndex(0);
            QCOMPARE(items(channels), QStringList({"DI3 (input)", "DI4"}));
            QCOMPARE(tagName->text(), QString("M1.DI3"));
            channels->setCurrentIndex(1);
            QCOMPARE(tagName->text(), QString("M1.DI4"));
            channels->setCurrentIndex(0);
            QCOMPARE(tagName->text(), QString("M1.DI3"));
            }();
            return pressOk(d);
        });
        s.edit(StringChannel);
        Settings::tick();
        QCOMPARE(s.provider.writes().size(), 1);
        QCOMPARE(s.provider.writes().first().value, QVariant("M1.DI3"));
    }

    void stringChannelEditorKeepsTheValueItOpensOn_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("channel");
        QTest::newRow("known channel") << "M1.DI4" << "M1" << "DI4";
        // The module is known and gets chosen, but XX is not among its channels, so the list
        // stands on the first one. The lists and the text field then disagree, and the field is
        // what counts.
        QTest::newRow("unknown channel of a later module") << "M2.XX" << "M2 (second)" << "AO1";
        QTest::newRow("unknown module") << "Q7.Z" << "M1" << "DI3 (input)";
        // An empty tag value opens the lists on the first module and channel. The field must stay
        // empty, or a plain OK would assign a channel nobody chose.
        QTest::newRow("no module part") << "" << "M1" << "DI3 (input)";
    }

    void stringChannelEditorKeepsTheValueItOpensOn()
    {
        QFETCH(QString, value);
        QFETCH(QString, module);
        QFETCH(QString, channel);
        Settings s;
        s.provider.setValue("K1_Channel2", value);
        // Lets the dialog take in the new tag value before the editor opens.
        Settings::tick();
        ModalScript modals;
        modals.answer([&](QDialog *d) {
            [&] {
                QCOMPARE(widget<QComboBox>(d, "moduleList")->currentText(), module);
                QCOMPARE(widget<QComboBox>(d, "channelList")->currentText(), channel);
                // Opening never puts another channel in place of the tag's own value.
                QCOMPARE(widget<QLineEdit>(d, "tagNameEdit")->text(), value);
                QCOMPARE(static_cast<VisUnitParameterEditor *>(d)->editedValue(), QVariant(value));
            }();
            return 0;
        });
        s.edit(StringChannel);
        QCOMPARE(modals.seen().size(), 1);
    }

    void stringChannelEditorWithoutMaps()
    {
        Settings s;
        // An empty list and, further down, a null pointer both have to leave the editor usable.
        // This list is a local declared after the fixture, so it is destroyed before the dialog;
        // the later call with null also takes its address out of the dialog.
        QList<IOModChanMap *> none;
        s.dialog->setModuleChannels(&none);
        ModalScript modals;
        modals.answer([](QDialog *d) {
            [&] {
                QCOMPARE(widget<QComboBox>(d, "moduleList")->count(), 0);
                QCOMPARE(widget<QComboBox>(d, "channelList")->count(), 0);
            }();
            // Without lists the channel can still be typed, and the name is not checked against
            // any map.
            widget<QLineEdit>(d, "tagNameEdit")->setText("M5.DO2");
            return pressOk(d);
        });
        s.edit(StringChannel);
        s.dialog->setModuleChannels(nullptr);
        modals.answer([](QDialog *d) {
            [&] { QCOMPARE(widget<QComboBox>(d, "moduleList")->count(), 0); }();
            return 0;
        });
        s.edit(StringChannel);
        // No tick has passed since the first editor was accepted. Its change must survive the
        // second, rejected editor and go out now as the single write.
        Settings::tick();
        QCOMPARE(s.provider.writes().size(), 1);
        QCOMPARE(s.provider.writes().first().value, QVariant("M5.DO2"));
    }

    // --- Opening from a unit's panel ---

    void showForUnitOpensTheUnitSettings()
    {
        EquipmentPlant plant;
        plant.add(new EqMCHB);
        plant.provider.addTag("Line.MCHB_K1_Channel1", IWemCurrentTag::TagString, "M1.DI1");
        plant.provider.addTag("Line.MCHB_K1_TimeStart", IWemCurrentTag::TagInt, 12);
        // The map arrives as one text split at spaces: the first word is the module, the others
        // are its channels, each with an optional comment after a colon.
        plant.provider.addTag("KV.SYSTEM.CHANNELMAP.0", IWemCurrentTag::TagString, "M1:first DI1 DI2:spare");
        plant.run();

        QWidget panel;
        // A QPointer turns null when the dialog is destroyed. That is how the test later learns
        // that showForUnit() did not leave it behind.
        QPointer<VisUnitSettingsDlg> opened;
        // The findings are copied into these locals while the dialog is open and checked after it
        // has closed, since the dialog no longer exists once showForUnit() returns.
        QString title;
        QWidget *parent = nullptr;
        int channelRow = -1;
        QStringList shown;      // column 1 of the visible rows, when opened
        int hidden = 0;
        QStringList modules;    // the editor's lists
        QStringList channels;
        QString chosen;
        ModalScript modals;
        modals.answer([&](QDialog *d) {
            opened = qobject_cast<VisUnitSettingsDlg *>(d);
            if (!opened)
                return 0;
            title = d->windowTitle();
            parent = d->parentWidget();
            QTableWidget *table = opened->table();
            for (int i = 0; i < table->rowCount(); ++i) {
                if (table->isRowHidden(i)) {
                    ++hidden;
                    continue;
                }
                if (table->item(i, 0) && table->item(i, 0)->text() == "    Канал управления 1")
                    channelRow = i;
                // The heading has no item in the value column and is therefore passed over here,
                // although it is visible.
                if (table->item(i, 1))
                    shown << table->item(i, 0)->text().trimmed() + "=" + table->item(i, 1)->text();
            }

            // The channel choices come from the unit's provider.
            table->setCurrentCell(channelRow, 0);
            // Queued from within the running answer, just before prmEdit() opens the editor. The
            // outer answer has already been taken, so this one is next in line.
            modals.answer([&](QDialog *editor) {
                auto *moduleList = widget<QComboBox>(editor, "moduleList");
                auto *channelList = widget<QComboBox>(editor, "channelList");
                if (!moduleList || !channelList)
                    return 0;
                modules = items(moduleList);
                channels = items(channelList);
                channelList->setCurrentIndex(1);
                chosen = widget<QLineEdit>(editor, "tagNameEdit")->text();
                // The table goes on refreshing while the editor is open.
                WemClock::advance(500);
                return pressOk(editor);
            });
            opened->prmEdit();
            // Gives the dialog the refresh that sends the change. It has to happen before the
            // return, which closes the dialog.
            WemClock::advance(500);
            return 0;
        });
        QCOMPARE(VisUnitSettingsDlg::showForUnit(plant.unit, &panel), 0);
        QCOMPARE(modals.seen().size(), 2);
        QCOMPARE(title, QString("Свойства оборудования: Silo 4"));
        QCOMPARE(parent, &panel);
        // It is -1 if the text was not found, and row 0 is the heading, so a correct hit is above
        // zero.
        QVERIFY(channelRow > 0);
        // Only the rows whose tags the provider has show; the heading always does.
        QCOMPARE(shown, QStringList({"Канал управления 1=M1.DI1", "Время запуска, с=12"}));
        QVERIFY(hidden > 0);
        QCOMPARE(modules, QStringList({"M1 (first)"}));
        QCOMPARE(channels, QStringList({"DI1", "DI2 (spare)"}));
        QCOMPARE(chosen, QString("M1.DI2"));

        // The dialog is gone, and the change went out once at its next tick.
        QVERIFY(!opened);
        QCOMPARE(plant.provider.writes().size(), 1);
        QCOMPARE(plant.provider.writes().first().name, QString("Line.MCHB_K1_Channel1"));
        QCOMPARE(plant.provider.writes().first().value, QVariant("M1.DI2"));

        // The dialog's refresh is gone with it.
        plant.provider.clearWrites();
        // Four periods after the dialog has gone: a timer left running would show up here as a
        // write or a crash.
        WemClock::advance(2000);
        QVERIFY(plant.provider.writes().isEmpty());
    }

    void showForUnitWithoutUnitOpensNothing()
    {
        ModalScript modals;
        // Without a unit there is nothing to show, and the caller gets the same result as for a
        // dialog that was cancelled.
        QCOMPARE(VisUnitSettingsDlg::showForUnit(nullptr, nullptr), int(QDialog::Rejected));
        QVERIFY(modals.seen().isEmpty());
    }

    void parentClosedWhileOpen()
    {
        EquipmentPlant plant;
        plant.add(new EqMCHB);
        plant.run();
        // Made with new because it is deleted in the middle of the call below.
        auto *panel = new QWidget;
        ModalScript modals;
        modals.answer([&](QDialog *) {
            // The dialog is a child of the panel, so this destroys it while its own modal call is
            // still running. After that call showForUnit() may no longer touch the dialog.
            delete panel;
            return 1;
        });
        // The answer ends with 1, which would be Accepted, yet the result must be Rejected because
        // the dialog did not live to give one.
        QCOMPARE(VisUnitSettingsDlg::showForUnit(plant.unit, panel), int(QDialog::Rejected));
        // Two periods, in which no refresh may reach the deleted dialog.
        WemClock::advance(1000);
    }
};

// The class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// below it; without that the test's meta-object would be undefined at link time.
WEM_TEST_MAIN(TestVisUnitSettingsDlg)
#include "tst_visunitsettingsdlg.moc"
