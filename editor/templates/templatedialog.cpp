#include "editor/templates/templatedialog.h"

#include "app/mainwindow.h"
#include "app/wemproject.h"
#include "core/component.h"
#include "core/classlogger.h"
#include "core/componentxml.h"
#include "core/cp1251.h"
#include "core/filetext.h"
#include "core/projectfilestem.h"
#include "core/regularfile.h"
#include "core/settingsfile.h"
#include "core/steplogger.h"
#include "core/wemmodal.h"
#include "editor/comptreemodel.h"
#include "editor/projecteditor.h"
#include "editor/templates/templateaction.h"
#include "editor/templates/templateparametereditor.h"
#include "editor/templates/templateparametr.h"
#include "editor/templates/templatepart.h"
#include "editor/templates/templateproperty.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QVector>

#include <algorithm>

namespace {

const QString templateLastParentGroup = QStringLiteral("TemplateDialogLastParent");

// Every part below (not including) the given one, parents before their children.
void collectTemplateParts(TemplatePart *part, QList<TemplatePart *> &parts)
{
    for (int i = 0; i < part->childPartCount(); ++i) {
        TemplatePart *child = part->childPart(i);
        if (!child)
            continue;
        parts << child;
        collectTemplateParts(child, parts);
    }
}

QList<TemplatePart *> allTemplateParts(TemplatePart *root)
{
    QList<TemplatePart *> parts;
    collectTemplateParts(root, parts);
    return parts;
}

// A template name is a path below the template folder; one that leaves it (a ".."
// section, or an absolute name) would load a file of anybody's choosing.
bool staysInTemplateFolder(const QString &name)
{
    if (QDir::isAbsolutePath(name) || name.startsWith(QLatin1Char('\\')))
        return false;
    const QStringList sections = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    return !sections.contains(QStringLiteral(".."));
}

// Takes the component out from under its parent: through the tree model when it is in
// the project, directly when it hangs under a component outside it.
void takeOutOfTree(CompTreeModel *model, Component *component)
{
    if (!component)
        return;
    if (model && model->takeComponent(component))
        return;
    if (qobject_cast<Component *>(component->parent()))
        component->detachFromParent();
}

// Appends the component under the parent: through the tree model when the parent is in
// the project, directly otherwise.
void putUnderParent(CompTreeModel *model, Component *component, Component *parent)
{
    if (!component || !parent)
        return;
    if (model && model->addComponent(component, parent))
        return;
    if (!componentIndex(model, parent).isValid())
        parent->addChild(component);
}

} // namespace

