// One parameter change of a component template bound in a large project: a template of
// 20 parts (an equipment unit with 9 machines, a screen unit with their 9 pictures)
// created in a project of about 5,000 components (1,248 units with a machine each, and
// their screen units with a picture each), with the visual editor on the screens and the
// project check open.
//
// - the whole change: the number typed into the template's parameter editor, the dialog's
//   refresh that it starts (the parts' components taken out of the tree and put back, the
//   39 variable property values substituted and written), and what that leaves to the
//   event loop;
// - the refresh alone (the dialog's refreshComponents after the value was stored);
// - the floor: the same 39 values written into the same components with setProperty;
// - of the refresh, the substitution of the 39 values alone (where its time goes);
// - the clean-up of a template of parts nested one in the other, 125 to 999 deep (the
//   deepest a template may be), and its reload (clean-up, pages and navigator again),
//   with no project: what the dialog does on "Загрузить" and when it is closed;
// - "Загрузить" again and again on a template nested 2000 deep, deeper than a template may
//   be (the parts counter tells how many parts it left in the dialog);
// - the clean-up of a template of 1,000 to 16,000 parts side by side, every one with a
//   parameter, after an event-loop turn and straight after the load (the second
//   argument, 1 and 0), and its reload.
//
//   build-rel/bench/bench_templates --benchmark_min_time=1

#include "app/mainwindow.h"
#include "app/visualproject.h"
#include "app/wemproject.h"
#include "app/wemunit.h"
#include "bench/benchmain.h"
#include "bench/benchprojects.h"
#include "core/classregistry.h"
#include "core/wemlink.h"
#include "editor/comptreemodel.h"
#include "editor/comptreeselectionmodel.h"
#include "editor/projectbypages.h"
#include "editor/projectcheck.h"
#include "editor/projecteditor.h"
#include "editor/templates/templatedialog.h"
#include "editor/templates/templateparametr.h"
#include "editor/templates/templatepart.h"
#include "editor/templates/templateproperty.h"
#include "editor/templates/tpestring.h"
#include "editor/visualeditor.h"
#include "equipment/eqmchb.h"
#include "visual/vismcha.h"
#include "visual/vistabpage.h"
#include "visual/vistabs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVariant>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int units = 1248;
const int machines = 9;

// The template: the number "num" names every component and every tag.
QByteArray templateText()
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<object name=\"bench\" title=\"Узел с машинами\">\n"
                     "  <parametr name=\"num\" title=\"Номер\">0</parametr>\n"
                     "  <object name=\"Unit\" class=\"EquipmentUnit\">\n"
                     "    <property name=\"objectName\" variable=\"\">U[[[num]]]</property>\n"
                     "    <property name=\"title\" variable=\"\">Узел [[[num]]]</property>\n";
    for (int i = 1; i <= machines; ++i)
        xml += QStringLiteral("    <object name=\"M%1\" class=\"EqMCHB\">\n"
                              "      <property name=\"objectName\" variable=\"\">M[[[num]]]_%1</property>\n"
                              "      <property name=\"tagName\" variable=\"\">M[[[num]]]_%1</property>\n"
                              "      <property name=\"title\" variable=\"\">Машина [[[num]]].%1</property>\n"
                              "    </object>\n")
                   .arg(i)
                   .toUtf8();
    xml += "  </object>\n"
           "  <object name=\"Picture\" class=\"WemUnit\">\n"
           "    <property name=\"objectName\" variable=\"\">VU[[[num]]]</property>\n"
           "    <property name=\"pos\" noAnchor=\"\">20,700</property>\n"
           "    <property name=\"equipment\">Unit</property>\n";
    for (int i = 1; i <= machines; ++i)
        xml += QStringLiteral("    <object name=\"P%1\" class=\"VisMCHA\">\n"
                              "      <property name=\"objectName\" variable=\"\">P[[[num]]]_%1</property>\n"
                              "      <property name=\"pos\">%2,0</property>\n"
                              "      <property name=\"equipment\">Unit/M%1</property>\n"
                              "    </object>\n")
                   .arg(i)
                   .arg(i * 30)
                   .toUtf8();
    xml += "  </object>\n"
           "</object>\n";
    return xml;
}

// The 39 values the template writes for a number, as (component, property, value).
struct Write
{
    Component *component;
    QByteArray property;
    QVariant value;
};

struct Scene
{
    QTemporaryDir folder;
    ProjectEditor editor;
    std::unique_ptr<VisualEditor> view;
    std::unique_ptr<ProjectCheck> check;
    std::unique_ptr<TemplateDialog> dialog;
    TPEString *number = nullptr;
    TemplateParametr *numberParameter = nullptr;
    Component *unit = nullptr;
    Component *picture = nullptr;
    int components = 0;

