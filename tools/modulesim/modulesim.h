#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>

// The plant's serial modules for tests, the benchmark, the demo and bench work with the
// module screens: every line of a configuration becomes a pseudo-terminal pair, whose
// slave end the station opens as its serial port, and the simulator answers on the
// master end as the modules of that line would, and as they answer the module finder.
// It runs on a thread of its own; every public function may be called from any thread.
//
//     ModuleSim sim;
//     sim.parseConfig("line bench\ndout 1 drives 2\ndat 2\n", &error);
//     sim.start(&error);
//     port->setPortName(sim.slavePath("bench"));
//     sim.command("silent bench 2 on", &reply);
//
// Configuration: one item per line, "#" starts a comment.
//   line NAME                          a serial line; the modules below hang on it
//   dat ADDR | rks ADDR                an input module (64 channels)
//   dout ADDR [drives ADDR...]         the bench's output module, wired to the inputs
//                                      of the modules at those addresses
//   dio ADDR [rise MS] [hold MS]       an output and input module whose outputs come
//                                      back on its inputs rise ms after switching on
//                                      and hold ms after switching off
//   st5 ADDR [temp T]                  an ST5 thermometry module, every sensor at T °C
//   mln ADDR [sensor LINE CODE T]...   an MLN module with sensors on its lines
// Every module also takes "id TEXT" (one word): its answer to the module finder.
//
// Times (DIO feedback) run on WemClock, so a test moves them with the test clock.
class ModuleSim
{
public:
    enum Kind { Dat, Rks, Dio, Dout, St5, Mln };

    ModuleSim();
    ~ModuleSim();
    ModuleSim(const ModuleSim &) = delete;
    ModuleSim &operator=(const ModuleSim &) = delete;

    // --- Configuration (before start)
    bool parseConfig(const QString &text, QString *error);
    bool loadConfig(const QString &path, QString *error);
    // Opens a pseudo-terminal pair per line and starts answering.
    bool start(QString *error);
    void stop();

    QStringList lineNames() const;
    // The path the station opens for the line; empty before start.
    QString slavePath(const QString &line) const;
    // The addresses of the line's modules, in configuration order.
    QList<int> addresses(const QString &line) const;

    // --- Commands: the text commands of the program, for tests alike. False with the
    // reason in *reply for a command that is not understood.
    //   silent LINE ADDR on|off            the module answers nothing
    //   short LINE ADDR on|off             its answers lose their last byte
    //   long LINE ADDR on|off              its answers carry two bytes too many
    //   badsum LINE ADDR on|off            its sums and Modbus CRCs are wrong
    //   split LINE ADDR on|off             an answer goes out in two writes, cut right
    //                                      after an escape byte where it has one
    //   busy LINE ADDR SLINE on|off        an MLN sensor line reports itself busy
    //   break LINE ADDR CH [0|1|off]       input channel CH (from 0) stuck at 0 (or 1);
    //                                      off mends it
    //   temp LINE ADDR SLINE SENSOR T      a thermometry sensor reads T °C
    //   codes LINE ADDR SLINE C0..C5 LOW HIGH   an ST5 line answers these raw codes
    //   state LINE ADDR VALUE              an ST5 line state word (all lines), or the
    //                                      DIO's state byte
    //   delays LINE ADDR RISE HOLD         DIO feedback delays in ms
    //   id LINE ADDR TEXT|-                finder answer (- for none)
    //   nocr LINE ADDR on|off              the finder answer has no carriage return
    //   requests LINE ADDR                 how many requests the module answered
    //   outputs LINE ADDR                  the outputs last written (hex), and the frequency
    bool command(const QString &text, QString *reply);

    // --- The same as functions (false for an unknown line or module).
    bool setSilent(const QString &line, int address, bool on);
    bool setBroken(const QString &line, int address, int channel, int stuckAt, bool on);
    bool setTemperature(const QString &line, int address, int sensorLine, int sensor, double t);
    bool setDioDelays(const QString &line, int address, int riseMs, int holdMs);
    // Requests answered (or, when silent, left unanswered) by the module.
    int requestCount(const QString &line, int address) const;
    // Every byte the station sent on the line since start (or the last clearReceived).
    QByteArray received(const QString &line) const;
    // Bytes the simulator has written on the line since start.
    qint64 sentBytes(const QString &line) const;
    void clearReceived(const QString &line);

    struct Line;
    struct Module;

private:
    void run();
    void serveLine(Line &line);
    // Under m_mutex: the line or module of that name, or null.
    Line *findLine(const QString &name) const;
    Module *findModule(const QString &line, int address) const;

    mutable QMutex m_mutex; // guards the lines, modules and their state
    QList<std::shared_ptr<Line>> m_lines;
    std::thread m_thread;
    int m_wakePipe[2] = {-1, -1};
    std::atomic_bool m_stopping{false};
};
