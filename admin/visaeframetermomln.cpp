/*
 * Searches a line for sensor codes and shows the reply of one chosen sensor, handing the serial
 * exchanges as jobs to m_bench. searchSensors and measureSensor open the port, which sets m_busy
 * and disables the buttons and the list, and then post two lambdas: one does the exchange, the
 * other takes its result. finish undoes what openPort did and must follow each successful open.
 * The module supplies the port name, the requests and transact. Selecting a list item fills the
 * sensor field and starts a measurement.
 */
#include "admin/visaeframetermomln.h"

#include "core/captionitem.h"
#include "core/filetext.h"
#include "core/vismessagedialog.h"
#include "providers/comm/comport.h"
#include "providers/comm/cpmtermomln.h"
#include "providers/comm/serialbenchthread.h"
#include "providers/comm/serialline.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include <cctype>
#include <memory>

namespace {
// A byte beyond the reply counts as 0.
quint8 byteAt(const QByteArray &bytes, int i)
{
    // The cast keeps a byte such as 0xF0 at 240, where a signed char would give -16.
    return i < bytes.size() ? quint8(bytes.at(i)) : 0;
}
// The wait in milliseconds between the sensor command and the request for its result.
constexpr int measureMs = 1000;
const QStringList fieldLabels = {"Датчик ", "Темпер.(мл)", "Темпер.(ст)", "TH", "TL", "CONFIG", "R6", "R7", "R8", "CRC"};
// Field i + 1 shows the reply's data byte scratchData[i].
constexpr int scratchData[9] = {1, 0, 2, 3, 5, 4, 7, 6, 9};
} // namespace

VisAEFrameTermoMLN::VisAEFrameTermoMLN(QWidget *parent)
    : QFrame(parent)
    , m_line(new QSpinBox)
    , m_list(new QListWidget)
    , m_sensor(new QLineEdit)
    , m_search(new QPushButton(QStringLiteral("Пописк")))
    , m_config(new QPushButton(QStringLiteral("Конфиг.")))
    , m_bench(new SerialBenchThread(this))
{
    setFrameStyle(QFrame::Box | QFrame::Sunken);
    m_line->setRange(0, 11);
    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(20);
    auto *lineRow = new QHBoxLayout;
    lineRow->addWidget(new QLabel(QStringLiteral("Линия")));
    lineRow->addWidget(m_line);
    grid->addLayout(lineRow, 0, 0);
    grid->addWidget(m_list, 1, 0, 10, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_search);
    buttons->addWidget(m_config);
    grid->addLayout(buttons, 11, 0);
    // Row 0 is the sensor code, rows 1 to 9 the reply's bytes. m_sensor is left out of m_fields
    // here and put in front after the loop, so that m_fields and fieldLabels share their indexes.
    for (int i = 0; i < fieldLabels.size(); ++i) {
        QLineEdit *field = i == 0 ? m_sensor : new QLineEdit;
        if (i > 0)
            m_fields.append(field);
        grid->addWidget(new QLabel(fieldLabels.at(i)), i, 1);
        grid->addWidget(field, i, 2);
    }
    m_fields.prepend(m_sensor);
    // These indexes count m_sensor as 0, so the loop must follow the prepend. The sensor code and
    // fields 3 to 5 stay editable.
    for (int i : {1, 2, 6, 7, 8, 9})
        m_fields.at(i)->setReadOnly(true);
    grid->addWidget(new QWidget, 10, 1, 1, 2);
    connect(m_search, &QPushButton::clicked, this, &VisAEFrameTermoMLN::searchSensors);
    connect(m_config, &QPushButton::clicked, this, &VisAEFrameTermoMLN::sensorsFromConfig);
    connect(m_list, &QListWidget::currentItemChanged, this, &VisAEFrameTermoMLN::sensorChanged);
}

VisAEFrameTermoMLN::~VisAEFrameTermoMLN()
{
    // Jobs are cancelled before the port they use is closed.
    m_bench->cancelJobs();
    m_bench->closePort();
}

void VisAEFrameTermoMLN::setModule(CpmTermoMLN *module)
{
    // A running exchange belongs to the former module, so it is cancelled before the pointer
    // changes. Setting the same module again leaves it running.
    if (module != m_module)
        cancel();
    m_module = module;
}

