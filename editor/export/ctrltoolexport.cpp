/*
 * Turns an equipment tree into three Windows-1251 text files: a message log, a module description
 * and a filter tree. exportToCtrlTool checks the file name, has composeCtrlToolFiles build all the
 * texts in memory, and only then touches the disk. The walk in collectCtrlToolConverters makes a
 * converter for each machine and sensor, attaches sensors to machines and adds up the table sizes
 * in the shared context. The text writers rely on both converter lists being sorted by number, and
 * the save table must come after the external table. A refusal along the way is passed up as a
 * message.
 */
#include "editor/export/ctrltoolexport.h"

#include "core/classlogger.h"
#include "core/cp1251.h"
#include "core/filetext.h"
#include "core/stagedfiles.h"
#include "core/wholefile.h"
#include "editor/export/mchb_to_tn.h"
#include "equipment/eqbase.h"

#include <QDir>
#include <QMetaProperty>
#include <QSaveFile>

#include <algorithm>

namespace {

const QString crlf = QStringLiteral("\r\n");

bool fitsCp1251(const QString &text)
{
    // Encoding and decoding again returns the same text just when no character was replaced on the
    // way.
    return fromCp1251(toCp1251(text)) == text;
}

// The text as a message can show it: each control character as \xNN.
QString visibleText(const QString &text)
{
    // A line feed, code 10, is shown as \x0A: "a" in base 16, padded to "0a", then put in
    // capitals.
    QString shown;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            shown += QStringLiteral("\\x") + QString::number(c.unicode(), 16).rightJustified(2, QLatin1Char('0')).toUpper();
        else
            shown += c;
    }
    return shown;
}

// A device's texts go into the files as Windows-1251 lines. One holding a line break or
// another control character stops the export: written as is it would cut its line, and a
// title could so forge a record of its own. One that would lose characters stops it rather
// than writing "?" in their place.
bool checkText(CtrlToolExportContext &context, Component *component, const QString &text)
{
    const QString object = component->fullName() + QStringLiteral(" (")
                           + QString::fromLatin1(component->metaObject()->className()) + QLatin1Char(')');
    // Control characters need their own test, because those such as a line break pass the
    // Windows-1251 round trip unchanged.
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control) {
            context.error = QStringLiteral("Экспорт не выполнен: %1: текст \"%2\" содержит управляющий символ")
                                .arg(object, visibleText(text));
            return false;
        }
    }
    if (fitsCp1251(text))
        return true;
    context.error = QStringLiteral("Экспорт не выполнен: %1: текст \"%2\" не записывается в Windows-1251")
                        .arg(object, text);
    return false;
}

// A title is cut at its blanks into words, and its first two words become lines of the
// filter tree, whose records each start with a line "~": a word that is only "~" would
// start a record of its own and shift every record after it. Such a title stops the
// export as a control character does; a "~" within a word is a character like any other.
bool checkTitleWords(CtrlToolExportContext &context, Component *component, const QString &title)
{
    // "A ~ 1" has the word "~" and is refused, while "A ~1" passes. The title is trimmed as
    // numberConverter does it, so the words tested are those the converter will hold.
    if (!title.trimmed().split(QLatin1Char(' ')).contains(QStringLiteral("~")))
        return true;
    context.error = QStringLiteral("Экспорт не выполнен: %1 (%2): текст \"%3\" содержит слово \"~\", "
                                   "которым в файле фильтров начинается запись")
                        .arg(filetext::cut(component->fullName()),
                             QString::fromLatin1(component->metaObject()->className()), filetext::cut(title));
    return false;
}

// Sensors of the unit that wait for its machine go to the last machine found, last
// sensor first; without a title or a machine in the unit they stay free.
void attachPendingSensors(CtrlToolExportContext &context, CtrlToolWalkState &state)
{
    // The waiting sensors are the last ones in freeSensors, which is why they are counted and not
    // listed. The flag for a machine in the unit keeps them from going to the last machine of an
    // earlier unit.
    if (state.unitTitle.isEmpty() || !state.unitHasMachine || context.machines.isEmpty())
        return;
    while (state.pendingSensors > 0 && !context.freeSensors.isEmpty()) {
        --state.pendingSensors;
        context.machines.last()->sensors.append(context.freeSensors.takeLast());
    }
}

