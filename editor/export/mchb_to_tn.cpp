/*
 * Turns a machine into module-file text: a device record that lists the attached sensors by
 * number, and a block of register lines made by the base class.
 */
#include "editor/export/mchb_to_tn.h"

namespace Init {

MCHB_to_TN::~MCHB_to_TN()
{
    qDeleteAll(sensors);
}

QString MCHB_to_TN::text() const
{
    QString record = recordHead("MCHB");
    record += QStringLiteral("trigresnum=0\r\nsuspendnum=%1\r\ninputnum=1\r\n").arg(hexText(sensors.size()));
    record += QStringLiteral("1\r\n1\r\n3\r\n0\r\n0\r\n81\r\n");
    for (const MDTA_to_TN *sensor : sensors)
        record += QStringLiteral("{%1.0}\r\n").arg(hexText(sensor->number));
    record += QStringLiteral("0{7000.0}\r\n.\r\n");
    return record;
}

// From address 0x10 and save 0, Sost, Plata and Control get 0010, Blok 0011 and Flags 0016; the
// counters leave as 0x17 and 12. A second call would append the save lines again.
QString MCHB_to_TN::externalTable(int &address, int &save)
{
    // State and feedback share the control register's address.
    static const Register registers[] = {
        {0x01, "Sost", false, false, false},    {0x03, "Plata", false, false, false},
        {0x06, "Control", true, true, false},   {0x07, "Blok", true, true, true},
        {0x08, "TimeStart", true, true, true},  {0x09, "TimeStop", true, true, true},
        {0x0A, "Channel1", true, true, true},   {0x0B, "Channel2", true, true, true},
        {0x0C, "Flags", true, true, true},
    };
    return registerLines(registers, int(std::size(registers)), "MCHB", address, save, saveLines);
}

} // namespace Init
