// Loading and saving a large project by pages, against a bare XML stream pass over the
// same files, adding many children to one parent, and resolving a long link list.
//
//   build-rel/bench/bench_projectfiles --benchmark_min_time=1

#include "app/wemproject.h"
#include "bench/benchmain.h"
#include "bench/benchprojects.h"
#include "core/classregistry.h"
#include "core/componentfilexml.h"
#include "core/dataprovidersgroup.h"
#include "editor/projectbypages.h"
#include "equipment/eqroutedevsstate.h"
#include "equipment/equipmentgroup.h"
#include "equipment/equipmentproject.h"
#include "equipment/equipmentunit.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The same number of units, all in one group.
std::unique_ptr<WemProject> makeFlatProject(int units)
{
    auto project = std::make_unique<WemProject>();
    project->setObjectName(QStringLiteral("Plant"));
    auto *equipment = addNamed<EquipmentProject>(project.get(), QStringLiteral("Equipment"));
    for (int u = 0; u < units; ++u) {
        auto *unit = addNamed<EquipmentUnit>(equipment, QStringLiteral("Unit%1").arg(u));
        unit->setTitle(QStringLiteral("Конвейер %1").arg(u));
        if (u % 3 == 0)
            unit->setDataProvider(WemLink(equipment->child(0)));
    }
    return project;
}

struct Files
{
    QTemporaryDir dir;
    QString mainFile;
    QStringList all;
    qint64 bytes = 0;
    int components = 0;
};

// The files of a project saved once by pages.
Files *savedProject(bool flat)
{
    // Removed at exit with their folders.
    static std::unique_ptr<Files> tree;
    static std::unique_ptr<Files> flatFiles;
    std::unique_ptr<Files> &files = flat ? flatFiles : tree;
    if (files)
        return files.get();
    files.reset(new Files);
    files->mainFile = files->dir.filePath(QStringLiteral("plant.vpr"));
    std::unique_ptr<WemProject> project = flat ? makeFlatProject(50000) : makeTreeProject(50, 10, 99);
    files->components = countComponents(project.get());
    if (!saveProjectByPages(files->mainFile, project.get()))
        qFatal("cannot save the benchmark project");
    const QDir dir(files->dir.path());
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
        files->all << dir.filePath(name);
        files->bytes += QFileInfo(dir.filePath(name)).size();
    }
    return files.get();
}

void countFigures(benchmark::State &state, const Files *files)
{
    state.counters["components"] = files->components;
    state.SetBytesProcessed(int64_t(state.iterations()) * files->bytes);
}

void BM_LoadByPages(benchmark::State &state)
{
    const Files *files = savedProject(state.range(0));
    for (auto _ : state) {
        auto project = std::make_unique<WemProject>();
        if (!loadProjectByPages(files->mainFile, project.get()))
            state.SkipWithError("load failed");
        state.PauseTiming();
        project.reset();
        state.ResumeTiming();
    }
    countFigures(state, files);
}

void BM_SaveByPages(benchmark::State &state)
{
    const Files *files = savedProject(state.range(0));
    auto project = std::make_unique<WemProject>();
    if (!loadProjectByPages(files->mainFile, project.get()))
        qFatal("cannot load the benchmark project");
    QTemporaryDir out;
    const QString mainFile = out.filePath(QStringLiteral("plant.vpr"));
    for (auto _ : state) {
        if (!saveProjectByPages(mainFile, project.get()))
            state.SkipWithError("save failed");
    }
    countFigures(state, files);
}

// Reading the same files with nothing done to what is read.
void BM_BareReadPass(benchmark::State &state)
{
    const Files *files = savedProject(state.range(0));
    for (auto _ : state) {
        qint64 tokens = 0;
        for (const QString &path : files->all) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            // As the loader reads: the file whole, then the parser over it.
            QByteArray data = file.readAll();
            QBuffer buffer(&data);
            buffer.open(QIODevice::ReadOnly);
            QXmlStreamReader reader(&buffer);
            while (!reader.atEnd()) {
                reader.readNext();
                ++tokens;
            }
        }
        benchmark::DoNotOptimize(tokens);
    }
    countFigures(state, files);
}

struct Token
{
    QXmlStreamReader::TokenType type;
    QString name;
    QXmlStreamAttributes attributes;
    QString text;
};

