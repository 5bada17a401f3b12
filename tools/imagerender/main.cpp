// imagerender <source folder> <output folder> [--sheet <file.png>] [--list]
//
// Renders the pictures of the mimic screens from their SVG sources (see ImageRenderer)
// into an images folder: the state bitmaps of the machines, the plain bitmaps and the
// SVG pictures. The build runs it into the build's Images folder.

#include "core/standarderror.h"
#include "tools/imagerender/imagerenderer.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>

namespace {

void print(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    // Rendering needs no screen, and builds and tests run without one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    StandardError::takeQtMessages();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders the pictures of the mimic screens."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("source"),
                                 QStringLiteral("Folder of the sources: states.json, machines/, pictures/, sets/, svg/."));
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("Images folder to write."));
    const QCommandLineOption sheetOption(QStringLiteral("sheet"),
                                         QStringLiteral("Also write a contact sheet of all pictures."),
                                         QStringLiteral("file.png"));
    const QCommandLineOption listOption(QStringLiteral("list"),
                                        QStringLiteral("Print every written picture with its size."));
    parser.addOption(sheetOption);
    parser.addOption(listOption);
    parser.process(app);
    const QStringList arguments = parser.positionalArguments();
    if (arguments.size() != 2) {
        StandardError::writeLine(parser.helpText());
        return 2;
    }

    ImageRenderer renderer;
    if (!renderer.load(arguments.at(0)) || !renderer.render(arguments.at(1))
        || (parser.isSet(sheetOption) && !renderer.writeSheet(parser.value(sheetOption)))) {
        StandardError::writeLine(QStringLiteral("imagerender: ") + renderer.errorString());
        return 1;
    }
    if (parser.isSet(listOption)) {
        for (const ImageRenderer::Output &output : renderer.outputs())
            print(QStringLiteral("%1 %2x%3")
                              .arg(output.fileName).arg(output.size.width()).arg(output.size.height()));
    }
    print(QStringLiteral("imagerender: %1 pictures in %2").arg(renderer.outputs().size()).arg(arguments.at(1)));
    return 0;
}