TemplateDialog::TemplateDialog(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , m_rootPart(new TemplatePart)
{
    setWindowTitle(QStringLiteral("Шаблон"));

    m_titleLabel = new QLabel;
    m_titleLabel->setFixedHeight(32);
    m_titleLabel->setAlignment(Qt::AlignCenter);

    m_navigator = new QTreeWidget;
    m_navigator->setColumnCount(1);
    m_navigator->header()->hide();
    connect(m_navigator, &QTreeWidget::currentItemChanged, this, &TemplateDialog::showPage);
    m_pages = new QStackedWidget;

    createSelectPage();
    createTemplatePage();

    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    splitter->addWidget(m_navigator);
    splitter->addWidget(m_pages);
    splitter->setSizes({200, 400});

    auto *upper = new QWidget;
    auto *upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(3, 3, 3, 3);
    upperLayout->setSpacing(0);
    upperLayout->addWidget(m_titleLabel);
    upperLayout->addWidget(splitter);
    upperLayout->addWidget(createButtonPanel());

    m_logView = new QPlainTextEdit;
    m_logView->setReadOnly(true);
    QFont logFont(QStringLiteral("Courier New"), 10);
    logFont.setWeight(75);
    m_logView->setFont(logFont);

    auto *vertical = new QSplitter(Qt::Vertical);
    vertical->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    vertical->addWidget(upper);
    vertical->addWidget(m_logView);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(0);
    layout->addWidget(vertical);
    resize(600, 400);

    setMode(0);

    m_logger = new StepLogger(this);
    // Plain text: the lines carry names and values out of the project and the templates.
    connect(m_logger, &StepLogger::saveFullString, m_logView, &QPlainTextEdit::appendPlainText);
    m_rootPart->connectLogger(m_logger);
}

TemplateDialog::~TemplateDialog()
{
    templateClear();
    saveSetinsg();
    releaseBindings();
    delete m_rootPart;
}

void TemplateDialog::setProjectEditor(ProjectEditor *editor)
{
    if (m_projectEditor)
        disconnect(m_projectEditor, nullptr, this, nullptr);
    m_projectEditor = editor;
    if (editor) {
        connect(editor, &ProjectEditor::projectOpen, this, &TemplateDialog::projectOpened);
        connect(editor, &ProjectEditor::projectSave, this, &TemplateDialog::saveSetinsg);
    }
    loadSetinsg();
    refreshTemplatesList();
}

QWidget *TemplateDialog::pageOf(QTreeWidgetItem *item) const
{
    if (QWidget *page = m_topPages.value(item))
        return page;
    return m_partPages.value(item);
}

Component *TemplateDialog::partParent(TemplatePart *part) const
{
    if (!part || !m_projectEditor || !m_projectEditor->project())
        return nullptr;
    return findByRelativePath(m_projectEditor->project(), part->parentPath());
}

void TemplateDialog::showEvent(QShowEvent *event)
{
    Q_UNUSED(event)
}

QWidget *TemplateDialog::createButtonPanel()
{
    auto *panel = new QWidget;
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 3, 0, 0);
    m_find = new QPushButton(QStringLiteral("Найти"));
    m_get = new QPushButton(QStringLiteral("Принять"));
    m_create = new QPushButton(QStringLiteral("Создать"));
    m_ok = new QPushButton(QStringLiteral("Ок"));
    m_cancel = new QPushButton(QStringLiteral("Отмена"));
    for (QPushButton *button : {m_find, m_get, m_create, m_ok, m_cancel})
        button->setAutoDefault(false);
    row->addWidget(m_find);
    row->addWidget(m_get);
    row->addStretch();
    row->addWidget(m_create);
    row->addWidget(m_ok);
    row->addWidget(m_cancel);
    connect(m_find, &QPushButton::released, this, &TemplateDialog::findTemplate);
    connect(m_get, &QPushButton::released, this, &TemplateDialog::getExisting);
    connect(m_create, &QPushButton::released, this, &TemplateDialog::createComponents);
    connect(m_ok, &QPushButton::released, this, &TemplateDialog::fixChanges);
    connect(m_cancel, &QPushButton::released, this, &TemplateDialog::reject);
    return panel;
}

void TemplateDialog::setMode(int mode)
{
    m_mode = mode;
    refreshMode();
}

void TemplateDialog::refreshMode()
{
    static const QString titles[] = {QStringLiteral("Выбор шаблона"), QStringLiteral("Редактирование шаблона"),
                                     QStringLiteral("Редактирование компонентов")};
    m_titleLabel->setText(m_mode >= 0 && m_mode <= 2 ? titles[m_mode] : QString());
    m_create->setEnabled(m_mode == 1);
    m_ok->setEnabled(m_mode == 2);
}

void TemplateDialog::logLine(const QString &text)
{
    m_logger->toLog(text);
}

// ---- side files ------------------------------------------------------------------------

QString TemplateDialog::sideFileBase() const
{
    if (!m_projectEditor || !m_projectEditor->project())
        return QString();
    const QString fileName = m_projectEditor->project()->fileName();
    return fileName.isEmpty() ? QString() : projectFileStem(fileName);
}