    Scene()
    {
        // The project, saved by pages and opened as the engineer opens it.
        WemProject plant;
        plant.setObjectName(QStringLiteral("Plant"));
        auto *equipment = addNamed<EquipmentProject>(&plant, QStringLiteral("Equipment"));
        auto *line = addNamed<EquipmentGroup>(equipment, QStringLiteral("Line"));
        auto *screens = addNamed<VisualProject>(&plant, QStringLiteral("Screens"));
        auto *tabs = addNamed<VisTabs>(screens, QStringLiteral("Tabs"));
        auto *page = addNamed<VisTabPage>(tabs, QStringLiteral("Page"));
        if (!equipment || !line || !screens || !tabs || !page)
            qFatal("the benchmark project does not build");
        for (int i = 0; i < units; ++i) {
            auto *eqUnit = addNamed<EquipmentUnit>(line, QStringLiteral("eq_%1").arg(i));
            auto *machine = eqUnit ? addNamed<EqMCHB>(eqUnit, QStringLiteral("M%1").arg(i)) : nullptr;
            auto *visUnit = addNamed<WemUnit>(page, QStringLiteral("vu_%1").arg(i));
            auto *mcha = visUnit ? addNamed<VisMCHA>(visUnit, QStringLiteral("mch_%1").arg(i)) : nullptr;
            if (!machine || !mcha)
                qFatal("the benchmark project does not build");
            visUnit->setEquipment(WemLink(eqUnit));
            mcha->setEquipment(WemLink(machine));
            mcha->setPos(QPoint((i % 40) * 30, (i / 40) * 20));
        }
        const QString file = folder.filePath(QStringLiteral("plant.vpr"));
        if (!saveProjectByPages(file, &plant) || !editor.loadProject(file))
            qFatal("the benchmark project does not load");

        Component *shown = findByRelativePath(editor.project(), QStringLiteral("/Screens"));
        view = std::make_unique<VisualEditor>();
        view->init(&editor, nullptr);
        view->setRoot(shown);
        view->show();
        check = std::make_unique<ProjectCheck>(nullptr, nullptr);
        check->setSelectionModel(editor.selectionModel());
        check->show();

        // The template, loaded and created under the line and the page.
        QDir(folder.path()).mkdir(QStringLiteral("templates"));
        QFile xml(folder.filePath(QStringLiteral("templates/bench.xml")));
        if (!xml.open(QIODevice::WriteOnly) || xml.write(templateText()) < 0)
            qFatal("the template is not written");
        xml.close();
        templatesPath = folder.filePath(QStringLiteral("templates")) + QLatin1Char('/');
        dialog = std::make_unique<TemplateDialog>();
        dialog->setProjectEditor(&editor);
        dialog->show();
        if (dialog->templateTree()->topLevelItemCount() != 1)
            qFatal("the template is not listed");
        dialog->templateTree()->setCurrentItem(dialog->templateTree()->topLevelItem(0));
        dialog->templateLoad();
        TemplatePart *root = dialog->rootPart();
        if (root->childPartCount() != 2)
            qFatal("the template does not load");
        const QStringList parents{QStringLiteral("Plant/Equipment/Line"), QStringLiteral("Plant/Screens/Tabs/Page")};
        for (int i = 0; i < 2; ++i) {
            for (TemplateParametr *p : root->childPart(i)->parameters())
                if (p->objectName() == QLatin1String("parent"))
                    p->setValue(parents.at(i));
        }
        dialog->refreshTemplatePage();
        dialog->createComponents();
        unit = root->childPart(0)->component();
        picture = root->childPart(1)->component();
        if (!unit || !picture || unit->childCount() != machines || picture->childCount() != machines
            || unit->parent() == nullptr || picture->parent() == nullptr)
            qFatal("the template's components are not made");
        for (TPEString *e : dialog->templatePage()->findChildren<TPEString *>())
            if (e->parameter() && e->parameter()->objectName() == QLatin1String("num"))
                number = e;
        if (!number)
            qFatal("no editor of the number");
        numberParameter = number->parameter();
        components = countComponents(editor.project());
        QCoreApplication::processEvents();
    }

    ~Scene()
    {
        dialog.reset();
        check.reset();
        view.reset();
    }

