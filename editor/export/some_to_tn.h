#pragma once

#include <QString>
#include <QStringList>

#include <iterator>

namespace Init {

// One exported device of the controller tool's module file: what the export collected
// from the project, and the texts the tool reads for it. Converters never touch the
// project.
class some_to_TN
{
public:
    some_to_TN() = default;
    virtual ~some_to_TN();
    some_to_TN(const some_to_TN &) = delete;
    some_to_TN &operator=(const some_to_TN &) = delete;

    // The device record; empty for a device of no known kind.
    virtual QString text() const;

    QString deviceTitle; // the unit's title, a blank, the device's own title; trimmed
    QString deviceTag;   // the tag name with its unit's tag root put in; trimmed
    int number = 0;      // running number in the export's walk, from 0
    int secondNumber = 0;

protected:
    // One register of a device's block in the external-access table.
    struct Register
    {
        int code;
        const char *name;
        bool writable;
        // Whether the address counter moves on after it; registers that do not share
        // their address with the next one.
        bool advances;
        // Whether the controller keeps it in the save table.
        bool saved;
    };
    // The external-access lines of the registers, in order; the save lines of the saved
    // ones go to saveLines. kind is "MCHB" or "MDTA". Both counters run on through the
    // whole table; the save counter grows by 2 per saved register.
    QString registerLines(const Register *registers, int count, const char *kind, int &address, int &save,
                          QStringList &saveLines) const;
    // "~0001:0001 MCHB [tag]title"
    QString recordHead(const char *kind) const;
};

// n (not negative) in upper-case hexadecimal, at least `digits` digits (longer values
// keep all theirs).
QString hexText(int n, int digits = 0);
void appendHex(QString &text, int n, int digits = 0);

} // namespace Init