void TemplateDialog::loadSetinsg()
{
    if (!m_projectEditor || !m_projectEditor->project())
        return;
    m_lastParents.clear();
    const QString base = sideFileBase();
    // A project without a file has no side files yet: what another project recorded
    // must not be written into the files this one gets at its first save.
    if (base.isEmpty()) {
        m_anchors.clear();
        return;
    }
    const std::unique_ptr<QSettings> editors = settingsfile::open(base + QStringLiteral(".editors.ini"), WEM_SENDER);
    if (editors) {
        editors->beginGroup(templateLastParentGroup);
        for (const QString &key : editors->childKeys())
            m_lastParents.insert(key, editors->value(key, QString()).toString());
        editors->endGroup();
    }
    loadAnchors(base + QStringLiteral(".anchors.ini"));
}

void TemplateDialog::saveSetinsg()
{
    const QString base = sideFileBase();
    if (base.isEmpty())
        return;
    const QString fileName = base + QStringLiteral(".editors.ini");
    const std::unique_ptr<QSettings> editors = settingsfile::open(fileName, WEM_SENDER);
    if (editors) {
        editors->beginGroup(templateLastParentGroup);
        for (auto it = m_lastParents.cbegin(); it != m_lastParents.cend(); ++it)
            editors->setValue(it.key(), it.value());
        editors->endGroup();
        editors->sync();
    }
    if (!editors || editors->status() != QSettings::NoError)
        logLine(QStringLiteral("Не удалось записать файл %1.").arg(QDir::toNativeSeparators(fileName)));
    saveAnchors(base + QStringLiteral(".anchors.ini"));
}

void TemplateDialog::loadAnchors(QString fileName)
{
    m_anchors.clear();
    const std::unique_ptr<QSettings> file = settingsfile::open(fileName, WEM_SENDER);
    if (!file)
        return;
    for (const QString &key : file->allKeys())
        m_anchors.insert(key, file->value(key, QString()).toString());
}

void TemplateDialog::saveAnchors(QString fileName)
{
    Component *root = m_projectEditor ? m_projectEditor->project() : nullptr;
    if (!root)
        return;
    const std::unique_ptr<QSettings> file = settingsfile::open(fileName, WEM_SENDER);
    if (file) {
        file->clear();
        for (auto it = m_anchors.cbegin(); it != m_anchors.cend(); ++it) {
            if (findByRelativePath(root, it.key()))
                file->setValue(it.key(), it.value());
        }
        file->sync();
    }
    if (!file || file->status() != QSettings::NoError)
        logLine(QStringLiteral("Не удалось записать файл %1.").arg(QDir::toNativeSeparators(fileName)));
}

// ---- template list ---------------------------------------------------------------------

QStringList TemplateDialog::getTeplatesList()
{
    const QString listPath = templatesPath + QStringLiteral("tree.txt");
    QString refused = regularfile::refusal(listPath, maxTemplateListBytes);
    QFile tree(listPath);
    if (refused.isEmpty() && tree.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // No more than the limit, should the file have grown since it was looked at.
        const QByteArray bytes = tree.read(maxTemplateListBytes + 1);
        if (bytes.size() <= maxTemplateListBytes) {
            // A line break ends a line: the one after the last line starts none.
            QString text = fromCp1251(bytes);
            if (text.isEmpty())
                return QStringList();
            if (text.endsWith(QLatin1Char('\n')))
                text.chop(1);
            return text.split(QLatin1Char('\n'));
        }
        refused = regularfile::largerThan(maxTemplateListBytes);
    }
    // Such a list is taken for one that cannot be opened: the folder's files are listed.
    if (!refused.isEmpty())
        reportLoadFailure(
            QStringLiteral("Список шаблонов %1 не прочитан: %2").arg(QDir::toNativeSeparators(listPath), refused));

    QStringList entries;
    QDir folder(templatesPath);
    if (!folder.exists())
        return entries;
    const QStringList files = folder.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Unsorted);
    for (const QString &file : files)
        entries << file.section(QLatin1Char('.'), -2, -2) + QLatin1Char(':') + file;
    return entries;
}

