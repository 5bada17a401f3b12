/*
 * Plays serial modules on pseudo-terminals: a configuration text becomes lines with modules,
 * start() opens a pair per line, and one thread polls the master ends. serveLine() feeds each byte
 * through the line's parser, finds the module addressed, builds its answer and writes it once the
 * lock is released. Callers on other threads change the same modules, so m_mutex guards module and
 * parser state. The configuration has to be loaded before start(), because the thread takes its
 * list of lines once, when it begins.
 */
#include "tools/modulesim/modulesim.h"

#include "core/cp1251.h"
#include "core/wemclock.h"
#include "providers/comm/modbusframe.h"
#include "providers/comm/moduleframe.h"

#include <QFile>
#include <QMutexLocker>
#include <QThread>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Eight bytes of eight bits in the frames. The loops, the wiring tables and the arrays in Module
// rely on it.
constexpr int simChannels = 64;
constexpr int simThermoLines = 12;
// Raw code of an ST5 reading: the converter's full scale times R / (R + 475).
constexpr double simSt5Scale = 60000.0;
// What an unknown MLN sensor reads (the power-on value of such sensors).
constexpr qint16 simMlnUnknown = 85 * 16;

// The wiring of the input modules, written as the module's makers give it: logical
// channel 8g + k sits at physical position 8 m[k] + s[g].
int simPhysical(int logical)
{
    // Both tables hold each of 0 to 7 once, so no two channels share a position. Logical channel 8
    // has k = 0 and g = 1 and sits at 8 * 3 + 2 = 26.
    static const int m[8] = {3, 0, 1, 2, 6, 4, 7, 5};
    static const int s[8] = {0, 2, 1, 4, 3, 5, 6, 7};
    return 8 * m[logical % 8] + s[logical / 8];
}

// The inverse of simPhysical(), found by search so that the wiring is written down only once:
// position 26 gives channel 8. Positions 0 to 63 always have a channel; -1 is left for anything
// else.
int simLogical(int physical)
{
    for (int ch = 0; ch < simChannels; ++ch) {
        if (simPhysical(ch) == physical)
            return ch;
    }
    return -1;
}

// False is returned both for "off" and for a word that is neither, so the caller has to look at
// *ok before using the result.
bool simFlag(const QString &word, bool *ok)
{
    *ok = true;
    if (word == QLatin1String("on") || word == QLatin1String("1"))
        return true;
    if (word == QLatin1String("off") || word == QLatin1String("0"))
        return false;
    *ok = false;
    return false;
}

int simNumber(const QString &word, bool *ok)
{
    // "0x1F" and "31" both give 31. The explicit base 10 keeps a leading zero from meaning octal:
    // "010" is ten.
    return word.startsWith(QLatin1String("0x")) ? word.mid(2).toInt(ok, 16) : word.toInt(ok, 10);
}

// Reads 16 hex digits written highest byte first and stores them lowest byte first:
// "2800000000000010" gives code[7] = 0x28 and code[0] = 0x10. On failure the array may be partly
// filled and must not be used.
bool simParseCode(const QString &text, quint8 code[8])
{
    QString digits = text;
    digits.remove(QLatin1Char(' '));
    if (digits.size() != 16)
        return false;
    for (int k = 0; k < 8; ++k) {
        bool ok = false;
        code[7 - k] = quint8(digits.mid(2 * k, 2).toUInt(&ok, 16));
        if (!ok)
            return false;
    }
    return true;
}

// The master end does not block, so a full buffer shows as EAGAIN; the loop then waits a little
// and goes on where it stopped. After any other error the rest of the bytes is dropped.
void simWriteAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN) {
                QThread::usleep(200);
                continue;
            }
            return;
        }
        done += n;
    }
}

} // namespace

// One structure for every kind of module; the fields of the other kinds keep their defaults. The
// serving thread and the public functions both use it, under m_mutex.
struct ModuleSim::Module
{
    Kind kind = Dat;
    quint8 address = 1;
    QString id;
    // Fault switches, applied while an answer is built or sent. Silence and splitting also affect
    // the answer to the finder, a short, long or badly summed answer does not, and noCr affects
    // nothing else.
    bool silent = false;
    bool shortAnswer = false;
    bool longAnswer = false;
    bool badSum = false;
    bool split = false;
    bool noCr = false;
    // Counts requests a silent module leaves unanswered too, and complete framed writes whose sum
    // is wrong.
    int requests = 0;
    // Input channels stuck at a level: -1 mended, else 0 or 1.
    int stuck[simChannels];
    // dout: the frame's eight output bytes as sent, and the frequency; the addresses
    // whose inputs it drives.
    QByteArray doutBytes = QByteArray(8, '\0');
    quint16 frequency = 0;
    QList<int> drives;
    // dio
    quint8 outputs[8] = {};
    // The time, on WemClock::elapsedMs(), at which each output last flipped; simDioInput()
    // measures the feedback delay from it.
    qint64 changedAt[simChannels] = {};
    int riseMs = 0;
    int holdMs = 0;
    quint8 dioState = 0;
    // st5
    double temps[simThermoLines][6] = {};
    // While set, the line answers with codes[] as given instead of codes worked out from temps.
    // The "codes" command sets it and setTemperature() clears it.
    bool rawCodes[simThermoLines] = {};
    quint16 codes[simThermoLines][8] = {};
    quint16 lineState = 0;
    // mln
    struct Sensor
    {
        // Lowest byte first, the same order as selected, so the two can be compared byte by byte.
        quint8 code[8];
        double temp;
    };
    QList<Sensor> sensors[simThermoLines];
    bool busy[simThermoLines] = {};
    quint8 selected[simThermoLines][8] = {};
    // Counts from one: 0 before a search, n while sensor n - 1 of the line is being shown.
    int searchIndex[simThermoLines] = {};