// Each converter class states how many table rows one device of its kind takes. The sums have to
// be ready before any table is written, since the module text opens with them.
template <class Converter>
void addSums(CtrlToolExportContext &context)
{
    context.externalMain += Converter::extMainCount;
    context.externalRequests += Converter::extReqCount;
    context.externalIrregular += Converter::extIrrCount;
    context.externalTotal += Converter::extMainCount + Converter::extReqCount + Converter::extIrrCount;
    context.saveTable += Converter::saveTblCount;
    ++context.deviceCount;
}

void numberConverter(Init::some_to_TN *converter, const QString &title, const QString &tag, CtrlToolWalkState &state)
{
    // The title arrives as the unit's title, a blank and the device's own; trimming removes the
    // leading blank left by an empty unit title, so the first word is a real one.
    converter->deviceTitle = title.trimmed();
    converter->deviceTag = tag.trimmed();
    // Machines and sensors draw from the same counter, so a number is used once and follows the
    // order of the walk.
    converter->number = state.number++;
    converter->secondNumber = state.secondNumber++;
}

QString headerLine(const char *key, int value)
{
    return QLatin1String(key) + Init::hexText(value, 4) + crlf;
}

QString moduleText(EqBase *root, CtrlToolExportContext &context)
{
    // A null root gives an empty tag path, and the text is still built with its zero sums.
    const QString tagPath = root ? root->tagPath() : QString();
    QString text;
    // About 700 characters per device; one allocation rather than a growing string.
    text.reserve(1024 + 720 * context.deviceCount);
    text += QStringLiteral("//PROJNAME=") + tagPath + crlf + QStringLiteral("//MODULENAME=") + tagPath + crlf;
    text += QStringLiteral("//PLATFORM_PLC_ID=\r\n%CYCLE=\r\n%IPHOST=\r\n%COM1GENERAL=\r\n"
                           "%COM1BAUD=57600\r\n%COM2BAUD=9600\r\n%COM3BAUD=9600\r\n%COM4BAUD=57600\r\n"
                           "%COM1PARITY=1\r\n%COM2PARITY=1\r\n%COM3PARITY=1\r\n%COM1STOP=0\r\n%COM2STOP=0\r\n");
    // These counts describe tables that follow further down; they come from the sums made during
    // the walk.
    text += headerLine("%DEVICES=", context.deviceCount);
    text += headerLine("%EXTERNAL=", context.externalTotal);
    text += headerLine("%EXTMAIN=", context.externalMain);
    text += headerLine("%EXTREQ=", context.externalRequests);
    text += headerLine("%EXTIRR=", context.externalIrregular);
    text += headerLine("%SAVETBL=", context.saveTable);
    text += QStringLiteral("%TSNETADDR=0\r\n%PROGID=\r\n\r\n// Устройства\r\n");
    writeDeviceRecords(context, text);
    text += QStringLiteral("\r\n//Таблица внешнего доступа\r\n");
    // One address and one save counter through the whole table; the save lines exist
    // only once it is built.
    int address = 0;
    int save = 0;
    // Machines with their sensors come first, then the free sensors. The save table below keeps
    // the same order, so its lines stand in the order in which the save counter passed over them.
    writeMachineExternalTable(context, address, save, text);
    writeSensorExternalTable(context, address, save, text);
    text += QStringLiteral("\r\n// Таблица SaveTbl\r\n");
    writeMachineSaveTable(context, text);
    writeSensorSaveTable(context, text);
    return text;
}

QString filterRecord(const QString &first, const QString &second, const QString &third, const QString &fourth)
{
    // A record is the line "~" and four more: its number, the number of the record it lies under,
    // with 0 for the top, and two texts.
    return QStringLiteral("~\r\n") + first + crlf + second + crlf + third + crlf + fourth + crlf;
}

