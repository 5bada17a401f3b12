#include "visual/visdblabel.h"

#include "app/visinputdialog.h"
#include "app/visselectfromlistdialog.h"
#include "app/visualproject.h"
#include "core/classlogger.h"
#include "core/processcontroller.h"
#include "core/vismessagedialog.h"
#include "core/wemclock.h"
#include "core/wemmodal.h"
#include "core/wemuser.h"
#include "providers/db/dpbasedb.h"
#include "visual/vislabelwdg.h"

#include <limits>
#include <utility>

namespace {

const QString dbLabelQueryFailed = QStringLiteral("Ошибка выполнения запроса!\n\n ");

void dbLabelAlarm(const QString &what)
{
    VisMessageDialog::alarm(dbLabelQueryFailed + what, QString(), nullptr);
}

} // namespace

VisDbLabel::VisDbLabel(QObject *parent)
    : VisIndicatorBase(new VisLabelWdg, PlainActivation, parent)
    , m_script(this, QStringLiteral("lbl"))
{
    // The click edits the value; the indicators' activation is not this label's.
    disconnect(labelWidget(), &VisFramedLabel::mouseRelease, this, nullptr);
    connect(labelWidget(), &VisFramedLabel::mouseRelease, this, &VisDbLabel::requestActivation);
}

VisLabelWdg *VisDbLabel::labelWdg() const
{
    return static_cast<VisLabelWdg *>(labelWidget());
}

void VisDbLabel::start(ProcessController *controller)
{
    VisIndicatorBase::start(controller);
    m_db = qobject_cast<DpBaseDB *>(m_dbLink.object());
    m_script.prepare(labelWidget());
}

VisDbLabel::~VisDbLabel()
{
    dropKeptEdit();
}

void VisDbLabel::workStop()
{
    dropKeptEdit();
    m_askingNames = false;
    m_script.stop();
    m_db = nullptr;
    VisIndicatorBase::workStop();
}

void VisDbLabel::refreshState()
{
    if (m_reading) {
        // Last refresh's read has not answered: a slow or silent server.
        m_reading = false;
        countFailure();
        showValue();
    }
    // Answers never come from a provider that went.
    if (!m_db) {
        m_storing = false;
        m_askingNames = false;
    }
    // A change kept while the database did not answer is stored anew; the operator has
    // been told, and nothing is shown from inside the refresh.
    if (m_edit && !m_storing)
        storeEdit();
    const QPointer<VisDbLabel> self(this);
    // Set first: a reader that still waits for its server refuses the read at once, inside
    // the call, and that refusal is this refresh's one failure.
    m_reading = true;
    const bool asked = m_db
        && m_db->queryFirstValue(m_query.join(QLatin1Char('\n')), this, [self](bool read, const QVariant &value) {
               if (self)
                   self->readAnswered(read, value);
           },
                                 true);
    if (!self || asked)
        return;
    m_reading = false;
    countFailure();
    showValue();
}

void VisDbLabel::readAnswered(bool read, const QVariant &value)
{
    m_reading = false;
    if (read) {
        m_failures = 0;
        // No row leaves the value as it was.
        if (value.isValid())
            m_value = value;
    } else {
        countFailure();
    }
    showValue();
}

void VisDbLabel::countFailure()
{
    if (++m_failures > 3) {
        m_failures = 3;
        m_value = QVariant();
    }
}

void VisDbLabel::showValue()
{
    setWidgetText(m_value.isValid() ? m_value.toString() : QStringLiteral("?"));
    m_script.run();
}

bool VisDbLabel::userLoggedIn()
{
    VisualProject *project = visualProject();
    return project && project->user()->kind != 0;
}

void VisDbLabel::requestActivation()
{
    if (!m_value.isValid() || !userLoggedIn())
        return;
    switch (m_editorType) {
    case etInt:
        editInt();
        break;
    case etSelectionList:
        editProduct(m_editorOptions.value(0));
        break;
    case etBatches:
        editBatch(m_editorOptions.value(0));
        break;
    case etString:
        break;
    }
}