void TemplateDialog::refreshTemplatesList()
{
    m_templateTree->clear();
    m_listItems.clear();
    m_templateNames.clear();
    // Entry i is line i + 1 of tree.txt; entries made of the folder's file names hold no "/".
    const QStringList entries = getTeplatesList();
    for (int i = 0; i < entries.size(); ++i) {
        const QString &entry = entries.at(i);
        if (entry.isEmpty())
            continue;
        if (QTreeWidgetItem *item = getTLTreeItem(entry.section(QLatin1Char(':'), 1, 1))) {
            m_templateNames.insert(item, entry.section(QLatin1Char(':'), 0, 0));
            continue;
        }
        reportLoadFailure(QStringLiteral("Список шаблонов %1, строка %2 не прочитана: путь глубже %3 уровней")
                              .arg(QDir::toNativeSeparators(templatesPath + QStringLiteral("tree.txt")))
                              .arg(i + 1)
                              .arg(maxTemplateListDepth));
    }
}

QTreeWidgetItem *TemplateDialog::getTLTreeItem(QString str)
{
    if (str.count(QLatin1Char('/')) >= maxTemplateListDepth)
        return nullptr;
    QTreeWidgetItem *item = nullptr;
    for (const QString &section : str.split(QLatin1Char('/'))) {
        QTreeWidgetItem *&found = m_listItems[qMakePair(item, section)];
        if (!found) {
            // The sections name the templates' files.
            found = new QTreeWidgetItem(QStringList(filetext::caption(section)));
            if (item)
                item->addChild(found);
            else
                m_templateTree->addTopLevelItem(found);
        }
        item = found;
    }
    return item;
}

QString TemplateDialog::getTemplateName()
{
    return m_templateNames.value(m_templateTree->currentItem());
}

// ---- loading ---------------------------------------------------------------------------

void TemplateDialog::templateLoad()
{
    templateClear();
    m_templateName = getTemplateName();
    if (staysInTemplateFolder(m_templateName)) {
        loadFromFile(templatesPath + m_templateName + QStringLiteral(".xml"));
    } else {
        logLine(QStringLiteral("Шаблон вне папки шаблонов не загружается: %1").arg(filetext::cut(m_templateName)));
    }
    for (int i = 0; i < m_rootPart->childPartCount(); ++i) {
        TemplatePart *part = m_rootPart->childPart(i);
        if (!m_lastParents.contains(part->className()))
            continue;
        for (TemplateParametr *parameter : part->parameters()) {
            if (parameter->type() == TemplateParametr::Parent)
                parameter->setValue(m_lastParents.value(part->className()));
        }
    }
    refreshTemplatePage();
    setMode(m_rootPart->childPartCount() > 0 ? 1 : 0);
}

bool TemplateDialog::loadFromFile(QString fileName)
{
    const QString shownName = QDir::toNativeSeparators(fileName);
    const QString refused = regularfile::refusal(fileName);
    QFile file(fileName);
    if (!refused.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        reportLoadFailure(
            QStringLiteral("Шаблон %1 не открыт: %2").arg(shownName, refused.isEmpty() ? file.errorString() : refused));
        return false;
    }
    m_reader.clear();
    m_reader.setDevice(&file);
    bool read = false;
    if (filetext::readToRootElement(m_reader)) {
        if (m_reader.name() == QLatin1String("object")) {
            read = loadPart(m_rootPart);
            if (read)
                filetext::readToDocumentEnd(m_reader);
        } else {
            reportLoadFailure(QStringLiteral("Шаблон %1 не прочитан: его первый элемент \"%2\", а не \"object\"")
                                  .arg(shownName, filetext::cut(m_reader.name().toString())));
        }
    }
    if (m_reader.hasError()) {
        // Half a template would make half the components: none is used.
        reportLoadFailure(QStringLiteral("Ошибка в шаблоне %1, строка %2, столбец %3: %4")
                              .arg(shownName)
                              .arg(m_reader.lineNumber())
                              .arg(m_reader.columnNumber())
                              .arg(filetext::cut(m_reader.errorString())));
        clearRootPart();
        read = false;
    }
    m_reader.setDevice(nullptr);
    return read;
}

void TemplateDialog::reportLoadFailure(const QString &text)
{
    logLine(text);
    logError(text, WEM_SENDER);
}

