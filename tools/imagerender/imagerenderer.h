#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

// Renders the picture set of the mimic screens from its SVG sources.
//
// The source folder holds:
//   states.json  the run states of a machine: the number that ends the name of its picture
//                ("conveyor_1" .. "conveyor_4") and the colours that fill the placeholders
//                ("@state@", "@state-dark@", ...) of every machine template;
//   machines/    one template per machine, giving name_1.bmp .. name_4.bmp: the states of
//                a machine differ only in those colours, never in their drawing;
//   pictures/    plain pictures, giving name.bmp;
//   sets/        pictures with states of their own (valves, a trolley): name.svg with
//                name.json beside it, which lists the states like states.json (numbers
//                from 0) and may give each state "attributes" besides its "colours":
//                free attribute values (a transform, an opacity) that move or hide parts
//                of the drawing; each state gives name_<number>.bmp;
//   svg/         pictures the mimic shows as SVG, copied unchanged as name.svg.
//
// The bitmaps are 24-bit BMP in which the key colour dark cyan (0, 128, 128) is what the
// program makes transparent. In a bitmap source that background is the element with id
// "key" (so that the source looks as the program shows it); the picture is rendered
// without it onto a transparent canvas, and every pixel less than half covered becomes
// the key colour, every other one takes its own colour at full strength. The outline
// thus has no pixels blended into the key colour, which would show as a dark-cyan fringe
// on the mimic, while the inside keeps its smooth edges.
class ImageRenderer
{
public:
    // One picture of the set, as written to the output folder.
    struct Output
    {
        QString fileName;
        QString row;      // the contact sheet puts the outputs of one row side by side
        QString caption;  // what the picture shows, e.g. the machine state
        QSize size;
    };

    // Reads the state colours and finds the sources; false when the folder, its
    // states.json or every source is missing or unreadable.
    bool load(const QString &sourceDir);
    // Writes every picture of the loaded set into the folder (created when missing);
    // false on the first source that cannot be rendered or file that cannot be written.
    bool render(const QString &outputDir);
    // Writes a PNG of all rendered pictures, read back from the output folder, on a grey
    // background with their file names and sizes.
    bool writeSheet(const QString &fileName) const;

    QList<Output> outputs() const { return m_outputs; }
    QString errorString() const { return m_error; }

    // The colour that the program makes transparent.
    static QColor keyColour();

private:
    struct State
    {
        int number = 0;
        QString meaning;
        QHash<QString, QString> colours;
    };

    // The states of a json file; numbers from `lowestNumber` on. Attributes are taken
    // only where `withAttributes` (the sets).
    bool loadStates(const QString &fileName, int lowestNumber, bool withAttributes, QList<State> *states);
    // Renders one state of a template to name_<number>.bmp under the row.
    bool renderState(const QString &source, const QByteArray &data, const QString &row, const State &state);
    // Fills the placeholders, checks the size and drops the key background: the SVG
    // that is rendered.
    bool prepareSvg(const QString &sourceFile, const QByteArray &source,
                    const QHash<QString, QString> &colours, QByteArray *svg, QSize *size);
    bool renderKeyed(const QString &sourceFile, const QByteArray &svg, const QSize &size,
                     QImage *image);
    bool readSource(const QString &fileName, QByteArray *data);
    bool writeImage(const QString &fileName, const QImage &image, const char *format) const;
    bool writeData(const QString &fileName, const QByteArray &data);
    bool fail(const QString &error) const;

    QList<State> m_states;
    QStringList m_machines;
    QStringList m_pictures;
    QStringList m_sets;
    QStringList m_svgs;
    QString m_sourceDir;
    QString m_outputDir;
    QList<Output> m_outputs;
    mutable QString m_error;
};
