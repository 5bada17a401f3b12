/*
 * Makes a renamed copy of a unit and, on request, of the equipment unit it links to. setSource
 * must run first: it hands over the source, the target and the model, and without any of them OK
 * creates nothing. On OK a new object of the source's class goes into the model, renameTree
 * rewrites its names and texts, copyEquipment does the same for the equipment, and relinkSubUnits
 * then points the copy's pictures at the new devices. The objects handed over are held in
 * QPointers, so one deleted meanwhile reads as null.
 */
#include "editor/wizards/copyunitwizard.h"

#include "app/wemunit.h"
#include "core/filetext.h"
#include "core/wemlink.h"
#include "editor/comptreemodel.h"
#include "equipment/eqbase.h"
#include "equipment/equipmentsubunit.h"
#include "equipment/equipmentunit.h"
#include "equipment/vismchimage.h"
#include "visual/vismchlabel.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVector>

namespace {

// Byte 0 and byte 1 of the renaming flags of the component model.
constexpr int dotsFlag = 0x1;
constexpr int underscoresFlag = 0x100;

// Takes the text by value because dotsToUnderscores changes its argument in place; the caller's
// string stays as it was.
QString withUnderscores(QString text)
{
    dotsToUnderscores(text, dotsFlag);
    return text;
}

// Looks at direct children only, in list order; a null parent or no match gives null.
template <typename T>
T *firstChildOf(Component *parent)
{
    if (parent)
        for (int i = 0; i < parent->childCount(); ++i)
            if (auto *found = qobject_cast<T *>(parent->child(i)))
                return found;
    return nullptr;
}

// The positions from `top` down to `object` in the component child lists; false when
// object does not lie below top.
bool rowsBelow(Component *top, Component *object, QVector<int> &rows)
{
    // The climb goes from the object upwards, so each row is put in front: for child 0 of top's
    // child 2 the list grows from {0} to {2, 0}. On a false return it may hold the rows of an
    // unfinished climb. The object being top itself also gives false, since no row is gathered.
    rows.clear();
    for (Component *c = object; c && c != top;) {
        auto *parent = qobject_cast<Component *>(c->parent());
        const int row = parent ? parent->indexOf(c) : -1;
        if (row < 0)
            return false;
        rows.prepend(row);
        c = parent;
    }
    return object && !rows.isEmpty();
}

// Walks the rows of rowsBelow downwards in another tree: {2, 0} means child 2 of top, then its
// child 0. It finds the counterpart only while both trees keep the same child order. A null met on
// the way ends the walk with null.
Component *atRows(Component *top, const QVector<int> &rows)
{
    Component *c = top;
    for (int row : rows) {
        if (!c)
            return nullptr;
        c = c->child(row);
    }
    return c;
}

const int linkType = qMetaTypeId<WemLink>();

} // namespace

// Handed out by reference, so the same function serves for reading and for writing.
QString &CopyUnitWizard::pinnedSearch()
{
    static QString text;
    return text;
}

bool &CopyUnitWizard::pinSearch()
{
    static bool on = false;
    return on;
}

CopyUnitWizard::CopyUnitWizard(QWidget *parent)
    : QDialog(parent)
    , m_baseName(new QPushButton(this))
    , m_curName(new QLineEdit(this))
    , m_newName(new QLineEdit(this))
    , m_createEquipment(new QCheckBox(QStringLiteral("Создать объект оборудования"), this))
    , m_replaceUnderscores(new QCheckBox(QStringLiteral("Заменить \"_\" на \".\""), this))
    , m_fixTemplate(new QCheckBox(QStringLiteral("Закрепить шаблон \"Искать\""), this))
    , m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this))
{
    setObjectName(QStringLiteral("CopyUnitWizard"));
    resize(400, 300);
    setWindowTitle(QStringLiteral("Копирование устройства"));
    auto *info = new QLabel(QStringLiteral("Базовое имя"), this);
    info->setObjectName(QStringLiteral("label_Edt_Info"));
    auto *search = new QLabel(QStringLiteral("Искать:"), this);
    search->setObjectName(QStringLiteral("label"));
    search->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *replace = new QLabel(QStringLiteral("Заменить на:"), this);
    replace->setObjectName(QStringLiteral("label_2"));
    replace->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_baseName->setObjectName(QStringLiteral("btnBaseName"));
    m_curName->setObjectName(QStringLiteral("edtCurName"));
    m_newName->setObjectName(QStringLiteral("edtNewName"));
    m_createEquipment->setObjectName(QStringLiteral("cbxCreateEquipment"));
    m_replaceUnderscores->setObjectName(QStringLiteral("cbxReplace_"));
    m_fixTemplate->setObjectName(QStringLiteral("cbxFixTempl"));
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    // These are only starting values; setSource overwrites the state of the pin box with the
    // remembered one.
    m_createEquipment->setChecked(true);
    m_replaceUnderscores->setChecked(true);
    m_fixTemplate->setChecked(true);

    auto *grid = new QGridLayout;
    grid->addWidget(info, 0, 0);
    grid->addWidget(m_baseName, 0, 1);
    grid->addWidget(search, 1, 0);
    grid->addWidget(m_curName, 1, 1);
    grid->addWidget(replace, 2, 0);
    grid->addWidget(m_newName, 2, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_createEquipment);
    layout->addWidget(m_replaceUnderscores);
    layout->addWidget(m_fixTemplate);
    layout->addStretch();
    layout->addWidget(m_buttons);

    // Slots run in the order of connection: the dialog is accepted first and the copy is made
    // right after it, so a slot on the dialog's own accepted signal still finds the previous
    // createdUnit.
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected by hand. A call of QMetaObject::connectSlotsByName would match the object name
    // "buttonBox" with this slot and connect it again, so that one OK would make two copies.
    connect(m_buttons, &QDialogButtonBox::accepted, this, &CopyUnitWizard::on_buttonBox_accepted);
    connect(m_baseName, &QPushButton::clicked, this, &CopyUnitWizard::setBaseName);
}

