#pragma once

#include "reports/engine/rpgraphicobject.h"

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QScriptProgram>
#include <QScriptValue>
#include <QStringList>

class QScriptEngine;
class RpDataPart;
class ScriptWatchdog;

// A text cell of a band. Its text (the data lines joined by line breaks) may hold
// bracketed expressions, which prepare parses against the report's data storage.
class RpMemo : public RpGraphicObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList data READ data WRITE setData)
    Q_PROPERTY(QString displayFormat READ displayFormat WRITE setDisplayFormat)
    Q_PROPERTY(double marginLeft READ marginLeft WRITE setMarginLeft)
    Q_PROPERTY(double marginRight READ marginRight WRITE setMarginRight)
    Q_PROPERTY(double marginTop READ marginTop WRITE setMarginTop)
    Q_PROPERTY(double marginBottom READ marginBottom WRITE setMarginBottom)
    Q_PROPERTY(QFont font READ font WRITE setFont)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(bool autoFillBackground READ autoFillBackground WRITE setAutoFillBackground)
    // The setter's name is kept as template files and designer connections use it.
    Q_PROPERTY(Options frameLine READ frameLine WRITE setFrameLime)
    Q_PROPERTY(double frameWidth READ frameWidth WRITE setFrameWidth)
    Q_PROPERTY(QStringList script READ script WRITE setScript)
public:
    // Which frame lines and diagonals are drawn.
    enum Option {
        Left = 1,
        Right = 2,
        Top = 4,
        Bottom = 8,
        LeftToRight = 16, // top-left to bottom-right
        RightToLeft = 32, // bottom-left to top-right
    };
    Q_DECLARE_FLAGS(Options, Option)
    Q_FLAG(Options)

    Q_INVOKABLE explicit RpMemo(QObject *parent = nullptr);

    QStringList data() const { return m_data; }
    QString displayFormat() const { return m_displayFormat; }
    double marginLeft() const { return m_marginLeft; }
    void setMarginLeft(double margin) { m_marginLeft = margin; }
    double marginRight() const { return m_marginRight; }
    void setMarginRight(double margin) { m_marginRight = margin; }
    double marginTop() const { return m_marginTop; }
    void setMarginTop(double margin) { m_marginTop = margin; }
    double marginBottom() const { return m_marginBottom; }
    void setMarginBottom(double margin) { m_marginBottom = margin; }
    QFont font() const { return m_font; }
    Qt::Alignment alignment() const { return m_alignment; }
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color) { m_textColor = color; }
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }
    bool autoFillBackground() const { return m_autoFillBackground; }
    void setAutoFillBackground(bool fill) { m_autoFillBackground = fill; }
    Options frameLine() const { return m_frameLine; }
    double frameWidth() const { return m_frameWidth; }
    QStringList script() const { return m_script; }
    void setScript(const QStringList &script);

    // The margins in device pixels (left, top, right, bottom).
    QMargins margins(ReportDrawBox *drawBox) const;

    // Parses the text against the storage (an ICaclStorage); false with the reason and
    // the memo's name in errorString.
    bool prepare(QObject *storage, ReportDrawBox *drawBox, QString *errorString) override;
    // The text as the last prepare parsed it; owned by the memo.
    RpDataPart *dataPart() const { return m_dataPart; }
    // Cache slots a generated copy needs for the values its expressions keep.
    int cacheSize() const { return m_cacheSize; }

    // The engine of the memo's script, made on first use and shared by all generated
    // copies of the memo, with the watchdog that runs its programs under the station's
    // budget of scripts.
    QScriptEngine *scriptEngine();
    ScriptWatchdog *scriptWatchdog();
    bool hasScriptEngine() const { return m_scriptEngine; }
    // The script's lines as one program, parsed once for all the copies of a run: parsed
    // anew for each copy, it took most of a short script's time.
    QScriptProgram scriptProgram();
    // What the script sees as "memo" while it runs for the generated copy: a new script
    // object of the engine over the copy, garbage once the script is done with it.
    QScriptValue scriptObject(QObject *copy);
    // Drops the engine with every global that earlier scripts set: each run of a report
    // starts from fresh globals, so generating again prints the same.
    void resetScriptEngine();

public slots:
    void setData(const QStringList &data) { m_data = data; }
    void setDisplayFormat(const QString &format) { m_displayFormat = format; }
    void setFont(const QFont &font) { m_font = font; }
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; }
    void setFrameLime(int lines) { m_frameLine = Options(lines); }
    void setFrameWidth(double width) { m_frameWidth = width; }

private:
    QStringList m_data{QStringLiteral("text")};
    QString m_displayFormat;
    double m_marginLeft = 0.1;
    double m_marginRight = 0.1;
    double m_marginTop = 0.1;
    double m_marginBottom = 0.1;
    QFont m_font{QStringLiteral("Times"), 12};
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignTop;
    QColor m_textColor = Qt::black;
    QColor m_backgroundColor = Qt::white;
    bool m_autoFillBackground = true;
    Options m_frameLine = Options(Left | Right | Top | Bottom);
    double m_frameWidth = 0.01;
    QStringList m_script{QString()};

    RpDataPart *m_dataPart;
    int m_cacheSize = 0;
    QScriptEngine *m_scriptEngine = nullptr;
    ScriptWatchdog *m_scriptWatchdog = nullptr;
    QScriptProgram m_scriptProgram;
    // The prototype of the engine's QObject wrappers (toString, findChild).
    QScriptValue m_qobjectPrototype;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(RpMemo::Options)