bool TemplateDialog::loadPart(TemplatePart *part)
{
    int depth = 1;
    for (QObject *up = part->parent(); qobject_cast<TemplatePart *>(up); up = up->parent())
        ++depth;
    return readPart(part, depth);
}

bool TemplateDialog::readPart(TemplatePart *part, int depth)
{
    if (part->parent() == m_rootPart) {
        auto *parent = new TemplateParametr;
        parent->setObjectName(QStringLiteral("parent"));
        parent->setType(TemplateParametr::Parent);
        parent->setValue(QStringLiteral(""));
        part->addParameter(parent);
    }
    if (m_reader.name() != QLatin1String("object"))
        return false;
    const QXmlStreamAttributes attributes = m_reader.attributes();
    part->setObjectName(attributes.value(QLatin1String("name")).toString());
    part->setClassName(attributes.value(QLatin1String("class")).toString());
    part->setTitle(attributes.value(QLatin1String("title")).toString());

    while (!m_reader.atEnd()) {
        const QXmlStreamReader::TokenType token = m_reader.readNext();
        if (token == QXmlStreamReader::EndElement || token == QXmlStreamReader::Invalid)
            return true;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringRef name = m_reader.name();
        const QXmlStreamAttributes attrs = m_reader.attributes();
        if (name == QLatin1String("object")) {
            // The reading recurses once per level; the error ends every level and the
            // template is dropped as for any broken file.
            if (depth >= ComponentXml::maxObjectNesting) {
                m_reader.raiseError(QStringLiteral("объекты вложены глубже %1 уровней").arg(ComponentXml::maxObjectNesting));
                return true;
            }
            readPart(new TemplatePart(part), depth + 1);
        } else if (name == QLatin1String("command")) {
            const QString command = attrs.value(QLatin1String("name")).toString();
            part->setCommand(command, m_reader.readElementText());
        } else if (name == QLatin1String("parametr")) {
            auto *parameter = new TemplateParametr;
            parameter->setObjectName(attrs.value(QLatin1String("name")).toString());
            parameter->setType(attrs.value(QLatin1String("type")).toString());
            parameter->setTitle(attrs.value(QLatin1String("title")).toString());
            if (attrs.hasAttribute(QLatin1String("options")))
                parameter->setOptions(attrs.value(QLatin1String("options")).toString());
            parameter->setValue(m_reader.readElementText());
            part->addParameter(parameter);
        } else if (name == QLatin1String("property")) {
            auto *property = new TemplateProperty;
            property->setName(attrs.value(QLatin1String("name")).toString());
            property->setVariable(attrs.hasAttribute(QLatin1String("variable")));
            property->setAnchored(!attrs.hasAttribute(QLatin1String("noAnchor")));
            property->setValue(m_reader.readElementText());
            part->addProperty(property);
        } else if (name == QLatin1String("action")) {
            auto *action = new TemplateAction;
            action->setSignal(attrs.value(QLatin1String("signal")).toString());
            action->setTarget(attrs.value(QLatin1String("target")).toString());
            action->setSlot(attrs.value(QLatin1String("slot")).toString());
            m_reader.readElementText();
            part->addAction(action);
        } else {
            m_reader.skipCurrentElement();
        }
    }
    return true;
}

void TemplateDialog::clearRootPart()
{
    m_rootPart->clear();
    // The next file may have no root object to name the template page.
    m_rootPart->setObjectName(QString());
    m_rootPart->setClassName(QString());
    m_rootPart->setTitle(QString());
}

void TemplateDialog::templateClear()
{
    for (int i = 0; i < m_rootPart->childPartCount(); ++i) {
        TemplatePart *part = m_rootPart->childPart(i);
        for (const TemplateParametr *parameter : part->parameters()) {
            if (parameter->type() == TemplateParametr::Parent)
                m_lastParents.insert(part->className(), parameter->value());
        }
    }
    releaseBindings();
    // The part pages go with their items: their editors point into the parts.
    removePartPages(m_templateItem);
    clearRootPart();
}

// ---- buttons ---------------------------------------------------------------------------