void VisAEFrameTermoMLN::cancel()
{
    if (!m_busy)
        return;
    // finish is called here and not left to a job's callback, so the buttons work again at once.
    m_bench->cancelJobs();
    finish();
}

void VisAEFrameTermoMLN::warn(const QString &text)
{
    VisMessageDialog::warning(text, QString(), this);
}

bool VisAEFrameTermoMLN::openPort()
{
    // m_busy is set only after the last check has passed, so a false return leaves the controls as
    // they were and calls for no finish.
    if (!m_module) {
        warn(QStringLiteral("Модуль не найден."));
        return false;
    }
    ComPort *port = m_module->comPort();
    if (!port) {
        warn(QStringLiteral("Порт не найден."));
        return false;
    }
    // The line's own thread would answer in between: the port is not shared.
    if (port->isOpen()) {
        warn(QStringLiteral("Порт %1 занят линией \"%2\".")
                 .arg(filetext::cut(port->portName()), filetext::cut(port->objectName())));
        return false;
    }
    QString error;
    if (!m_bench->openPort(port->portName(), &error)) {
        qDebug() << "MLN frame:" << error;
        warn(QStringLiteral("Ошибка открытия порта."));
        return false;
    }
    m_busy = true;
    m_search->setEnabled(false);
    m_config->setEnabled(false);
    m_list->setEnabled(false);
    return true;
}

void VisAEFrameTermoMLN::finish()
{
    m_bench->closePort();
    m_busy = false;
    m_search->setEnabled(true);
    m_config->setEnabled(true);
    m_list->setEnabled(true);
}

void VisAEFrameTermoMLN::searchSensors()
{
    if (m_busy)
        return;
    // If a row was current, clearing the list runs sensorChanged with no current item, which
    // empties the fields.
    m_list->clear();
    m_found.clear();
    if (!openPort())
        return;
    // Only this step passes true; searchStep passes false for each later sensor.
    searchStep(true);
}

void VisAEFrameTermoMLN::searchStep(bool first)
{
    // The job works on copies: a QPointer that turns null if the module is deleted, the line as it
    // stood when the step began, and a buffer shared by both lambdas, which outlives this call.
    QPointer<CpmTermoMLN> module = m_module;
    const int line = m_line->value();
    auto reply = std::make_shared<QByteArray>();
    m_bench->post(
        [module, line, first, reply](QSerialPort *port) {
            if (!module || !port)
                return false;
            QByteArray request;
            module->makeLineCommandRequest(request, line, first);
            // A true result of transact counts as failure. After a success the same array holds
            // the answer, which is why request is copied to reply below.
            if (module->transact(port, request))
                return false;
            SerialLine::pause(CpmTermoMLN::settleMs);
            module->makeRomRequest(request, line);
            if (module->transact(port, request))
                return false;
            *reply = request;
            return true;
        },
        this,
        [this, reply](bool ok) {
            if (!ok) {
                finish();
                warn(QStringLiteral("Ошибка выполнения запроса."));
                return;
            }
            std::array<quint8, 8> code{};
            // The bytes of each pair are swapped: reply bytes 3 and 4 go to code[1] and code[0],
            // bytes 9 and 10 to code[7] and code[6].
            for (int k = 0; k < 4; ++k) {
                code[size_t(2 * k + 1)] = byteAt(*reply, 3 + 2 * k);
                code[size_t(2 * k)] = byteAt(*reply, 4 + 2 * k);
            }
            m_code = code;
            // A repeated code means the module went round the line again.
            if (code[0] == 0 || m_found.contains(code)) {
                // A zero in code[0] also ends the search; a reply too short to hold byte 4 gives
                // that zero through byteAt.
                finish();
                return;
            }
            m_found.append(code);
            m_list->addItem(codeText(code));
            // The cap ends a search whose codes neither repeat nor start with zero.
            if (m_found.size() >= maxCodes) {
                finish();
                return;
            }
            // Called only after this code is stored, so the next step's repeat check sees all
            // earlier ones.
            searchStep(false);
        });
}