void CopyUnitWizard::setSource(WemUnit *unit, VisBase *target, CompTreeModel *model)
{
    m_sourceUnit = unit;
    m_target = target;
    m_model = model;
    if (unit) {
        const QString name = unit->objectName();
        // The button shows the name within the display bound; its click takes it whole.
        m_baseName->setText(filetext::caption(name));
        // Proposes the part after the last underscore: "A_B_KL1" gives "KL1", and a name without
        // underscores is proposed whole.
        m_curName->setText(name.section(QLatin1Char('_'), -1));
        m_newName->setFocus();
    }
    // Comes after the proposal from the name, because a pinned text takes precedence over it.
    m_fixTemplate->setChecked(pinSearch());
    if (pinSearch())
        m_curName->setText(pinnedSearch());
}

WemUnit *CopyUnitWizard::createdUnit() const
{
    return m_createdUnit;
}

void CopyUnitWizard::setBaseName()
{
    // Reads the source itself, since the button may show a shortened name; the button's text
    // serves only when the source is gone.
    m_curName->setText(m_sourceUnit ? m_sourceUnit->objectName() : m_baseName->text());
}

void CopyUnitWizard::on_buttonBox_accepted()
{
    if (!m_sourceUnit || !m_target || !m_model)
        return;
    // Created through the meta-object, so the copy has the source's actual class; this needs an
    // invokable constructor without required arguments, else the result is null.
    auto *copy = qobject_cast<WemUnit *>(m_sourceUnit->metaObject()->newInstance());
    if (!copy)
        return;
    // A copy the model refuses is still owned here and has to be deleted.
    if (!m_model->addComponent(copy, m_target, m_sourceUnit)) {
        delete copy;
        return;
    }
    // The new name is derived from the source's name, whatever name the copy bears in the model by
    // now.
    renameTree(copy, m_sourceUnit->objectName());
    // Set before the equipment is tried, so createdUnit returns the copy even when no equipment
    // gets copied.
    m_createdUnit = copy;
    if (!m_createEquipment->isChecked())
        return;
    EquipmentUnit *equipment = copyEquipment();
    if (!equipment)
        return;
    EquipmentUnit *sourceEquipment = m_sourceUnit->equipmentUnit();
    copy->setEquipment(WemLink(equipment));
    relinkSubUnits(copy, sourceEquipment, equipment);
    pinnedSearch() = m_curName->text();
    pinSearch() = m_fixTemplate->isChecked();
}