void TemplateDialog::findTemplate()
{
    Component *current = m_projectEditor ? m_projectEditor->currentComponent() : nullptr;
    if (!current)
        return;
    const QString path = Component::fullName(current);
    const QString name = m_anchors.value(path);
    emit m_logger->saveFullString(path);
    emit m_logger->saveFullString(name);
    for (auto it = m_templateNames.cbegin(); it != m_templateNames.cend(); ++it) {
        if (it.value() == name) {
            m_templateTree->setCurrentItem(it.key());
            break;
        }
    }
    templateLoad();
}

void TemplateDialog::getExisting()
{
    Component *current = m_projectEditor ? m_projectEditor->currentComponent() : nullptr;
    TemplatePart *first = m_rootPart->childPart(0);
    m_logger->init();
    logLine(QStringLiteral("Инициализация шаблона параметрами текущего компонента..."));
    if (!current) {
        logLine(QStringLiteral("Не определён текущий компонент."));
        return;
    }
    if (!first) {
        logLine(QStringLiteral("Не определён шаблон."));
        return;
    }
    releaseBindings();
    first->checkComponent(current);
    watchBindings();
    refreshTemplatePage();
    setMode(2);
}

void TemplateDialog::createComponents()
{
    releaseBindings();
    CompTreeModel *model = m_projectEditor ? m_projectEditor->model() : nullptr;
    QList<TemplatePart *> tops;
    for (int i = 0; i < m_rootPart->childPartCount(); ++i)
        tops << m_rootPart->childPart(i);

    // Everything is made before anything enters the project, so that a failure leaves the
    // project as it was.
    const auto refuse = [this, &tops](TemplatePart *failed, const QString &failure) {
        for (TemplatePart *made : tops) {
            if (made == failed)
                break;
            delete made->component();
        }
        m_rootPart->forgetComponents();
        logLine(failure);
        WemModal::messageBox(this, QMessageBox::Warning, windowTitle(), failure);
    };
    for (TemplatePart *part : tops) {
        // The failed part has deleted what it made; the parts made before it go too.
        if (!part->createComponent(nullptr))
            return refuse(part, part->lastError());
    }
    for (TemplatePart *part : tops) {
        const QString tooDeep = ComponentXml::nestingRefusal(partParent(part), part->component());
        if (!tooDeep.isEmpty())
            return refuse(nullptr, tooDeep);
    }

    for (TemplatePart *part : tops) {
        Component *component = part->component();
        Component *parent = partParent(part);
        if (!component || !parent)
            continue;
        if (model)
            model->addComponent(component, parent);
    }
    watchBindings();
    refreshComponents();
    setMode(2);
}

void TemplateDialog::fixChanges()
{
    TemplatePart *first = m_rootPart->childPart(0);
    if (first && first->component())
        m_anchors.insert(Component::fullName(first->component()), m_templateName);
    releaseBindings();
    setMode(1);
}

void TemplateDialog::updateComponent(TemplatePart *part)
{
    // Taking every child out and putting the enabled ones back ends with these at the end
    // of the part's component, in the order of the parts, and the others out of any tree.
    // When that is how they stand already, the views are spared the rows going and coming.
    if (Component *top = part->component()) {
        QList<Component *> enabled;
        bool inPlace = true;
        for (int i = 0; i < part->childPartCount() && inPlace; ++i) {
            TemplatePart *child = part->childPart(i);
            Component *component = child->component();
            if (!component)
                continue;
            if (child->isEnabled())
                enabled << component;
            else
                inPlace = !component->parent();
        }
        const int first = top->childCount() - enabled.size();
        for (int i = 0; i < enabled.size() && inPlace; ++i)
            inPlace = first >= 0 && top->child(first + i) == enabled.at(i);
        if (inPlace)
            return;
    }
    CompTreeModel *model = m_projectEditor ? m_projectEditor->model() : nullptr;
    for (int i = 0; i < part->childPartCount(); ++i)
        takeOutOfTree(model, part->childPart(i)->component());
    for (int i = 0; i < part->childPartCount(); ++i) {
        TemplatePart *child = part->childPart(i);
        if (child->isEnabled())
            putUnderParent(model, child->component(), part->component());
    }
}