void VisAEFrameTermoMLN::sensorsFromConfig()
{
    // Configured codes are added below those already listed and do not enter m_found, so they play
    // no part in the search's repeat check. No port is opened.
    if (!m_module)
        return;
    // The codes come from the project file: shown within the display bound, read back
    // whole.
    for (const QString &code : m_module->sens00())
        m_list->addItem(new CaptionListItem(code));
}

void VisAEFrameTermoMLN::sensorChanged()
{
    QListWidgetItem *item = m_list->currentItem();
    if (!item) {
        for (QLineEdit *field : qAsConst(m_fields))
            field->clear();
        return;
    }
    // Set before measuring, because measureSensor parses the code from this field.
    m_sensor->setText(item->data(Qt::EditRole).toString());
    measureSensor();
}

// Reads the text form that codeText writes. A false return may leave part of code filled, so the
// caller must not use it then.
bool VisAEFrameTermoMLN::parseCode(const QString &text, std::array<quint8, 8> &code)
{
    // Spaces are dropped wherever they stand, so "28 FF" and "28FF" read alike; exactly 16
    // characters must remain.
    QString digits = text.simplified();
    digits.remove(QLatin1Char(' '));
    if (digits.size() != 16)
        return false;
    // The text starts with the highest byte: i = 7 reads characters 0 and 1, i = 0 reads 14 and
    // 15.
    for (int i = 7; i >= 0; --i) {
        bool ok = false;
        const int value = digits.mid(14 - 2 * i, 2).toInt(&ok, 16);
        // toInt accepts a sign, so a pair such as "+5" would pass it; testing both characters
        // turns it away.
        const QChar a = digits.at(14 - 2 * i);
        const QChar b = digits.at(15 - 2 * i);
        if (!ok || !isxdigit(a.toLatin1()) || !isxdigit(b.toLatin1()))
            return false;
        code[size_t(i)] = quint8(value);
    }
    return true;
}

QString VisAEFrameTermoMLN::codeText(const std::array<quint8, 8> &code)
{
    QStringList bytes;
    // The width of 2 with zero fill writes 5 as "05"; parseCode relies on it when it counts 16
    // digits.
    for (int i = 7; i >= 0; --i)
        bytes << QStringLiteral("%1").arg(code[size_t(i)], 2, 16, QLatin1Char('0')).toUpper();
    return bytes.join(QLatin1Char(' '));
}

void VisAEFrameTermoMLN::measureSensor()
{
    if (m_busy)
        return;
    std::array<quint8, 8> code{};
    // A bad code is reported only when there is a module with a port. Otherwise openPort names
    // what is missing and returns false, so an unparsed code is not sent.
    if (m_module && m_module->comPort() && !parseCode(m_sensor->text(), code)) {
        warn(QStringLiteral("Неверный номера датчика."));
        return;
    }
    if (!openPort())
        return;
    QPointer<CpmTermoMLN> module = m_module;
    const int line = m_line->value();
    auto reply = std::make_shared<QByteArray>();
    // The code is captured by value, so a later edit of the field does not alter a measurement
    // under way.
    m_bench->post(
        [module, line, code, reply](QSerialPort *port) {
            if (!module || !port)
                return false;
            QByteArray request;
            module->makeSensorCommandRequest(request, line, code.data());
            if (module->transact(port, request))
                return false;
            SerialLine::pause(measureMs);
            module->makeResultRequest(request, line);
            if (module->transact(port, request))
                return false;
            *reply = request;
            return true;
        },
        this,
        [this, reply](bool ok) {
            // Comes before any message, so the port is closed and the controls are back while the
            // warning is open.
            finish();
            if (!ok) {
                warn(QStringLiteral("Ошибка выполнения запроса."));
                return;
            }
            sensorShowScratch(*reply);
        });
}

bool VisAEFrameTermoMLN::sensorShowScratch(QByteArray &reply)
{
    qDebug() << "MLN scratchpad" << reply.toHex(' ');
    // Data starts at reply byte 3: field 1 shows byte 4, field 2 byte 3 and field 9 byte 12. A
    // byte the reply lacks shows as "00".
    for (int i = 0; i < 9; ++i)
        m_fields.at(i + 1)->setText(
            QStringLiteral("%1").arg(byteAt(reply, 3 + scratchData[i]), 2, 16, QLatin1Char('0')).toUpper());
    return true;
}