QString filterTreeText(const CtrlToolExportContext &context)
{
    const QStringList fixed{QStringLiteral("Маршруты"), QStringLiteral("Модули ввода-вывода"),
                            QStringLiteral("Оборудование"), QStringLiteral("Типовые группы")};
    QString text;
    // The fixed records take the numbers 1 to 4, so the groups start at 5 and hang under record 3,
    // the equipment.
    for (int k = 0; k < fixed.size(); ++k)
        text += filterRecord(QString::number(k + 1), QStringLiteral("0"), fixed.at(k), QStringLiteral("----"));

    QMap<QString, QStringList> groups;
    groupConvertersByTitleWord(groups, context.machines);
    int number = 5;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        const int group = number;
        const QString groupText = QString::number(group);
        text += filterRecord(groupText, QStringLiteral("3"), it.key(), QStringLiteral("----"));
        const QStringList &members = it.value();
        for (int k = 0; k < members.size(); ++k)
            text += filterRecord(QString::number(group + 1 + k), groupText, members.at(k),
                                 members.at(k) + QStringLiteral(" *"));
        // The numbers run on through a group and its members. A group of two takes 5 with members
        // 6 and 7, and the next group starts at 8.
        number = group + 1 + int(members.size());
    }
    return text;
}

bool isPlainFileName(const QString &name)
{
    // The name becomes the last part of a path, so anything that would lead to another folder is
    // refused: a slash of either kind, "." and "..".
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

// The three files are written beside their targets first and replace the old ones only
// once all three are written, all or none, so that a failure leaves no mix of old and new
// files.
bool writeFiles(const QString &stem, const CtrlToolFiles &files, QString *reason)
{
    // Paths and texts are matched by position, so both lists must keep the same order.
    const QStringList paths{stem + QStringLiteral(".ams"), stem + QStringLiteral(".mtr"), stem + QStringLiteral(".flt")};
    const QString *texts[] = {&files.messageLog, &files.module, &files.filterTree};
    auto failed = [&](int k, const QString &why) {
        *reason = QStringLiteral("Экспорт не выполнен: файл %1 не записан: %2").arg(paths.value(k), why);
        // An index outside the list, such as the -1 set before replace, gives an empty path in the
        // message and no access out of range.
        return false;
    };
    StagedFiles staged(paths);
    for (int k = 0; k < paths.size(); ++k) {
        QSaveFile save(staged.stagingPath(k));
        const QByteArray bytes = toCp1251(*texts[k]);
        // A short write counts as a failure just as a failed open or commit does.
        if (!save.open(QIODevice::WriteOnly) || save.write(bytes) != bytes.size() || !wholefile::commit(save))
            return failed(k, wholefile::failure(save));
    }
    int k = -1;
    QString why;
    // Reached only when all three staging files are complete; until here the old files have not
    // been replaced.
    if (!staged.replace(&k, &why))
        return failed(k, why);
    return true;
}

} // namespace

CtrlToolExportContext::~CtrlToolExportContext()
{
    // An attached sensor was taken off freeSensors when it went to its machine, so no converter
    // stands in both lists.
    qDeleteAll(machines);
    qDeleteAll(freeSensors);
}

bool lessByNumber(const Init::some_to_TN *a, const Init::some_to_TN *b)
{
    return a->number < b->number;
}