    // A zeroed array would mean that every channel is stuck at 0, so the mended state has to be
    // filled in.
    Module()
    {
        for (int &s : stuck)
            s = -1;
    }
};

// Holds the parser's state between reads, because a frame may arrive in several pieces. Lines are
// shared: the serving thread keeps its own references, so replacing the configuration does not
// free a line it is using.
struct ModuleSim::Line
{
    QString name;
    QList<std::shared_ptr<Module>> modules;
    int master = -1;
    int slave = -1;
    QString path;
    // Every byte read from the station, faulty frames included; it grows until clearReceived().
    QByteArray received;
    qint64 sent = 0;
    // The parser.
    enum Phase { Idle, Start, RequestEscaped, Payload, Ident, Modbus };
    // Idle waits for a start byte or a Modbus address, Start for the request byte, RequestEscaped
    // for its second half. Payload, Ident and Modbus gather a framed write, a finder request and a
    // Modbus frame in buffer.
    Phase phase = Idle;
    ModuleFrame::Unescaper unescaper;
    // Points into modules, which does not change once the configuration is loaded. Set on entering
    // Payload.
    Module *writeTarget = nullptr;
    // Counted after unescaping, with the sum byte included.
    int payloadSize = 0;
    QByteArray buffer;
};

namespace {

using SimModule = ModuleSim::Module;
using SimLine = ModuleSim::Line;

// A stuck channel wins over the wiring, and the first output module that drives this address
// decides for the rest. *freq is other than 0 only for an input switched on by such a module.
bool simInputOn(const SimModule &m, const QList<std::shared_ptr<SimModule>> &modules, int logical, quint16 *freq)
{
    *freq = 0;
    if (m.stuck[logical] >= 0)
        return m.stuck[logical] == 1;
    for (const auto &d : modules) {
        if (d->kind != ModuleSim::Dout || !d->drives.contains(m.address))
            continue;
        // Output bit n travels as bit 63 - n of the frame's bytes.
        const int bit = 63 - logical;
        // Channel 0 is bit 63, which is byte 7 with mask 0x80; channel 63 is bit 0, which is byte
        // 0 with mask 0x01.
        if (quint8(d->doutBytes.at(bit / 8)) & (1u << (bit % 8))) {
            *freq = d->frequency;
            return true;
        }
        return false;
    }
    // Not wired: a healthy idle input.
    return true;
}

quint8 simDatCode(quint16 freq)
{
    if (freq == 0)
        return 0;
    // 200 gives (20000 - 4000) / 141 = 113.5, rounded from 113.47 to 113; 1000 and above give 0.
    // At 100 and below the limit 255 is reached, the byte that simFramedAnswer() also sends for a
    // channel that is off.
    const long b = std::lround((4000000.0 / freq - 4000.0) / 141.0);
    return quint8(qBound(0L, b, 255L));
}

// The top bit is kept for "off", so every "on" value has to stay within 0 to 127: 3 gives 12, 4
// gives 16, 50 gives 66, and from 111 upwards the result stays at 127.
quint8 simRksByte(bool on, quint16 freq)
{
    if (!on)
        return 0x80;
    if (freq == 0)
        return 0;
    if (freq <= 4)
        return quint8(4 * freq);
    return quint8(qMin(freq + 16, 127));
}

// The input shows the opposite of its output until the delay has passed. With a rise of 100 ms and
// an output switched on at 1000, the input is still off at 1050 and on from 1100. Switching off
// waits for holdMs instead.
bool simDioInput(const SimModule &m, int ch, qint64 now)
{
    if (m.stuck[ch] >= 0)
        return m.stuck[ch] == 1;
    const bool out = m.outputs[ch / 8] & (1u << (ch % 8));
    const qint64 age = now - m.changedAt[ch];
    const int delay = out ? m.riseMs : m.holdMs;
    return age >= delay ? out : !out;
}

quint16 simSt5Code(double ohms)
{
    // 53.2 ohms, an ST5 sensor at 0 degrees, give 60000 * 53.2 / 528.2, rounded to 6043.
    return quint16(std::lround(simSt5Scale * ohms / (ohms + 475.0)));
}

// The answer's logical bytes for a framed read, or empty when the module has none.
QByteArray simFramedAnswer(SimModule &m, const QList<std::shared_ptr<SimModule>> &modules, quint8 code)
{
    // code is the request byte less the module's address. An empty result means the request is not
    // for this module, and serveLine() then tries the next one.
    QByteArray data;
    bool withSum = true;
    if (m.kind == ModuleSim::Dat && code == 0xA0) {
        // One bit per physical position, set when the input is off: position 26 is byte 3, mask
        // 0x04. The frequency is not used here.
        data.fill('\0', 8);
        for (int p = 0; p < simChannels; ++p) {
            quint16 f;
            if (!simInputOn(m, modules, simLogical(p), &f))
                data[p / 8] = char(quint8(data.at(p / 8)) | (1u << (p % 8)));
        }
    } else if ((m.kind == ModuleSim::Dat || m.kind == ModuleSim::Rks) && code >= 0x20 && code <= 0x80
               && code % 0x20 == 0) {
        // Codes 0x20, 0x40, 0x60 and 0x80 select 16 positions each: 0x60 gives g = 2, positions 32
        // to 47.
        const int g = code / 0x20 - 1;
        for (int i = 0; i < 16; ++i) {
            quint16 f;
            const bool on = simInputOn(m, modules, simLogical(16 * g + i), &f);
            if (m.kind == ModuleSim::Dat)
                data.append(char(on ? simDatCode(f) : 255));
            else
                data.append(char(simRksByte(on, f)));
        }
    } else if (m.kind == ModuleSim::Dio && (code == 0x40 || code == 0x80)) {
        // Read once, so that all 64 inputs are judged at the same moment.
        const qint64 now = WemClock::elapsedMs();
        for (int i = 0; i < 8; ++i) {
            quint8 byte = 0;
            for (int k = 0; k < 8; ++k) {
                if (simDioInput(m, 8 * i + k, now))
                    byte |= quint8(1u << k);
            }
            data.append(char(byte));
        }
        // Both reads are nine bytes long: 0x40 ends in the sum, 0x80 in a zero byte instead.
        if (code == 0x80) {
            data.append('\0');
            withSum = false;
        }
    } else if (m.kind == ModuleSim::Dio && code == 0x60) {
        data = QByteArray(5, '\0');
        data[0] = char(m.dioState);
        withSum = false;
    } else {
        return QByteArray();
    }
    // The sum covers the address and the data before escaping. The bad-sum switch makes it wrong
    // by one; answers without a sum are not touched by it, and Modbus answers are spoiled in
    // serveLine().
    if (withSum)
        data.append(char(ModuleFrame::sum(m.address, data) + (m.badSum ? 1 : 0)));
    return data;
}

// Expects a complete frame whose check has already passed, which also makes the fixed positions
// read here valid. Registers the module does not have read as 0.
QByteArray simModbusAnswer(SimModule &m, const QByteArray &request)
{
    const quint8 function = quint8(request.at(1));
    const quint16 reg = ModbusFrame::wordAt(request, 2);
    const quint16 count = ModbusFrame::wordAt(request, 4);
    QVector<quint16> words;
    if (function == ModbusFrame::readHolding) {
        for (int i = 0; i < count; ++i) {
            const int r = reg + i;
            quint16 w = 0;
            if (m.kind == ModuleSim::St5) {
                // The state words start right behind the codes: 12 lines of 8 registers take 96,
                // or 0x60. Every line reports the same word.
                if (r >= 0x1060 && r < 0x1060 + simThermoLines) {
                    w = m.lineState;
                } else if (r >= 0x1000 && r < 0x1000 + 8 * simThermoLines) {
                    const int line = (r - 0x1000) / 8;
                    const int k = (r - 0x1000) % 8;
                    // Codes set by hand come first. Otherwise 0 to 5 are the sensors, where 50
                    // degrees make 64.595 ohms and the code 7183, and the last two answer for
                    // fixed resistances of 41.2 and 80.6 ohms.
                    if (m.rawCodes[line])
                        w = m.codes[line][k];
                    else if (k < 6)
                        w = simSt5Code(53.0 * (1.0 + 0.0043 * m.temps[line][k]) + 0.2);
                    else
                        w = simSt5Code(k == 6 ? 41.2 : 80.6);
                }
            } else if (m.kind == ModuleSim::Mln && r >= 0x1000 && r < 0x1000 + 11 * simThermoLines) {
                const int line = (r - 0x1000) / 11;
                const int k = (r - 0x1000) % 11;
                if (k == 0) {
                    w = m.busy[line] ? 1 : 0;
                } else if (k >= 2 && k <= 5) {
                    // Before a search, or once it has gone past the last sensor, the four code
                    // words stay 0.
                    const int found = m.searchIndex[line] - 1;
                    if (found >= 0 && found < m.sensors[line].size()) {
                        const quint8 *c = m.sensors[line].at(found).code;
                        const int j = k - 2;
                        // The lowest pair of bytes goes into the first register: code
                        // 2800000000000010 reads as 0x0010, 0, 0, 0x2800.
                        w = quint16((c[2 * j + 1] << 8) | c[2 * j]);
                    }
                } else if (k == 6) {
                    qint16 value = simMlnUnknown;
                    // The selected code is looked up at each reading, so a temperature changed
                    // meanwhile shows at once. Values are in sixteenths of a degree: 21.5 gives
                    // 344, and -0.5 gives -8, sent as 0xFFF8.
                    for (const auto &s : qAsConst(m.sensors[line])) {
                        if (memcmp(s.code, m.selected[line], 8) == 0)
                            value = qint16(std::lround(s.temp * 16.0));
                    }
                    w = quint16(value);
                }
            }
            words.append(w);
        }
        QByteArray answer;
        answer.append(char(m.address));
        answer.append(char(function));
        answer.append(char(2 * count));
        // High byte first: 344 goes out as 0x01 0x58.
        for (quint16 w : qAsConst(words)) {
            answer.append(char(w >> 8));
            answer.append(char(w & 0xFF));
        }
        return ModbusFrame::withCrc(answer);
    }
    // A write acts only on offset 1 of an MLN line, its command register; the rest is merely
    // acknowledged below.
    if (function == ModbusFrame::writeMultiple && m.kind == ModuleSim::Mln && reg >= 0x1000) {
        const int line = (reg - 0x1000) / 11;
        if (line < simThermoLines && (reg - 0x1000) % 11 == 1) {
            // The first data word comes after seven bytes: address, function, two of register, two
            // of count and the byte count.
            const quint16 command = ModbusFrame::wordAt(request, 7);
            if (command == 2 && count == 5) {
                // Undoes the packing used when a found code is read, so the station can send back
                // the words it got from the search.
                for (int j = 0; j < 4; ++j) {
                    const quint16 w = ModbusFrame::wordAt(request, 9 + 2 * j);
                    m.selected[line][2 * j + 1] = quint8(w >> 8);
                    m.selected[line][2 * j] = quint8(w & 0xFF);
                }
            } else if (command == 3) {
                // Command 3 goes to the first sensor and command 4 to the next one; the code
                // registers then show it.
                m.searchIndex[line] = 1;
            } else if (command == 4) {
                ++m.searchIndex[line];
            }
        }
    }
    // The acknowledgement repeats address, function, register and count, the first six bytes,
    // under a new check.
    return ModbusFrame::withCrc(request.left(6));
}

} // namespace