void TemplateDialog::updateComponents()
{
    for (int i = 0; i < m_rootPart->childPartCount(); ++i)
        updateComponent(m_rootPart->childPart(i));
}

void TemplateDialog::refreshComponents()
{
    updateComponents();
    QList<QPair<QPointer<Component>, QString>> names;
    for (TemplatePart *part : allTemplateParts(m_rootPart))
        if (Component *component = part->component())
            names.append(qMakePair(QPointer<Component>(component), component->objectName()));
    bool wrote = false;
    for (int i = 0; i < m_rootPart->childPartCount(); ++i)
        wrote = m_rootPart->childPart(i)->refreshComponent() || wrote;
    if (!wrote || !m_projectEditor)
        return;
    // Property values went into the project past the tree model: the tree's rows show
    // the names written, and the inspector marks the project changed.
    for (const auto &name : qAsConst(names))
        if (name.first && name.first->objectName() != name.second)
            m_projectEditor->model()->refreshNames(name.first);
    emit m_projectEditor->projectChanged();
}

// ---- bindings --------------------------------------------------------------------------

void TemplateDialog::watchBindings()
{
    for (TemplatePart *part : allTemplateParts(m_rootPart)) {
        if (Component *component = part->component())
            m_watches << connect(component, &QObject::destroyed, this, &TemplateDialog::boundComponentGone);
    }
}

void TemplateDialog::releaseBindings()
{
    for (const QMetaObject::Connection &watch : qAsConst(m_watches))
        disconnect(watch);
    m_watches.clear();
    QList<QPointer<Component>> strays;
    for (TemplatePart *part : allTemplateParts(m_rootPart)) {
        Component *component = part->component();
        if (component && !component->parent())
            strays << component;
    }
    m_rootPart->forgetComponents();
    for (const QPointer<Component> &stray : qAsConst(strays))
        delete stray.data();
}

void TemplateDialog::boundComponentGone()
{
    releaseBindings();
    if (m_mode == 2)
        setMode(1);
}

void TemplateDialog::projectOpened()
{
    releaseBindings();
    if (m_mode == 2)
        setMode(1);
    loadSetinsg();
}

// ---- pages -----------------------------------------------------------------------------

QTreeWidgetItem *TemplateDialog::addToNavigator(QWidget *wdg, QString pageName, QTreeWidgetItem *parent,
                                                 QTreeWidgetItem *item)
{
    if (item) {
        QHash<QTreeWidgetItem *, QWidget *> &map = m_topPages.contains(item) ? m_topPages : m_partPages;
        if (QWidget *old = map.value(item)) {
            m_pages->removeWidget(old);
            delete old;
        }
        m_pages->addWidget(wdg);
        map.insert(item, wdg);
        return item;
    }
    // Hidden before it enters the stack, which hides it anyway: a widget added while it
    // may show is sent a request to show, and a page that waits for an event is slow to
    // let go (see removePartPages).
    wdg->hide();
    m_pages->addWidget(wdg);
    // The page's name comes from the template's file.
    auto *created = new QTreeWidgetItem(QStringList(filetext::caption(pageName)));
    if (parent) {
        parent->addChild(created);
        m_partPages.insert(created, wdg);
    } else {
        m_navigator->addTopLevelItem(created);
        m_topPages.insert(created, wdg);
    }
    return created;
}

void TemplateDialog::showPage()
{
    if (QWidget *page = pageOf(m_navigator->currentItem()))
        m_pages->setCurrentWidget(page);
}

void TemplateDialog::createSelectPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    m_templateTree = new QTreeWidget;
    m_templateTree->setColumnCount(1);
    m_templateTree->header()->hide();
    m_load = new QPushButton(QStringLiteral("Загрузить"));
    m_load->setAutoDefault(false);
    layout->addWidget(m_templateTree);
    layout->addWidget(m_load);
    connect(m_templateTree, &QTreeWidget::doubleClicked, this, &TemplateDialog::templateLoad);
    connect(m_load, &QPushButton::clicked, this, &TemplateDialog::templateLoad);
    addToNavigator(page, QStringLiteral("Выбор шаблона"));
}

