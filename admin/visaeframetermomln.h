#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>

#include <array>

class CpmTermoMLN;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class SerialBenchThread;

// The sensor tool of an MLN thermometry module: searches a line of the module for the
// codes of its sensors, lists the configured codes, and measures one sensor to show its
// scratchpad. The exchanges run on a bench thread on the module's serial port, one
// operation at a time with the buttons off; a line whose provider holds the port open is
// refused. Nothing is written to the module or the project.
class VisAEFrameTermoMLN : public QFrame
{
    Q_OBJECT
public:
    // A search ends after this many codes at the latest.
    static constexpr int maxCodes = 100;

    explicit VisAEFrameTermoMLN(QWidget *parent = nullptr);
    ~VisAEFrameTermoMLN() override;

    // Not owned; the list and the fields keep what they show.
    void setModule(CpmTermoMLN *module);
    // Ends a running operation and closes the port.
    void cancel();
    bool isBusy() const { return m_busy; }

    QSpinBox *lineBox() const { return m_line; }
    QListWidget *sensorList() const { return m_list; }
    QLineEdit *sensorEdit() const { return m_sensor; }
    QLineEdit *scratchField(int i) const { return m_fields.value(i); }
    QPushButton *searchButton() const { return m_search; }
    QPushButton *configButton() const { return m_config; }

    // The 8 code bytes of a typed code (byte 7 first, 16 hex digits, spaces anywhere);
    // false when the text is no such code.
    static bool parseCode(const QString &text, std::array<quint8, 8> &code);
    static QString codeText(const std::array<quint8, 8> &code);

private slots:
    void searchSensors();
    void sensorsFromConfig();
    void sensorChanged();

private:
    bool openPort();
    void finish();
    void searchStep(bool first);
    void measureSensor();
    bool sensorShowScratch(QByteArray &reply);
    void warn(const QString &text);

    std::array<quint8, 8> m_code{};
    QPointer<CpmTermoMLN> m_module;
    QSpinBox *m_line;
    QListWidget *m_list;
    QLineEdit *m_sensor;
    QList<QLineEdit *> m_fields;
    QPushButton *m_search;
    QPushButton *m_config;
    SerialBenchThread *m_bench;
    bool m_busy = false;
    QList<std::array<quint8, 8>> m_found;
};