ModuleSim::ModuleSim() = default;

ModuleSim::~ModuleSim()
{
    // A std::thread that is still joinable when destroyed would end the whole program.
    stop();
}

bool ModuleSim::loadConfig(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return parseConfig(QString::fromUtf8(file.readAll()), error);
}

// Builds a new list and puts it in place only when the whole text is sound, so a faulty
// configuration leaves the previous one as it was. Row numbers in messages count from 1 and
// include blank rows and comments.
bool ModuleSim::parseConfig(const QString &text, QString *error)
{
    QList<std::shared_ptr<Line>> lines;
    const QStringList rows = text.split(QLatin1Char('\n'));
    for (int n = 0; n < rows.size(); ++n) {
        const QString row = rows.at(n).section(QLatin1Char('#'), 0, 0).trimmed();
        if (row.isEmpty())
            continue;
        const QStringList w = row.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Returns false so that a fault can be reported and the function left in one statement.
        const auto fail = [&](const QString &why) {
            *error = QStringLiteral("line %1: %2").arg(n + 1).arg(why);
            return false;
        };
        const QString kind = w.at(0).toLower();
        if (kind == QLatin1String("line")) {
            if (w.size() != 2)
                return fail(QStringLiteral("line NAME"));
            auto line = std::make_shared<Line>();
            line->name = w.at(1);
            lines.append(line);
            continue;
        }
        // The index found here is cast to Kind and also picks the default id, so this list, ids[]
        // and the enum must have the same order.
        static const QStringList kinds{"dat", "rks", "dio", "dout", "st5", "mln"};
        const int k = kinds.indexOf(kind);
        if (k < 0)
            return fail(QStringLiteral("unknown item \"%1\"").arg(w.at(0)));
        if (lines.isEmpty())
            return fail(QStringLiteral("a module before the first line"));
        bool ok = false;
        const int address = w.size() > 1 ? simNumber(w.at(1), &ok) : -1;
        if (!ok || address < 0 || address > 255)
            return fail(QStringLiteral("bad address"));
        auto m = std::make_shared<Module>();
        m->kind = Kind(k);
        m->address = quint8(address);
        static const char *const ids[] = {"DAT3", "RKS3", "DIO4", "DOUT", "ST5", "MLN"};
        m->id = QString::fromLatin1(ids[k]);
        for (int i = 2; i < w.size(); ++i) {
            const QString key = w.at(i);
            // Takes the word after the key and moves i onto it, so the loop does not read it as a
            // key. The conditions below test key and kind first, and && keeps i in place when they
            // do not match.
            const auto next = [&](int *value) {
                bool good = false;
                *value = i + 1 < w.size() ? simNumber(w.at(++i), &good) : 0;
                return good;
            };
            int value = 0;
            if (key == QLatin1String("id") && i + 1 < w.size()) {
                m->id = w.at(++i);
            } else if (key == QLatin1String("drives") && m->kind == Dout) {
                while (i + 1 < w.size() && next(&value))
                    m->drives.append(value);
            } else if (key == QLatin1String("rise") && m->kind == Dio && next(&value)) {
                m->riseMs = value;
            } else if (key == QLatin1String("hold") && m->kind == Dio && next(&value)) {
                m->holdMs = value;
            } else if (key == QLatin1String("temp") && m->kind == St5 && i + 1 < w.size()) {
                const double t = w.at(++i).toDouble(&ok);
                if (!ok)
                    return fail(QStringLiteral("bad temperature"));
                for (auto &line : m->temps)
                    for (double &s : line)
                        s = t;
            } else if (key == QLatin1String("sensor") && m->kind == Mln && i + 3 < w.size()) {
                // LINE, CODE and T are read by their offsets and skipped together at the end, as
                // in "sensor 0 2800000000000010 21.5".
                const int sline = w.at(i + 1).toInt(&ok);
                Module::Sensor sensor;
                if (!ok || sline < 0 || sline >= simThermoLines || !simParseCode(w.at(i + 2), sensor.code))
                    return fail(QStringLiteral("sensor LINE CODE T"));
                sensor.temp = w.at(i + 3).toDouble(&ok);
                if (!ok)
                    return fail(QStringLiteral("bad temperature"));
                m->sensors[sline].append(sensor);
                i += 3;
            } else {
                return fail(QStringLiteral("unknown or incomplete \"%1\"").arg(key));
            }
        }
        // A module belongs to the last line named above it. The order of the rows is also the
        // order in which serveLine() asks the modules.
        lines.last()->modules.append(m);
    }
    QMutexLocker lock(&m_mutex);
    m_lines = lines;
    return true;
}

