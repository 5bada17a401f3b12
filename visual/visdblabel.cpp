#include "visual/visdblabel.h"

#include "app/visinputdialog.h"
#include "app/visselectfromlistdialog.h"
#include "app/visualproject.h"
#include "core/vismessagedialog.h"
#include "core/wemclock.h"
#include "core/wemmodal.h"
#include "core/wemuser.h"
#include "providers/db/dpbasedb.h"
#include "visual/vislabelwdg.h"

#include <limits>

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

void VisDbLabel::workStop()
{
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
    const QPointer<VisDbLabel> self(this);
    const bool asked = m_db
        && m_db->queryFirstValue(m_query.join(QLatin1Char('\n')), this, [self](bool read, const QVariant &value) {
               if (self)
                   self->readAnswered(read, value);
           },
                                 true);
    if (asked) {
        m_reading = true;
        return;
    }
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
    int markers = 0;
    const QString sql = boundUpdateText(m_queryUpdate, &markers);
    QVariantList values;
    for (int i = 0; i < markers; ++i)
        values.append(value);
    if (m_db->doUpdate(sql, values, this, true)) {
        m_failures = 0;
        return;
    }
    ++m_failures;
    // The operator typed a value that is not stored: the label would go on showing the
    // old one as if nothing had been asked.
    dbLabelAlarm(QStringLiteral("Изменение значения."));
}

void VisDbLabel::editProduct(const QString &module)
{
    if (!m_db || module.isEmpty())
        return;
    const QPointer<VisDbLabel> self(this);
    QStringList names;
    if (!m_db->productGetNames(names, true)) {
        dbLabelAlarm(QStringLiteral("Запрос названий продуктов."));
        return;
    }
    bool added = false;
    bool ok = false;
    const QString product =
        VisSelectFromListDialog::selectFromList(names, m_value.toString(), QStringLiteral("Продукт"), &added, &ok);
    if (!self || !ok || !m_db || product.trimmed().isEmpty())
        return;
    // A name typed in that the list already holds is that product, not a second one.
    if (added && !names.contains(product) && !m_db->productInsert(product, QString(), true)) {
        dbLabelAlarm(QStringLiteral("Добавление нового продукта."));
        return;
    }
    if (!self || !m_db)
        return;
    if (!m_db->modulesChangeProduct(product, module, false))
        dbLabelAlarm(QStringLiteral("Изменение текущего продукта."));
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
    // A look-up that failed says nothing about the batch: inserting one then could
    // make a second batch of the same description.
    int id = -1;
    bool stored = m_db->batchFindIdByDescr(description, id, true);
    if (stored && id < 0)
        stored = m_db->batchGetNewID(id, true) && id >= 0
            && m_db->batchInsert(id, description, WemClock::now(), true);
    if (!stored) {
        dbLabelAlarm(QStringLiteral("Добавление партии."));
        return;
    }
    if (!self || !m_db)
        return;
    if (!m_db->modulesChangeBatch(id, module, false))
        dbLabelAlarm(QStringLiteral("Изменение партии."));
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