void CopyUnitWizard::renameTree(Component *object, const QString &name)
{
    // Children go first, so the early return for labels below does not leave theirs out. They get
    // no name argument and start from their present names.
    for (int i = 0; i < object->childCount(); ++i)
        renameTree(object->child(i));
    const QString replacement = withUnderscores(m_newName->text());
    // An empty search text renames nothing (a plain replace would put the replacement
    // between every two characters); nor does a replacement that no name may hold.
    const QString search =
        Component::canStandInName(replacement) ? withUnderscores(m_curName->text()) : QString();
    // Text, search and replacement are all brought to underscores before comparing, so a search
    // typed with dots also matches. With "KL1" replaced by "KL2", "A.KL1" becomes "A_KL1" and then
    // "A_KL2"; as a title it ends as "A.KL2" if the box is checked.
    auto replaced = [&](const QString &text) {
        QString result = withUnderscores(text);
        replaceNamePart(result, search, replacement, 0);
        return result;
    };
    // Titles and label texts get their dots back when the user asked for it.
    const int titleFlags = m_replaceUnderscores->isChecked() ? underscoresFlag : 0;
    auto titled = [titleFlags](QString text) {
        underscoresToDots(text, titleFlags);
        return text;
    };

    const QString before = withUnderscores(name.isNull() ? object->objectName() : name);
    // A replacement that leaves a name the rule refuses (an empty one) leaves the name as
    // it was before it.
    if (!object->rename(replaced(before), Component::NameClash::MakeUnique))
        object->rename(before, Component::NameClash::MakeUnique);

    // The look comes from the first label directly under the source unit, for nested labels too;
    // without such a label the object keeps its own.
    if (auto *label = qobject_cast<VisMchLabel *>(object)) {
        const QString text = titled(replaced(label->text()));
        if (auto *model = firstChildOf<VisMchLabel>(m_sourceUnit)) {
            label->setTextFont(model->textFont());
            label->setTextColor(model->textColor());
            label->setAngle(model->angle());
        }
        label->setText(text);
        return;
    }
    if (auto *image = qobject_cast<VisMchImage *>(object)) {
        if (auto *model = firstChildOf<VisMchImage>(m_sourceUnit)) {
            image->setAutoSize(model->autoSize());
            image->setSize(model->size());
            image->setZeroPoint(model->zeroPoint());
            image->setImageSize(model->imageSize());
            image->updatePixmap();
        }
    }
    // The casts from here on do not exclude each other: an object matching several gets each
    // change. Tag roots and tag names keep their underscores; only titles pass through titled.
    if (auto *equipment = qobject_cast<EqBase *>(object))
        equipment->setTagRoot(replaced(equipment->tagRoot()));
    if (auto *device = qobject_cast<EquipmentSubUnit *>(object)) {
        device->setTitle(titled(replaced(device->title())));
        device->setTagName(replaced(device->tagName()));
    }
    if (auto *unit = qobject_cast<EquipmentUnit *>(object))
        unit->setTitle(titled(replaced(unit->title())));
}

// Puts the copy beside its source, under the same parent. Null means that there is no linked unit,
// no component as its parent, no new instance or a refusal by the model. The caller has already
// checked m_sourceUnit and m_model.
EquipmentUnit *CopyUnitWizard::copyEquipment()
{
    EquipmentUnit *source = m_sourceUnit->equipmentUnit();
    if (!source)
        return nullptr;
    auto *parent = qobject_cast<Component *>(source->parent());
    if (!parent)
        return nullptr;
    auto *copy = qobject_cast<EquipmentUnit *>(source->metaObject()->newInstance());
    if (!copy)
        return nullptr;
    if (!m_model->addComponent(copy, parent, source)) {
        delete copy;
        return nullptr;
    }
    renameTree(copy, source->objectName());
    return copy;
}

void CopyUnitWizard::relinkSubUnits(Component *copy, EquipmentUnit *sourceEquipment, EquipmentUnit *newEquipment)
{
    if (!copy || !sourceEquipment || !newEquipment)
        return;
    // Every picture of the copy that links into the source equipment unit, whatever its
    // class, goes to the device at the same place in the copied unit; one linking
    // elsewhere gets no link: the copy must not command the source's devices.
    QVector<int> rows;
    for (int i = 0; i < copy->childCount(); ++i) {
        auto *picture = qobject_cast<VisSubUnit *>(copy->child(i));
        if (!picture)
            continue;
        // The property is found by name at run time, so any picture class that has an "equipment"
        // property of the link type is served, and others are passed over.
        const int index = picture->metaObject()->indexOfProperty("equipment");
        if (index < 0)
            continue;
        const QMetaProperty property = picture->metaObject()->property(index);
        if (property.userType() != linkType)
            continue;
        Component *linked = property.read(picture).value<WemLink>().object();
        // A picture linked to the device at row 2 of the source gets the device at row 2 of the
        // new unit. A link to the source unit itself yields no rows and so ends up null.
        Component *relinked = rowsBelow(sourceEquipment, linked, rows) ? atRows(newEquipment, rows) : nullptr;
        property.write(picture, QVariant::fromValue(WemLink(relinked)));
    }
}