QString VisDbLabel::boundUpdateText(const QStringList &lines, int *markers)
{
    QString sql = lines.join(QLatin1Char('\n'));
    if (markers)
        *markers = sql.count(QStringLiteral("%1"));
    sql.replace(QStringLiteral("%1"), QStringLiteral("?"));
    return sql;
}

void VisDbLabel::editInt()
{
    if (!m_db)
        return;
    const QPointer<VisDbLabel> self(this);
    bool ok = false;
    const int value = WemModal::getInt(nullptr, QString(), QString(), m_value.toInt(),
                                       -std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), &ok);
    if (!self || !ok || !m_db)
        return;
    Edit edit;
    edit.kind = etInt;
    int markers = 0;
    edit.sql = boundUpdateText(m_queryUpdate, &markers);
    for (int i = 0; i < markers; ++i)
        edit.values.append(value);
    edit.text = QString::number(value);
    beginEdit(std::move(edit));
}

void VisDbLabel::editProduct(const QString &module)
{
    if (!m_db || module.isEmpty() || m_askingNames)
        return;
    const QPointer<VisDbLabel> self(this);
    // The list's window opens outside the controller's tick, which may let the answer through.
    m_askingNames = m_db->productGetNames(true, this, [self, module](DpBaseDB::Outcome outcome, const QVariant &names) {
        ProcessController::outsideTick(self, [self, module, outcome, names] {
            if (self)
                self->productNamesAnswered(module, outcome, names);
        });
    });
    if (!m_askingNames)
        VisMessageDialog::alarm(notAnsweredText(QStringLiteral("Запрос названий продуктов.")), QString(), nullptr);
}

void VisDbLabel::productNamesAnswered(const QString &module, DpBaseDB::Outcome outcome, const QVariant &value)
{
    // The work ended meanwhile: nothing is asked of the operator any more.
    if (!std::exchange(m_askingNames, false))
        return;
    switch (outcome) {
    case DpBaseDB::Outcome::Done:
        break;
    case DpBaseDB::Outcome::Refused:
        dbLabelAlarm(QStringLiteral("Запрос названий продуктов."));
        return;
    case DpBaseDB::Outcome::NotAnswered:
        // Nothing was chosen yet: nothing to keep.
        VisMessageDialog::alarm(notAnsweredText(QStringLiteral("Запрос названий продуктов.")), QString(), nullptr);
        return;
    }
    const QStringList names = value.toStringList();
    const QPointer<VisDbLabel> self(this);
    bool added = false;
    bool ok = false;
    const QString product =
        VisSelectFromListDialog::selectFromList(names, m_value.toString(), QStringLiteral("Продукт"), &added, &ok);
    if (!self || !ok || !m_db || product.trimmed().isEmpty())
        return;
    Edit edit;
    edit.kind = etSelectionList;
    edit.text = product;
    edit.module = module;
    // A name typed in that the list already holds is that product, not a second one.
    edit.addProduct = added && !names.contains(product);
    beginEdit(std::move(edit));
}

void VisDbLabel::editBatch(const QString &module)
{
    if (!m_db || module.isEmpty())
        return;
    const QPointer<VisDbLabel> self(this);
    bool ok = false;
    const QString description =
        VisInputDialog::inputText(nullptr, QStringLiteral("Партия"), m_value.toString(), &ok);
    if (!self || !ok || !m_db || description.trimmed().isEmpty())
        return;
    Edit edit;
    edit.kind = etBatches;
    edit.text = description;
    edit.module = module;
    edit.time = WemClock::now();
    beginEdit(std::move(edit));
}

void VisDbLabel::beginEdit(Edit edit)
{
    edit.serial = ++m_editSerial;
    // A change still kept is replaced: the operator's latest word stands.
    m_edit = std::move(edit);
    if (!storeEdit())
        editNotAnswered();
}