void TemplateDialog::createTemplatePage()
{
    m_templatePage = getPartWidget(m_rootPart);
    m_templateItem = addToNavigator(m_templatePage, QStringLiteral("Шаблон"));
}

QWidget *TemplateDialog::getPartWidget(TemplatePart *part)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    auto *title = new QLabel(part->displayTitle());
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    for (TemplateParametr *parameter : part->parameters()) {
        TemplateParameterEditor *editor = TemplateParameterEditor::create(m_projectEditor, part, parameter);
        connect(editor, &TemplateParameterEditor::dataChange, this, &TemplateDialog::refreshComponents);
        layout->addWidget(editor);
    }
    layout->addStretch();
    return page;
}

void TemplateDialog::removePartPages(QTreeWidgetItem *item)
{
    // Taken out one at a time, each item would move the navigator's current item and lay
    // it out again, and each current page gone would show the next one. So the items go
    // in one step, with nothing expanded that the model has to follow, while a page that
    // stays is shown.
    if (QWidget *stays = pageOf(item))
        m_pages->setCurrentWidget(stays);
    m_navigator->collapseAll();
    QVector<QTreeWidgetItem *> items;
    QList<QTreeWidgetItem *> pending = item->takeChildren();
    std::reverse(pending.begin(), pending.end());
    while (!pending.isEmpty()) {
        QTreeWidgetItem *next = pending.takeLast();
        items.append(next);
        const QList<QTreeWidgetItem *> children = next->takeChildren();
        for (auto child = children.crbegin(); child != children.crend(); ++child)
            pending.append(*child);
    }
    QVector<QWidget *> pages;
    QSet<QWidget *> going;
    for (QTreeWidgetItem *gone : qAsConst(items)) {
        if (QWidget *page = m_partPages.take(gone)) {
            pages.append(page);
            going.insert(page);
        }
        delete gone;
    }
    // Every widget made is sent a polish request, and every layout asks to be laid out;
    // and for each widget it deletes that still waits for an event, Qt looks through
    // every event waiting. Pages made since the last turn of the event loop would so go
    // in time growing as the square of their number: the requests of those two kinds,
    // which that turn would deliver, are delivered first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The stack looks through all its pages for each child that goes, and its widget
    // keeps its children in the opposite order (a page put on the stack goes to the front
    // of them). So the pages leave the stack first, from its end where they were added,
    // and are then deleted from the last made, each found at the front of the children.
    QLayout *stack = m_pages->layout();
    for (int i = stack->count() - 1; i >= 0; --i) {
        QLayoutItem *entry = stack->itemAt(i);
        if (entry && going.contains(entry->widget()))
            delete stack->takeAt(i);
    }
    stack->invalidate();
    for (auto page = pages.crbegin(); page != pages.crend(); ++page)
        delete *page;
}

void TemplateDialog::refreshTemplatePage()
{
    removePartPages(m_templateItem);
    m_templatePage = getPartWidget(m_rootPart);
    addToNavigator(m_templatePage, QString(), nullptr, m_templateItem);
    // The part items are built outside the navigator and enter it in one step.
    QTreeWidgetItem holder;
    refreshPartPage(m_rootPart, &holder);
    m_templateItem->addChildren(holder.takeChildren());
    m_navigator->setCurrentItem(m_templateItem);
    m_navigator->expandAll();
    showPage();
}

void TemplateDialog::refreshPartPage(TemplatePart *part, QTreeWidgetItem *parentItem)
{
    for (int i = 0; i < part->childPartCount(); ++i) {
        TemplatePart *child = part->childPart(i);
        QTreeWidgetItem *item = addToNavigator(getPartWidget(child), child->objectName(), parentItem);
        QFont font = item->font(0);
        font.setWeight(child->parameters().isEmpty() ? 50 : 75);
        item->setFont(0, font);
        refreshPartPage(child, item);
    }
}