// Visits the component, then its children in list order, with one state for the whole walk: a
// device belongs to the unit met last. The first refused text ends the walk and leaves its message
// in the context. A null component also gives false, but without a message, so callers test for
// null beforehand.
bool collectCtrlToolConverters(CtrlToolExportContext &context, Component *component, CtrlToolWalkState &state)
{
    if (!component)
        return false;
    const QMetaObject *meta = component->metaObject();
    // The exact class name is compared, so a derived class with a meta-object of its own is not
    // taken for its base.
    const QLatin1String className(meta->className());
    if (className == QLatin1String("EquipmentUnit")) {
        // The sensors of the previous unit get their last chance before its title and machine flag
        // are cleared. Those still waiting stay free for good, since the count goes back to zero.
        attachPendingSensors(context, state);
        state.pendingSensors = 0;
        state.unitHasMachine = false;
        state.unitTitle.clear();
        state.unitTagRoot.clear();
        for (int p = 0; p < meta->propertyCount(); ++p) {
            const QMetaProperty property = meta->property(p);
            const QString name = QString::fromLatin1(property.name()).trimmed();
            if (name.compare(QLatin1String("title"), Qt::CaseInsensitive) == 0)
                state.unitTitle = property.read(component).toString();
            else if (name.compare(QLatin1String("tagRoot"), Qt::CaseInsensitive) == 0)
                state.unitTagRoot = property.read(component).toString();
        }
    }

    const bool machine = className == QLatin1String("EqMCHB");
    const bool sensor = className == QLatin1String("EqMDTA");
    if (machine || sensor) {
        QString title;
        QString tag;
        for (int p = 0; p < meta->propertyCount(); ++p) {
            const QMetaProperty property = meta->property(p);
            // The "^" in a device's tag stands for the unit's tag root: "^_M1" under the root "P2"
            // becomes "P2_M1".
            if (qstrcmp(property.name(), "tagName") == 0)
                tag = property.read(component).toString().replace(QLatin1Char('^'), state.unitTagRoot);
            else if (qstrcmp(property.name(), "title") == 0)
                title = state.unitTitle + QLatin1Char(' ') + property.read(component).toString();
        }
        // Tested before a converter is made or a number drawn. The word test comes last of the two
        // for the title, when tabs and line breaks are already ruled out and blanks are what
        // separates words.
        if (!checkText(context, component, title) || !checkTitleWords(context, component, title)
            || !checkText(context, component, tag))
            return false;
        if (machine) {
            // Set before this call ends, so that attachPendingSensors at its end hands the new
            // machine the sensors met before it.
            state.unitHasMachine = true;
            auto *converter = new Init::MCHB_to_TN;
            numberConverter(converter, title, tag, state);
            addSums<Init::MCHB_to_TN>(context);
            context.machines.append(converter);
        } else {
            // The count must grow together with the append to freeSensors below, because
            // attachPendingSensors takes that many from the end of the list.
            ++state.pendingSensors;
            auto *converter = new Init::MDTA_to_TN;
            if (state.unitHasMachine && !context.machines.isEmpty())
                converter->parentNumber = context.machines.last()->number;
            numberConverter(converter, title, tag, state);
            addSums<Init::MDTA_to_TN>(context);
            context.freeSensors.append(converter);
        }
    }

    // The loop ends at the first null child, which child() gives past the end of the list.
    for (int i = 0; Component *child = component->child(i); ++i) {
        if (!collectCtrlToolConverters(context, child, state))
            return false;
    }
    // Runs at the end of each visit. In a titled unit with sensors 1 and 2, machine 3 and sensor
    // 4, the machine's visit attaches 2 and then 1, and the visit of sensor 4 attaches it at once,
    // so the machine lists 2, 1, 4.
    attachPendingSensors(context, state);
    return true;
}

void groupConvertersByTitleWord(QMap<QString, QStringList> &groups, const QList<Init::MCHB_to_TN *> &machines)
{
    for (const Init::MCHB_to_TN *machine : machines) {
        const QStringList parts = machine->deviceTitle.split(QLatin1Char(' '));
        // The second word names the group and the first the member: "Line1 Pump" puts "Line1"
        // under "Pump". A single word serves as both. Splitting an empty title still gives one
        // empty part, so first() has something to return.
        groups[parts.size() >= 2 ? parts.at(1) : parts.first()].append(parts.first());
    }
}

void writeConverterTexts(const Init::MCHB_to_TN *machine, QString &text)
{
    text += machine->text();
    for (const Init::MDTA_to_TN *sensor : machine->sensors)
        text += sensor->text();
}

// Merges two lists that must each be sorted by number. Machines 2 and 5 with free sensors 1 and 4
// come out as 1, 2, 4, 5. Attached sensors follow their machine directly, whatever their own
// numbers are.
void writeDeviceRecords(const CtrlToolExportContext &context, QString &text)
{
    int m = 0;
    int s = 0;
    while (m < context.machines.size() && s < context.freeSensors.size()) {
        if (context.freeSensors.at(s)->number <= context.machines.at(m)->number)
            text += context.freeSensors.at(s++)->text();
        else
            writeConverterTexts(context.machines.at(m++), text);
    }
    while (m < context.machines.size())
        writeConverterTexts(context.machines.at(m++), text);
    while (s < context.freeSensors.size())
        text += context.freeSensors.at(s++)->text();
}