bool VisDbLabel::storeEdit()
{
    if (!m_edit || !m_db)
        return false;
    // The step under way answers first; a later change is stored after it.
    if (m_storing)
        return true;
    const Edit &edit = *m_edit;
    switch (edit.kind) {
    case etInt:
        return askStep(
            [this, sql = edit.sql, values = edit.values](DpBaseDB::Answer answer) {
                return m_db->doUpdate(sql, values, true, this, std::move(answer));
            },
            QStringLiteral("Изменение значения."), [this](const QVariant &) { editStored(); });
    case etSelectionList:
        return storeProduct(edit.text, edit.module, edit.addProduct);
    case etBatches:
        return storeBatch(edit.text, edit.module, edit.time);
    case etString:
        break;
    }
    return false;
}

bool VisDbLabel::storeProduct(const QString &product, const QString &module, bool add)
{
    const auto change = [this, product, module] {
        return askStep(
            [this, product, module](DpBaseDB::Answer answer) {
                return m_db->modulesChangeProduct(product, module, false, this, std::move(answer));
            },
            QStringLiteral("Изменение текущего продукта."), [this](const QVariant &) { editStored(); });
    };
    if (!add)
        return change();
    // Added only while still missing: an insert left unanswered may have been made.
    return askStep(
        [this](DpBaseDB::Answer answer) { return m_db->productGetNames(true, this, std::move(answer)); },
        QStringLiteral("Запрос названий продуктов."), [this, product, change](const QVariant &names) {
            if (names.toStringList().contains(product)) {
                if (!change())
                    editNotAnswered();
                return;
            }
            const bool asked = askStep(
                [this, product](DpBaseDB::Answer answer) {
                    return m_db->productInsert(product, QString(), true, this, std::move(answer));
                },
                QStringLiteral("Добавление нового продукта."), [this, change](const QVariant &) {
                    if (!change())
                        editNotAnswered();
                });
            if (!asked)
                editNotAnswered();
        });
}

bool VisDbLabel::storeBatch(const QString &description, const QString &module, const QDateTime &time)
{
    const QString adding = QStringLiteral("Добавление партии.");
    const auto change = [this, module](int id) {
        return askStep(
            [this, id, module](DpBaseDB::Answer answer) {
                return m_db->modulesChangeBatch(id, module, false, this, std::move(answer));
            },
            QStringLiteral("Изменение партии."), [this](const QVariant &) { editStored(); });
    };
    // The look-up comes first, also when the change is stored anew: a batch inserted by a
    // step left unanswered is found, not made twice. A look-up that failed says nothing
    // about the batch, and inserting one then could make a second of the description.
    return askStep(
        [this, description](DpBaseDB::Answer answer) {
            return m_db->batchFindIdByDescr(description, true, this, std::move(answer));
        },
        adding, [this, description, time, adding, change](const QVariant &found) {
            if (found.toInt() >= 0) {
                if (!change(found.toInt()))
                    editNotAnswered();
                return;
            }
            const bool asked = askStep(
                [this](DpBaseDB::Answer answer) { return m_db->batchGetNewID(true, this, std::move(answer)); },
                adding, [this, description, time, adding, change](const QVariant &newId) {
                    const int id = newId.toInt();
                    if (id < 0) {
                        editRefused(adding);
                        return;
                    }
                    const bool asked = askStep(
                        [this, id, description, time](DpBaseDB::Answer answer) {
                            return m_db->batchInsert(id, description, time, true, this, std::move(answer));
                        },
                        adding, [this, id, change](const QVariant &) {
                            if (!change(id))
                                editNotAnswered();
                        });
                    if (!asked)
                        editNotAnswered();
                });
            if (!asked)
                editNotAnswered();
        });
}

bool VisDbLabel::askStep(const StepCall &call, const QString &refusal, std::function<void(const QVariant &value)> done)
{
    if (!m_edit || !m_db)
        return false;
    const QPointer<VisDbLabel> self(this);
    const quint64 serial = m_edit->serial;
    // A step is asked for at a refresh too, and its answer may come inside the controller's
    // tick: what it tells the operator waits for the tick's end.
    m_storing = call([self, serial, refusal, done = std::move(done)](DpBaseDB::Outcome outcome, const QVariant &value) {
        ProcessController::outsideTick(self, [self, serial, outcome, value, refusal, done] {
            if (self)
                self->stepAnswered(serial, outcome, value, refusal, done);
        });
    });
    return m_storing;
}