    // What the template writes for the number n.
    QList<Write> writes(int n) const
    {
        const QString num = QString::number(n);
        QList<Write> list{{unit, "objectName", QStringLiteral("U") + num},
                          {unit, "title", QStringLiteral("Узел ") + num},
                          {picture, "objectName", QStringLiteral("VU") + num}};
        for (int i = 0; i < machines; ++i) {
            const QString name = QStringLiteral("M%1_%2").arg(num).arg(i + 1);
            list << Write{unit->child(i), "objectName", name} << Write{unit->child(i), "tagName", name}
                 << Write{unit->child(i), "title", QStringLiteral("Машина %1.%2").arg(num).arg(i + 1)}
                 << Write{picture->child(i), "objectName", QStringLiteral("P%1_%2").arg(num).arg(i + 1)};
        }
        return list;
    }
};

std::unique_ptr<Scene> &sceneHolder()
{
    static std::unique_ptr<Scene> s;
    return s;
}

// Made on first use, gone before the application object.
Scene &scene()
{
    if (!sceneHolder())
        sceneHolder() = std::make_unique<Scene>();
    return *sceneHolder();
}

// The engineer types a new number: the editor stores it and the dialog refreshes.
void BM_TemplateParameterChange(benchmark::State &state)
{
    Scene &s = scene();
    int n = 0;
    for (auto _ : state) {
        s.number->lineEdit()->setText(QString::number(++n % 2 + 1));
        emit s.number->lineEdit()->editingFinished();
        QCoreApplication::sendPostedEvents();
    }
    if (s.unit->objectName() != QStringLiteral("U%1").arg(n % 2 + 1))
        state.SkipWithError("the components did not follow the number");
    state.counters["components"] = s.components;
    state.counters["parts"] = 20;
}

void BM_TemplateRefresh(benchmark::State &state)
{
    Scene &s = scene();
    int n = 0;
    for (auto _ : state) {
        s.numberParameter->setValue(QString::number(++n % 2 + 1));
        s.dialog->refreshComponents();
    }
    if (s.unit->child(0)->property("tagName").toString() != QStringLiteral("M%1_1").arg(n % 2 + 1))
        state.SkipWithError("the components did not follow the number");
}

void BM_TemplateFloorSetProperty(benchmark::State &state)
{
    Scene &s = scene();
    const QList<Write> values[2] = {s.writes(1), s.writes(2)};
    int n = 0;
    for (auto _ : state) {
        for (const Write &w : values[++n % 2])
            w.component->setProperty(w.property.constData(), w.value);
    }
    state.counters["writes"] = values[0].size();
}

QList<TemplatePart *> partsOf(TemplatePart *part)
{
    QList<TemplatePart *> parts{part};
    for (int i = 0; i < part->childPartCount(); ++i)
        parts += partsOf(part->childPart(i));
    return parts;
}

void BM_TemplateSubstitutionOnly(benchmark::State &state)
{
    Scene &s = scene();
    QList<QPair<TemplatePart *, QString>> texts;
    for (TemplatePart *part : partsOf(s.dialog->rootPart())) {
        for (TemplateProperty *property : part->properties())
            if (property->isVariable())
                texts << qMakePair(part, property->value());
    }
    for (auto _ : state) {
        for (const auto &text : qAsConst(texts))
            benchmark::DoNotOptimize(text.first->substitute(text.second));
    }
    state.counters["values"] = texts.size();
}

// A template of `levels` parts, each inside the one before, every one with a parameter.
QByteArray nestedTemplateText(int levels)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<object name=\"nested\">\n";
    for (int i = 1; i <= levels; ++i)
        xml += "<object name=\"P" + QByteArray::number(i) + "\" class=\"WemUnit\">"
               "<parametr name=\"v" + QByteArray::number(i) + "\">1</parametr>\n";
    for (int i = 0; i <= levels; ++i)
        xml += "</object>\n";
    return xml;
}

// The template dialog over a folder of one template, the template chosen in its list.
struct OneTemplateScene
{
    QTemporaryDir folder;
    TemplateDialog dialog;

    OneTemplateScene(const QString &fileName, const QByteArray &text)
    {
        QFile xml(folder.filePath(fileName));
        if (!xml.open(QIODevice::WriteOnly) || xml.write(text) < 0)
            qFatal("the template is not written");
        xml.close();
        templatesPath = folder.path() + QLatin1Char('/');
        dialog.setProjectEditor(nullptr);
        dialog.show();
        if (dialog.templateTree()->topLevelItemCount() != 1)
            qFatal("the template is not listed");
        dialog.templateTree()->setCurrentItem(dialog.templateTree()->topLevelItem(0));
    }
};