// Writing the same elements, attributes and texts, taken from the files beforehand.
void BM_BareWritePass(benchmark::State &state)
{
    const Files *files = savedProject(state.range(0));
    std::vector<std::vector<Token>> documents;
    for (const QString &path : files->all) {
        QFile file(path);
        file.open(QIODevice::ReadOnly | QIODevice::Text);
        QXmlStreamReader reader(&file);
        std::vector<Token> tokens;
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement())
                tokens.push_back({reader.tokenType(), reader.name().toString(), reader.attributes(), QString()});
            else if (reader.isEndElement())
                tokens.push_back({reader.tokenType(), QString(), {}, QString()});
            else if (reader.isCharacters() && !reader.isWhitespace())
                tokens.push_back({reader.tokenType(), QString(), {}, reader.text().toString()});
        }
        documents.push_back(std::move(tokens));
    }
    QTemporaryDir out;
    for (auto _ : state) {
        int n = 0;
        for (const std::vector<Token> &tokens : documents) {
            QFile file(out.filePath(QStringLiteral("bare%1.xml").arg(n++)));
            file.open(QIODevice::WriteOnly | QIODevice::Text);
            QXmlStreamWriter writer(&file);
            writer.setAutoFormatting(true);
            writer.writeStartDocument();
            for (const Token &token : tokens) {
                if (token.type == QXmlStreamReader::StartElement) {
                    writer.writeStartElement(token.name);
                    writer.writeAttributes(token.attributes);
                } else if (token.type == QXmlStreamReader::EndElement) {
                    writer.writeEndElement();
                } else {
                    writer.writeCharacters(token.text);
                }
            }
            writer.writeEndDocument();
        }
    }
    countFigures(state, files);
}

// Adding children one by one to one parent: the names must be made unique among them.
void addUnits(Component *parent, int count)
{
    for (int i = 0; i < count; ++i) {
        auto *unit = new EquipmentUnit;
        // As the reader does: added unnamed, then given its stored name.
        parent->addChild(unit);
        unit->setObjectName(QStringLiteral("Unit%1").arg(i));
    }
}

void BM_AddChildrenToOneParent(benchmark::State &state)
{
    const int count = int(state.range(0));
    // Once untimed, so that every size runs on a heap grown to it.
    addUnits(std::make_unique<EquipmentProject>().get(), count);
    for (auto _ : state) {
        auto group = std::make_unique<EquipmentProject>();
        addUnits(group.get(), count);
        state.PauseTiming();
        group.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
}

// Plant { Equipment { units, Routes { State } } }: the route state's list names every unit,
// the units in groups of 50 or all in one group (flat). Saved once per size.
QString linkListProject(int entries, bool flat)
{
    static QTemporaryDir dir;
    static std::map<std::pair<int, bool>, QString> saved;
    const auto key = std::make_pair(entries, flat);
    if (saved.count(key))
        return saved[key];
    WemProject project;
    project.setObjectName(QStringLiteral("Plant"));
    auto *equipment = addNamed<EquipmentProject>(&project, QStringLiteral("Equipment"));
    WemLinkList links;
    EquipmentGroup *group = nullptr;
    for (int u = 0; u < entries; ++u) {
        if (!group || (!flat && u % 50 == 0))
            group = addNamed<EquipmentGroup>(equipment, QStringLiteral("Group%1").arg(u / 50));
        links << WemLink(addNamed<EquipmentUnit>(group, QStringLiteral("Unit%1").arg(u)));
    }
    auto *routes = addNamed<EquipmentGroup>(equipment, QStringLiteral("Routes"));
    addNamed<EqRouteDevsState>(routes, QStringLiteral("State"))->setUsedEqus(links);
    const QString file = dir.filePath(QStringLiteral("links%1%2.vpr").arg(entries).arg(flat ? "flat" : ""));
    if (!ComponentFileXml().save(file, &project, -1))
        qFatal("cannot save the link list project");
    return saved[key] = file;
}

// The links of the file resolved after it was read, as the station, the editor and the
// export do once per load; the read itself is not timed.
void BM_ResolveLinkList(benchmark::State &state)
{
    const int entries = int(state.range(0));
    const QString file = linkListProject(entries, state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        auto project = std::make_unique<WemProject>();
        ComponentFileXml reader;
        if (!reader.load(file, project.get()))
            state.SkipWithError("load failed");
        state.ResumeTiming();
        reader.resolveLinks();
        state.PauseTiming();
        auto *route = project->findChild<EqRouteDevsState *>();
        if (!route || route->usedEqus().size() != entries)
            state.SkipWithError("the list was not resolved whole");
        project.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_LoadByPages)->ArgName("flat")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveByPages)->ArgName("flat")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareReadPass)->ArgName("flat")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWritePass)->ArgName("flat")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddChildrenToOneParent)
    ->RangeMultiplier(2)
    ->Range(6250, 50000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResolveLinkList)
    ->ArgNames({"entries", "flat"})
    ->ArgsProduct({{4500, 9000, 18000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerComponentClasses();
    return benchsupport::runBenchmarks(argc, argv);
}