void VisDbLabel::stepAnswered(quint64 serial, DpBaseDB::Outcome outcome, const QVariant &value,
                              const QString &refusal, const std::function<void(const QVariant &value)> &done)
{
    m_storing = false;
    if (!m_edit || m_edit->serial != serial) {
        // The change this step was for was replaced (or dropped): the one that waited is
        // stored now.
        if (m_edit && !storeEdit())
            editNotAnswered();
        return;
    }
    switch (outcome) {
    case DpBaseDB::Outcome::Done:
        done(value);
        return;
    case DpBaseDB::Outcome::Refused:
        editRefused(refusal);
        return;
    case DpBaseDB::Outcome::NotAnswered:
        editNotAnswered();
        return;
    }
}

void VisDbLabel::editStored()
{
    if (!m_edit)
        return;
    if (m_edit->kind == etInt)
        m_failures = 0;
    if (m_edit->kept)
        logInfo(editSubject(*m_edit) + QStringLiteral(" записан%1.").arg(editEnding(*m_edit)), WEM_SENDER);
    m_edit.reset();
}

void VisDbLabel::editRefused(const QString &refusal)
{
    // The operator typed a value that is not stored: the label would go on showing the
    // old one as if nothing had been asked.
    if (m_edit && m_edit->kind == etInt)
        ++m_failures;
    m_edit.reset();
    dbLabelAlarm(refusal);
}

void VisDbLabel::editNotAnswered()
{
    if (!m_edit || m_edit->kept)
        return;
    m_edit->kept = true;
    const QString text = notAnsweredText(editSubject(*m_edit)
                                         + QStringLiteral(" будет записан%1, когда база данных ответит.")
                                               .arg(editEnding(*m_edit)));
    logWarning(text, WEM_SENDER);
    VisMessageDialog::alarm(text, QString(), nullptr);
}

QString VisDbLabel::notAnsweredText(const QString &what) const
{
    if (!m_db)
        return QStringLiteral("База данных не отвечает.\n\n%1").arg(what);
    return QStringLiteral("База данных \"%1\" (%2:%3) не отвечает.\n\n%4")
        .arg(m_db->title(), m_db->host(), m_db->dataBase(), what);
}

QString VisDbLabel::editSubject(const Edit &edit)
{
    switch (edit.kind) {
    case etSelectionList:
        return QStringLiteral("Продукт \"%1\" модуля \"%2\"").arg(edit.text, edit.module);
    case etBatches:
        return QStringLiteral("Партия \"%1\" модуля \"%2\"").arg(edit.text, edit.module);
    case etInt:
    case etString:
        break;
    }
    return QStringLiteral("Значение %1").arg(edit.text);
}

QString VisDbLabel::editEnding(const Edit &edit)
{
    switch (edit.kind) {
    case etSelectionList:
        return QString();
    case etBatches:
        return QStringLiteral("а");
    case etInt:
    case etString:
        break;
    }
    return QStringLiteral("о");
}

void VisDbLabel::dropKeptEdit()
{
    if (m_edit) {
        logError(editSubject(*m_edit)
                     + QStringLiteral(" не записан%1: работа закончилась, когда база данных не ответила.")
                           .arg(editEnding(*m_edit)),
                 WEM_SENDER);
    }
    m_edit.reset();
    m_storing = false;
}

void VisDbLabel::matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result)
{
    if (flags.flag(2) && matchTextWhole(text(), pattern, result))
        return;
    if (flags.flag(6))
        matchTextWhole(objectName(), pattern, result);
}

void VisDbLabel::copyContentTo(Component *target)
{
    auto *other = qobject_cast<VisDbLabel *>(target);
    if (!other)
        return;
    copyFrameTo(other, true, true);
    other->setScript(script());
    other->setController(controller());
    other->setCtrlInfo(ctrlInfo());
}