// Opens a pair for each line, then starts the thread. On failure the pairs already opened stay
// recorded in their lines, and stop() closes them.
bool ModuleSim::start(QString *error)
{
    QMutexLocker lock(&m_mutex);
    for (const auto &line : qAsConst(m_lines)) {
        char name[256] = {};
        // Both ends are kept: with the slave held open here, the master does not see a hang-up
        // whenever the station closes its port.
        if (::openpty(&line->master, &line->slave, name, nullptr, nullptr) != 0) {
            *error = QStringLiteral("openpty: %1").arg(QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
        // Raw until the station sets the line up itself, so nothing is echoed back.
        termios raw;
        if (::tcgetattr(line->slave, &raw) == 0) {
            ::cfmakeraw(&raw);
            ::tcsetattr(line->slave, TCSANOW, &raw);
        }
        ::fcntl(line->master, F_SETFL, ::fcntl(line->master, F_GETFL) | O_NONBLOCK);
        line->path = QString::fromLocal8Bit(name);
    }
    // Lets stop() wake the thread out of poll() at once.
    if (::pipe(m_wakePipe) != 0) {
        *error = QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    // Cleared before the thread begins; after an earlier stop() it would leave its loop
    // immediately.
    m_stopping = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

// Ends the thread before closing anything, since it polls these descriptors. May be called again,
// or without a start: there is then no thread to join, and descriptors at -1 are skipped.
void ModuleSim::stop()
{
    if (m_thread.joinable()) {
        m_stopping = true;
        const char wake = 1;
        (void)::write(m_wakePipe[1], &wake, 1);
        m_thread.join();
    }
    for (int &fd : m_wakePipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    // Taken only after the join: serveLine() needs this lock, so holding it while waiting for the
    // thread would block both.
    QMutexLocker lock(&m_mutex);
    for (const auto &line : qAsConst(m_lines)) {
        if (line->master >= 0)
            ::close(line->master);
        if (line->slave >= 0)
            ::close(line->slave);
        line->master = line->slave = -1;
    }
}

QStringList ModuleSim::lineNames() const
{
    QMutexLocker lock(&m_mutex);
    QStringList names;
    for (const auto &line : m_lines)
        names.append(line->name);
    return names;
}

// The caller must hold m_mutex, and the pointer is good only while the configuration stays in
// place. Of two lines with one name the first is found.
ModuleSim::Line *ModuleSim::findLine(const QString &name) const
{
    for (const auto &line : m_lines) {
        if (line->name == name)
            return line.get();
    }
    return nullptr;
}

QString ModuleSim::slavePath(const QString &name) const
{
    QMutexLocker lock(&m_mutex);
    const Line *line = findLine(name);
    // Empty for an unknown line, and before start() has opened the pair.
    return line ? line->path : QString();
}

QList<int> ModuleSim::addresses(const QString &name) const
{
    QMutexLocker lock(&m_mutex);
    QList<int> list;
    if (const Line *line = findLine(name)) {
        for (const auto &m : line->modules)
            list.append(m->address);
    }
    return list;
}

void ModuleSim::run()
{
    QList<std::shared_ptr<Line>> lines;
    {
        QMutexLocker lock(&m_mutex);
        // Copied once under the lock, so polling needs none; the shared pointers keep these lines
        // alive.
        lines = m_lines;
    }
    QVector<pollfd> fds;
    // The wake pipe takes place 0, so the line of fds[i] is lines[i - 1] below.
    fds.append(pollfd{m_wakePipe[0], POLLIN, 0});
    for (const auto &line : lines)
        fds.append(pollfd{line->master, POLLIN, 0});
    while (!m_stopping) {
        // A timeout and an interrupted call both lead back to the test of m_stopping.
        if (::poll(fds.data(), nfds_t(fds.size()), 100) <= 0)
            continue;
        // The wake byte is never read: it only has to end poll(), and m_stopping ends the loop.
        for (int i = 1; i < fds.size(); ++i) {
            if (fds[i].revents & POLLIN)
                serveLine(*lines.at(i - 1));
            else if (fds[i].revents & (POLLHUP | POLLERR))
                QThread::msleep(1); // nobody has the slave open; the slave we hold keeps it alive
        }
    }
}

// Reads what has arrived and runs it through the parser byte by byte under the lock, gathering
// answers. A piece may hold part of a frame or several frames; the phase carries over to the next
// call.
void ModuleSim::serveLine(Line &line)
{
    char in[512];
    const ssize_t n = ::read(line.master, in, sizeof in);
    if (n <= 0)
        return;
    // The two lists run in step: answers[i] came from answering[i].
    QList<QByteArray> answers;
    QList<Module *> answering;
    {
        QMutexLocker lock(&m_mutex);
        line.received.append(in, int(n));
        for (ssize_t i = 0; i < n; ++i) {
            const quint8 b = quint8(in[i]);
            Module *target = nullptr;
            QByteArray answer;
            bool identification = false;
            // Tested before the start byte, which may occur as plain data inside a Modbus frame.
            if (line.phase == Line::Modbus) {
                line.buffer.append(char(b));
                // A read has 8 bytes: address, function, register, count and check. A multiple
                // write has 7 before its data and 2 after, so five words make 9 + 10 = 19; until
                // its byte count is in, 7 are waited for.
                int need = 8;
                if (line.buffer.size() >= 2 && quint8(line.buffer.at(1)) == ModbusFrame::writeMultiple)
                    need = line.buffer.size() >= 7 ? 9 + quint8(line.buffer.at(6)) : 7;
                if (line.buffer.size() < need)
                    continue;
                line.phase = Line::Idle;
                // A frame with a wrong check is dropped without an answer and is not counted.
                if (!ModbusFrame::crcOk(line.buffer))
                    continue;
                for (const auto &m : qAsConst(line.modules)) {
                    if ((m->kind == St5 || m->kind == Mln) && m->address == quint8(line.buffer.at(0)))
                        target = m.get();
                }
                if (target)
                    answer = simModbusAnswer(*target, line.buffer);
            } else if (b == ModuleFrame::startByte && line.phase != Line::Start) {
                // A start byte begins a new request even in the middle of a payload or finder
                // request, so the parser recovers from a broken frame. Inside a payload the same
                // value travels escaped. Right after a start byte it is the request byte itself.
                line.phase = Line::Start;
                line.unescaper.reset();
                continue;
            } else if (line.phase == Line::Ident) {
                line.buffer.append(char(b));
                if (line.buffer.size() < 4)
                    continue;
                line.phase = Line::Idle;
                bool ok = false;
                // The four characters are two hex digits, "M" and a carriage return: "1FM" asks
                // for address 31.
                const int address = QString::fromLatin1(line.buffer.left(2)).toInt(&ok, 16);
                if (!ok || line.buffer.at(2) != 'M' || line.buffer.at(3) != '\r')
                    continue;
                for (const auto &m : qAsConst(line.modules)) {
                    if (m->address == address)
                        target = m.get();
                }
                if (!target || target->id.isEmpty())
                    continue;
                answer = toCp1251(target->id);
                if (!target->noCr)
                    answer.append('\r');
                // Keeps the faults meant for data answers away from this one.
                identification = true;
            } else if (line.phase == Line::Start || line.phase == Line::RequestEscaped) {
                quint8 request = b;
                if (line.phase == Line::Start && b == 0xEF) {
                    line.phase = Line::Ident;
                    line.buffer.clear();
                    continue;
                }
                if (line.phase == Line::Start && b == ModuleFrame::escapeByte) {
                    // An unescaped DIO read whose request byte happens to be 0xAA.
                    bool raw = false;
                    for (const auto &m : qAsConst(line.modules)) {
                        // 0xAA is such a request for address 0x6A with code 0x40, 0x4A with 0x60
                        // or 0x2A with 0x80. Without such a module on the line it opens an escaped
                        // pair.
                        const quint8 code = quint8(b - m->address);
                        raw = raw || (m->kind == Dio && (code == 0x40 || code == 0x60 || code == 0x80));
                    }
                    if (!raw) {
                        line.phase = Line::RequestEscaped;
                        continue;
                    }
                } else if (line.phase == Line::RequestEscaped) {
                    // After the escape byte, 0x00 stands for the start byte and anything else for
                    // the escape byte itself.
                    request = b == 0x00 ? ModuleFrame::startByte : ModuleFrame::escapeByte;
                } else if (line.phase == Line::Start && b == ModuleFrame::startByte) {
                    // A DIO read of a request byte 0x55 goes out unescaped: 0x55 0x55.
                    request = b;
                }
                line.phase = Line::Idle;
                for (const auto &m : qAsConst(line.modules)) {
                    // The request byte is address plus code, modulo 256: 0x45 is code 0x40 for
                    // address 0x05, and 0x10 is code 0x20 for address 0xF0. The first module that
                    // knows its code takes the request.
                    const quint8 code = quint8(request - m->address);
                    // The same code is a write for these two kinds and a read for the input
                    // modules, so the kind has to be tested as well.
                    if (code == 0x20 && (m->kind == Dio || m->kind == Dout)) {
                        line.phase = Line::Payload;
                        line.writeTarget = m.get();
                        // Eight output bytes and the sum, with two frequency bytes in between for
                        // the output module.
                        line.payloadSize = m->kind == Dio ? 9 : 11;
                        line.buffer.clear();
                        line.unescaper.reset();
                        break;
                    }
                    if (m->kind == St5 || m->kind == Mln)
                        continue;
                    const QByteArray data = simFramedAnswer(*m, line.modules, code);
                    if (!data.isEmpty()) {
                        target = m.get();
                        // Escaped only now, after the sum was worked out over the plain bytes.
                        for (char c : data)
                            ModuleFrame::appendEscaped(answer, quint8(c));
                        break;
                    }
                }
                if (line.phase == Line::Payload)
                    continue;
            } else if (line.phase == Line::Payload) {
                quint8 byte;
                // False while b has not yet completed a byte, as with the first half of an escaped
                // pair.
                if (!line.unescaper.take(b, &byte))
                    continue;
                line.buffer.append(char(byte));
                if (line.buffer.size() < line.payloadSize)
                    continue;
                line.phase = Line::Idle;
                Module *m = line.writeTarget;
                ++m->requests;
                // A write with a wrong sum changes no output. Writes are not answered in either
                // case, as target stays null.
                if (!ModuleFrame::sumOk(m->address, line.buffer))
                    continue;
                if (m->kind == Dout) {
                    m->doutBytes = line.buffer.left(8);
                    // High byte first: 0x01 0x2C is 300.
                    m->frequency = quint16((quint8(line.buffer.at(8)) << 8) | quint8(line.buffer.at(9)));
                } else {
                    const qint64 now = WemClock::elapsedMs();
                    for (int ch = 0; ch < simChannels; ++ch) {
                        const quint8 mask = quint8(1u << (ch % 8));
                        const quint8 next = quint8(line.buffer.at(ch / 8));
                        // Only outputs that flip get a new time, so writing the same state again
                        // does not restart a delay.
                        if ((m->outputs[ch / 8] & mask) != (next & mask)) {
                            // An input still on its way follows the new output from now.
                            m->changedAt[ch] = now;
                        }
                    }
                    // Stored after the loop above, which needs the old bits for its comparison.
                    for (int i = 0; i < 8; ++i)
                        m->outputs[i] = quint8(line.buffer.at(i));
                }
                continue;
            } else {
                // Idle: the start of a Modbus frame for one of the line's Modbus modules.
                for (const auto &m : qAsConst(line.modules)) {
                    // A byte that is no Modbus module's address is passed over, and the parser
                    // stays idle.
                    if ((m->kind == St5 || m->kind == Mln) && m->address == b) {
                        line.phase = Line::Modbus;
                        line.buffer = QByteArray(1, char(b));
                    }
                }
                continue;
            }
            if (!target)
                continue;
            // Counted before the silent test, so a test can see that a silent module was asked.
            ++target->requests;
            if (target->silent || answer.isEmpty())
                continue;
            if (!identification) {
                // Changing the last byte breaks the check of a Modbus answer; framed answers had
                // their sum spoiled when they were built.
                if (target->badSum && (target->kind == St5 || target->kind == Mln))
                    answer[answer.size() - 1] = char(answer.at(answer.size() - 1) ^ 0x5A);
                // Works on the escaped bytes, so half of an escaped pair may be what is cut off.
                if (target->shortAnswer)
                    answer.chop(1);
                if (target->longAnswer)
                    answer.append("\x01\x02", 2);
            }
            answers.append(answer);
            answering.append(target);
        }
    }
    // Written outside the lock: a split answer sleeps between its two pieces.
    for (int i = 0; i < answers.size(); ++i) {
        const QByteArray &answer = answers.at(i);
        bool split;
        {
            // Held just for the switch and the counter, so other callers are not kept waiting
            // while the bytes go out.
            QMutexLocker lock(&m_mutex);
            split = answering.at(i)->split;
            line.sent += answer.size();
        }
        if (split && answer.size() > 1) {
            // Cuts right behind the first escape byte, so an escaped pair is torn apart, the
            // hardest case for a reader. Without one, or with it at the very end, the answer is
            // halved: nine bytes go as four and five.
            int cut = answer.indexOf(char(ModuleFrame::escapeByte)) + 1;
            if (cut <= 0 || cut >= answer.size())
                cut = answer.size() / 2;
            simWriteAll(line.master, answer.left(cut));
            QThread::msleep(5);
            simWriteAll(line.master, answer.mid(cut));
        } else {
            simWriteAll(line.master, answer);
        }
    }
}

// The caller must hold m_mutex. Returns null for an unknown line or address, and the first module
// when an address occurs twice.
ModuleSim::Module *ModuleSim::findModule(const QString &name, int address) const
{
    if (const Line *line = findLine(name)) {
        for (const auto &m : line->modules) {
            if (m->address == address)
                return m.get();
        }
    }
    return nullptr;
}

bool ModuleSim::setSilent(const QString &line, int address, bool on)
{
    QMutexLocker lock(&m_mutex);
    Module *m = findModule(line, address);
    if (m)
        m->silent = on;
    // True when the module exists, whatever its kind.
    return m;
}

bool ModuleSim::setBroken(const QString &line, int address, int channel, int stuckAt, bool on)
{
    QMutexLocker lock(&m_mutex);
    Module *m = findModule(line, address);
    if (!m || channel < 0 || channel >= simChannels)
        return false;
    // Any stuckAt other than 0 counts as 1; with on false the channel is mended and stuckAt
    // ignored.
    m->stuck[channel] = on ? (stuckAt ? 1 : 0) : -1;
    return true;
}

bool ModuleSim::setTemperature(const QString &line, int address, int sensorLine, int sensor, double t)
{
    QMutexLocker lock(&m_mutex);
    Module *m = findModule(line, address);
    if (!m || sensorLine < 0 || sensorLine >= simThermoLines || sensor < 0)
        return false;
    if (m->kind == St5 && sensor < 6) {
        m->temps[sensorLine][sensor] = t;
        // Codes set by hand would otherwise go on hiding the new temperature.
        m->rawCodes[sensorLine] = false;
        return true;
    }
    // For an MLN module the sensor number is its place among the line's sensors, in the order of
    // the configuration.
    if (m->kind == Mln && sensor < m->sensors[sensorLine].size()) {
        m->sensors[sensorLine][sensor].temp = t;
        return true;
    }
    return false;
}

bool ModuleSim::setDioDelays(const QString &line, int address, int riseMs, int holdMs)
{
    QMutexLocker lock(&m_mutex);
    Module *m = findModule(line, address);
    if (!m || m->kind != Dio)
        return false;
    // Also applies to changes under way, because the delay is compared when the inputs are read.
    m->riseMs = riseMs;
    m->holdMs = holdMs;
    return true;
}

int ModuleSim::requestCount(const QString &line, int address) const
{
    QMutexLocker lock(&m_mutex);
    const Module *m = findModule(line, address);
    // -1 tells an unknown module from one that has not been asked yet.
    return m ? m->requests : -1;
}

QByteArray ModuleSim::received(const QString &name) const
{
    QMutexLocker lock(&m_mutex);
    const Line *line = findLine(name);
    return line ? line->received : QByteArray();
}

qint64 ModuleSim::sentBytes(const QString &name) const
{
    QMutexLocker lock(&m_mutex);
    const Line *line = findLine(name);
    // Counts bytes as they go out, with escapes and after shortening or lengthening.
    return line ? line->sent : 0;
}

void ModuleSim::clearReceived(const QString &name)
{
    QMutexLocker lock(&m_mutex);
    if (Line *line = findLine(name))
        line->received.clear();
}

// Runs one typed command; the caller gets its text in *reply either way. The lock is held from the
// search for the module onwards, since m points into the shared configuration.
bool ModuleSim::command(const QString &text, QString *reply)
{
    const QStringList w = text.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const auto fail = [reply](const QString &why) {
        *reply = QStringLiteral("error: ") + why;
        return false;
    };
    if (w.size() < 3)
        return fail(QStringLiteral("a command names its line and module: VERB LINE ADDR ..."));
    const QString verb = w.at(0).toLower();
    bool ok = false;
    const int address = simNumber(w.at(2), &ok);
    QMutexLocker lock(&m_mutex);
    Module *m = ok ? findModule(w.at(1), address) : nullptr;
    if (!m)
        return fail(QStringLiteral("no module %1 on line %2").arg(w.at(2), w.at(1)));
    const QString arg = w.value(3);
    *reply = QStringLiteral("ok");
    // Points at the switch the verb names, so the six on/off commands share one check; null for
    // the other verbs.
    bool *flag = nullptr;
    if (verb == QLatin1String("silent"))
        flag = &m->silent;
    else if (verb == QLatin1String("short"))
        flag = &m->shortAnswer;
    else if (verb == QLatin1String("long"))
        flag = &m->longAnswer;
    else if (verb == QLatin1String("badsum"))
        flag = &m->badSum;
    else if (verb == QLatin1String("split"))
        flag = &m->split;
    else if (verb == QLatin1String("nocr"))
        flag = &m->noCr;
    if (flag) {
        const bool on = simFlag(arg, &ok);
        if (!ok || w.size() != 4)
            return fail(QStringLiteral("%1 LINE ADDR on|off").arg(verb));
        *flag = on;
        return true;
    }
    if (verb == QLatin1String("busy")) {
        const int sline = w.value(3).toInt(&ok);
        bool okFlag = false;
        const bool on = simFlag(w.value(4), &okFlag);
        if (!ok || !okFlag || sline < 0 || sline >= simThermoLines)
            return fail(QStringLiteral("busy LINE ADDR SLINE on|off"));
        m->busy[sline] = on;
        return true;
    }
    if (verb == QLatin1String("break")) {
        const int ch = arg.toInt(&ok);
        if (!ok || ch < 0 || ch >= simChannels)
            return fail(QStringLiteral("break LINE ADDR CH [0|1|off]"));
        // Without a level the channel sticks at 0.
        const QString how = w.value(4, QStringLiteral("0"));
        m->stuck[ch] = how == QLatin1String("off") ? -1 : (how == QLatin1String("1") ? 1 : 0);
        return true;
    }
    if (verb == QLatin1String("temp") && w.size() == 6) {
        const int sline = w.at(3).toInt(&ok);
        bool ok2 = false, ok3 = false;
        const int sensor = w.at(4).toInt(&ok2);
        const double t = w.at(5).toDouble(&ok3);
        // setTemperature() takes the same lock itself and would wait for ever; m must not be used
        // after this.
        lock.unlock();
        if (!ok || !ok2 || !ok3 || !setTemperature(w.at(1), address, sline, sensor, t))
            return fail(QStringLiteral("temp LINE ADDR SLINE SENSOR T"));
        return true;
    }
    // Twelve words: verb, line, address, sensor line and eight codes.
    if (verb == QLatin1String("codes") && w.size() == 12 && m->kind == St5) {
        const int sline = w.at(3).toInt(&ok);
        if (!ok || sline < 0 || sline >= simThermoLines)
            return fail(QStringLiteral("codes LINE ADDR SLINE C0..C5 LOW HIGH"));
        for (int k = 0; k < 8; ++k) {
            m->codes[sline][k] = quint16(simNumber(w.at(4 + k), &ok));
            if (!ok)
                return fail(QStringLiteral("codes LINE ADDR SLINE C0..C5 LOW HIGH"));
        }
        // Switched on only after all eight codes were read.
        m->rawCodes[sline] = true;
        return true;
    }
    if (verb == QLatin1String("state") && w.size() == 4) {
        const int value = simNumber(arg, &ok);
        if (!ok)
            return fail(QStringLiteral("state LINE ADDR VALUE"));
        // Both are set without asking the kind, since a module reads only its own: 0x1234 becomes
        // the ST5 word 0x1234 or the DIO byte 0x34.
        m->lineState = quint16(value);
        m->dioState = quint8(value);
        return true;
    }
    if (verb == QLatin1String("delays") && w.size() == 5 && m->kind == Dio) {
        const int rise = w.at(3).toInt(&ok);
        bool ok2 = false;
        const int hold = w.at(4).toInt(&ok2);
        if (!ok || !ok2)
            return fail(QStringLiteral("delays LINE ADDR RISE HOLD"));
        m->riseMs = rise;
        m->holdMs = hold;
        return true;
    }
    if (verb == QLatin1String("id") && w.size() >= 4) {
        // Takes the rest of the line, so an id may contain spaces here. A module with an empty id
        // does not answer the finder.
        const QString id = text.trimmed().section(QLatin1Char(' '), 3, -1, QString::SectionSkipEmpty);
        m->id = id == QLatin1String("-") ? QString() : id;
        return true;
    }
    if (verb == QLatin1String("requests")) {
        *reply = QString::number(m->requests);
        return true;
    }
    if (verb == QLatin1String("outputs")) {
        // Sixteen hex digits in the order of the bytes: "0000000000000080 50" is an output module
        // with channel 0 on and frequency 50. For other kinds the frequency stays 0.
        const QByteArray bytes = m->kind == Dout ? m->doutBytes : QByteArray(reinterpret_cast<const char *>(m->outputs), 8);
        *reply = QStringLiteral("%1 %2").arg(QString::fromLatin1(bytes.toHex())).arg(m->frequency);
        return true;
    }
    // Also reached by a known verb whose word count or module kind did not fit its condition
    // above.
    return fail(QStringLiteral("unknown command \"%1\"").arg(w.at(0)));
}
