/*
 * Turns a sensor into module-file text: a device record that refers to its machine by number, and
 * a block of register lines made by the base class.
 */
#include "editor/export/mdta_to_tn.h"

namespace Init {

QString MDTA_to_TN::text() const
{
    QString record = recordHead("MDTA");
    // Tested first, since hexText would turn -1 into FFFFFFFF. Parent 26 gives <1A.5> and <1A.1>.
    if (parentNumber == NoMachine) {
        // The tool's own mark for "no machine", in decimal.
        record += QStringLiteral("<7000.0>\r\n<7000.0>\r\n");
    } else {
        record += QStringLiteral("<%1.5>\r\n<%1.1>\r\n").arg(hexText(parentNumber));
    }
    record += QStringLiteral("0\r\n").repeated(8);
    record += QStringLiteral("transform #0\r\n\r\n");
    record += QStringLiteral("0\r\n").repeated(5);
    record += QStringLiteral(".\r\n");
    return record;
}

// Sost shares its address with Low, so nine lines take eight addresses: from 0x10 and save 0 the
// counters leave as 0x18 and 16.
QString MDTA_to_TN::externalTable(int &address, int &save)
{
    static const Register registers[] = {
        {0x01, "Sost", false, false, false},      {0x04, "Low", true, true, true},
        {0x05, "High", true, true, true},         {0x06, "Blok", true, true, true},
        {0x07, "DlyDrebezg", true, true, true},   {0x08, "DlyStart", true, true, true},
        {0x09, "DlyOutput", true, true, true},    {0x0A, "Channel", true, true, true},
        {0x0B, "Flags", true, true, true},
    };
    return registerLines(registers, int(std::size(registers)), "MDTA", address, save, saveLines);
}

} // namespace Init