void writeMachineExternalTable(CtrlToolExportContext &context, int &address, int &save, QString &text)
{
    // The two counters are handed from device to device, so changing the order of this walk
    // changes the addresses. The save lines must later be written in the same order.
    for (Init::MCHB_to_TN *machine : qAsConst(context.machines)) {
        text += machine->externalTable(address, save);
        for (Init::MDTA_to_TN *sensor : qAsConst(machine->sensors))
            text += sensor->externalTable(address, save);
    }
}

void writeSensorExternalTable(CtrlToolExportContext &context, int &address, int &save, QString &text)
{
    // Has to follow the machines' table with the same two counters, which go on from where that
    // table left them.
    for (Init::MDTA_to_TN *sensor : qAsConst(context.freeSensors))
        text += sensor->externalTable(address, save);
}

void writeMachineSaveTable(const CtrlToolExportContext &context, QString &text)
{
    // Only writes the lines kept by the converters; before the external table was built there are
    // none to write.
    for (const Init::MCHB_to_TN *machine : context.machines) {
        for (const QString &line : machine->saveLines)
            text += line;
        for (const Init::MDTA_to_TN *sensor : machine->sensors) {
            for (const QString &line : sensor->saveLines)
                text += line;
        }
    }
}

void writeSensorSaveTable(const CtrlToolExportContext &context, QString &text)
{
    for (const Init::MDTA_to_TN *sensor : context.freeSensors) {
        for (const QString &line : sensor->saveLines)
            text += line;
    }
}

// Builds the texts without touching the disk. A null root is accepted and gives files with just
// their fixed parts. On false, the files argument has not been changed, as it is filled after the
// last check.
bool composeCtrlToolFiles(EqBase *root, CtrlToolFiles &files, QString *why)
{
    CtrlToolExportContext context;
    if (root) {
        // The root's tag path goes into lines of its own in the message log and the module text,
        // so it is tested like a device's text.
        if (!checkText(context, root, root->tagPath())) {
            if (why)
                *why = context.error;
            return false;
        }
        CtrlToolWalkState state;
        if (!collectCtrlToolConverters(context, root, state)) {
            if (why)
                *why = context.error;
            return false;
        }
        // The merge in writeDeviceRecords needs both lists in number order. The sensors inside a
        // machine are not sorted and keep the order in which they were attached.
        std::stable_sort(context.machines.begin(), context.machines.end(), lessByNumber);
        std::stable_sort(context.freeSensors.begin(), context.freeSensors.end(), lessByNumber);
    }

    files.messageLog = QStringLiteral("[MesLogMain]\r\n");
    if (root)
        files.messageLog += QStringLiteral("OpcAccessPath=") + root->tagPath() + crlf;
    files.messageLog += QStringLiteral("MesCount=0\r\n");
    files.module = moduleText(root, context);
    files.filterTree = filterTreeText(context);
    return true;
}

bool exportToCtrlTool(const QString &folder, const QString &name, EqBase *root, QString *why)
{
    QString reason;
    // Every failure leaves through here, so it is both logged and handed to the caller. A null why
    // is allowed, and on success why is not written.
    auto fail = [&reason, why] {
        logError(reason, WEM_SENDER);
        if (why)
            *why = reason;
        return false;
    };
    if (!isPlainFileName(name)) {
        reason = QStringLiteral("Экспорт не выполнен: \"%1\" не годится в имя файла").arg(name);
        return fail();
    }
    CtrlToolFiles files;
    // The texts come before the folder, so a refused title or tag leaves no new folder behind.
    if (!composeCtrlToolFiles(root, files, &reason))
        return fail();

    const QString target = folder + QStringLiteral("/tn");
    if (!QDir(target).exists()) {
        // mkpath also creates missing folders above the target.
        if (!QDir().mkpath(target)) {
            reason = QStringLiteral("Экспорт не выполнен: папка %1 не создана").arg(target);
            return fail();
        }
        logInfo(QStringLiteral(" creating \"%1\"").arg(target), WEM_SENDER);
    }
    if (!writeFiles(target + QLatin1Char('/') + name, files, &reason))
        return fail();
    return true;
}
