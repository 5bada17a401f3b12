#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class Component;
class EqBase;

namespace Init {
class MCHB_to_TN;
class MDTA_to_TN;
class some_to_TN;
} // namespace Init

// The record of one export run: the converters of the machines and sensors found and the
// sums of the module file's header. Owns the converters (a machine owns its attached
// sensors).
struct CtrlToolExportContext
{
    CtrlToolExportContext() = default;
    ~CtrlToolExportContext();
    CtrlToolExportContext(const CtrlToolExportContext &) = delete;
    CtrlToolExportContext &operator=(const CtrlToolExportContext &) = delete;

    int externalTotal = 0;
    int externalMain = 0;
    int externalRequests = 0;
    int externalIrregular = 0;
    int saveTable = 0;
    int deviceCount = 0;
    QList<Init::MCHB_to_TN *> machines;
    QList<Init::MDTA_to_TN *> freeSensors;
    // Why the walk stopped, when it did.
    QString error;
};

// What the walk carries from one component to the next.
struct CtrlToolWalkState
{
    QString unitTitle;
    QString unitTagRoot;
    int number = 0;
    int secondNumber = 0;
    bool unitHasMachine = false;
    // Sensors of the current unit not yet attached to its machine.
    int pendingSensors = 0;
};

// Writes the machines (EqMCHB) and sensors (EqMDTA) under root as the controller tool's
// message-log, module and filter-tree files <folder>/tn/<name>.ams, .mtr and .flt
// (Windows-1251, CR LF), each written whole or not at all. The folder is made when
// missing; name must be a plain file name. False, with the reason in `why`, when the
// name is no plain file name, a device's title or tag (or the root's tag path) holds a
// control character or cannot be written in Windows-1251, or a device's title has a word
// that is only "~", the filter tree's record mark (no file is written then), or a file
// cannot be written. Without a root the files hold the header and fixed records only.
bool exportToCtrlTool(const QString &folder, const QString &name, EqBase *root, QString *why = nullptr);

// The texts of the three files.
struct CtrlToolFiles
{
    QString messageLog; // ".ams"
    QString module;     // ".mtr"
    QString filterTree; // ".flt"
};

// Composes the three files' texts without writing them; false, with the reason in `why`,
// when a text of the project holds a control character or cannot be written in
// Windows-1251, or a device's title has a word "~".
bool composeCtrlToolFiles(EqBase *root, CtrlToolFiles &files, QString *why = nullptr);

// Collects the converters of the component and everything below it, in pre-order.
// False for a missing component, and for a device whose title or tag holds a control
// character or cannot be written in Windows-1251, or whose title has a word "~"
// (context.error names it).
bool collectCtrlToolConverters(CtrlToolExportContext &context, Component *component, CtrlToolWalkState &state);
// The filter file's groups: the second word of each machine's title (the only word when
// there is one) gives the key, the first word is the member.
void groupConvertersByTitleWord(QMap<QString, QStringList> &groups, const QList<Init::MCHB_to_TN *> &machines);
bool lessByNumber(const Init::some_to_TN *a, const Init::some_to_TN *b);

// The module file's sections from the collected converters, appended to text.
void writeDeviceRecords(const CtrlToolExportContext &context, QString &text);
void writeConverterTexts(const Init::MCHB_to_TN *machine, QString &text);
void writeMachineExternalTable(CtrlToolExportContext &context, int &address, int &save, QString &text);
void writeSensorExternalTable(CtrlToolExportContext &context, int &address, int &save, QString &text);
void writeMachineSaveTable(const CtrlToolExportContext &context, QString &text);
void writeSensorSaveTable(const CtrlToolExportContext &context, QString &text);