// How many parts stand one inside the other below the root.
int nestedDepth(TemplatePart *root)
{
    int depth = 0;
    for (TemplatePart *part = root; part->childPartCount() == 1; part = part->childPart(0))
        ++depth;
    return depth;
}

// Times the clean-up alone: each round first loads the template, untimed.
template <typename Load>
void timeClearAfterLoad(benchmark::State &state, TemplateDialog &dialog, Load load)
{
    for (auto _ : state) {
        state.PauseTiming();
        if (!load()) {
            state.SkipWithError("the template does not load");
            break;
        }
        state.ResumeTiming();
        dialog.templateClear();
    }
}

// Times loading the template again, the event loop laying the navigator out each time.
void timeReload(benchmark::State &state, TemplateDialog &dialog)
{
    for (auto _ : state) {
        dialog.templateLoad();
        QCoreApplication::processEvents();
    }
}

struct NestedScene : OneTemplateScene
{
    int levels;

    explicit NestedScene(int depth)
        : OneTemplateScene(QStringLiteral("nested.xml"), nestedTemplateText(depth))
        , levels(depth)
    {
    }

    // Loads the template and lets the event loop lay the navigator out.
    bool load()
    {
        dialog.templateLoad();
        QCoreApplication::processEvents();
        return nestedDepth(dialog.rootPart()) == levels;
    }
};

void BM_TemplateNestedClear(benchmark::State &state)
{
    NestedScene s(int(state.range(0)));
    timeClearAfterLoad(state, s.dialog, [&s] { return s.load(); });
    state.counters["parts"] = s.levels;
}

void BM_TemplateNestedReload(benchmark::State &state)
{
    NestedScene s(int(state.range(0)));
    if (!s.load()) {
        state.SkipWithError("the template does not load");
        return;
    }
    timeReload(state, s.dialog);
    if (s.dialog.rootPart()->childPartCount() != 1)
        state.SkipWithError("the template does not load again");
    state.counters["parts"] = s.levels;
}

void BM_TemplateTooDeepReload(benchmark::State &state)
{
    NestedScene s(int(state.range(0)));
    timeReload(state, s.dialog);
    state.counters["parts"] = nestedDepth(s.dialog.rootPart());
}

// A template of `parts` parts side by side, every one with a parameter.
QByteArray wideTemplateText(int parts)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<object name=\"wide\">\n";
    for (int i = 1; i <= parts; ++i)
        xml += "<object name=\"P" + QByteArray::number(i) + "\" class=\"WemUnit\">"
               "<parametr name=\"v" + QByteArray::number(i) + "\">1</parametr></object>\n";
    return xml + "</object>\n";
}

struct WideScene : OneTemplateScene
{
    int parts;

    explicit WideScene(int count)
        : OneTemplateScene(QStringLiteral("wide.xml"), wideTemplateText(count))
        , parts(count)
    {
    }

    // Loads the template, with a turn of the event loop after it when asked.
    bool load(bool turn)
    {
        dialog.templateLoad();
        if (turn)
            QCoreApplication::processEvents();
        return dialog.rootPart()->childPartCount() == parts;
    }
};

void BM_TemplateWideClear(benchmark::State &state)
{
    WideScene s(int(state.range(0)));
    const bool turn = state.range(1) != 0;
    timeClearAfterLoad(state, s.dialog, [&s, turn] { return s.load(turn); });
    state.counters["parts"] = s.parts;
}

void BM_TemplateWideReload(benchmark::State &state)
{
    WideScene s(int(state.range(0)));
    if (!s.load(true)) {
        state.SkipWithError("the template does not load");
        return;
    }
    timeReload(state, s.dialog);
    if (s.dialog.rootPart()->childPartCount() != s.parts)
        state.SkipWithError("the template does not load again");
    state.counters["parts"] = s.parts;
}

} // namespace

BENCHMARK(BM_TemplateParameterChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateFloorSetProperty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateSubstitutionOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateNestedClear)->Arg(125)->Arg(250)->Arg(500)->Arg(999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateNestedReload)->Arg(125)->Arg(250)->Arg(500)->Arg(999)->Unit(benchmark::kMillisecond);
// A few rounds: without the limit each one takes seconds.
BENCHMARK(BM_TemplateTooDeepReload)->Arg(2000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateWideClear)
    ->ArgsProduct({{1000, 4000, 16000}, {1, 0}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateWideReload)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerComponentClasses();
    const int status = benchsupport::runBenchmarks(argc, argv);
    sceneHolder().reset();
    return status;
}
