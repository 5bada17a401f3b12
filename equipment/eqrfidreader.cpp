#include "equipment/eqrfidreader.h"

#include "equipment/equipmentgroup.h"

namespace {

const char *const tagSuffixes[] = {
    ".SYSTEM.ErrorFlag", ".cnt.read", ".rec0.code0", ".rec0.code1", ".rec0.code2",
};

QString codeWordText(int word, int width)
{
    quint32 bits = quint32(word);
    if (word < 0 && word >= -0x8000)
        bits &= 0xFFFFu;
    return QStringLiteral("%1").arg(bits, width, 16, QLatin1Char('0'));
}

} // namespace

EqRFIDReader::EqRFIDReader(QObject *parent)
    : EqBase(parent)
{
    // Only looked up by the common protocol: the values are read after all five were
    // found, so that a reader with a missing tag reads nothing.
    for (int i = 0; i < TagCount; ++i) {
        const QString suffix = QLatin1String(tagSuffixes[i]);
        declareTag(&m_tags[i], LookUpTag, [this, suffix] { return effectiveTagPath() + suffix; });
    }
    resetState(true);
}

QString EqRFIDReader::composeCardCode(int word0, int word1, int word2)
{
    return codeWordText(word0, 2) + codeWordText(word1, 4) + codeWordText(word2, 4);
}

QString EqRFIDReader::takeCardCode()
{
    m_newCard = false;
    return m_cardCode;
}

void EqRFIDReader::resetState(bool forgetCounter)
{
    resetTags();
    m_connected = false;
    m_available = false;
    m_newCard = false;
    m_cardCode.clear();
    if (forgetCounter)
        m_lastCounter = 0;
}

void EqRFIDReader::start(ProcessController *controller)
{
    startTagReading(controller);
    resetState(true);
}

void EqRFIDReader::workStop()
{
    resetState(true);
}

void EqRFIDReader::refreshState()
{
    if (!tagsReady()) {
        // The counter survives a lost connection: coming back with the count it had
        // would otherwise hand the last card out again, as if it had just been shown.
        resetState(false);
        return;
    }
    bool allFound = true;
    for (EqTagBinding &tag : m_tags) {
        refreshTag(&tag);
        allFound = allFound && tag.isFound();
    }
    if (!allFound) {
        m_connected = false;
        m_available = false;
        m_newCard = false;
        m_cardCode.clear();
        return;
    }
    IWemCurrentTag *tags = currentTag();
    for (EqTagBinding &tag : m_tags)
        tag.exchange(tags, false);
    m_available = true;
    m_connected = m_tags[ErrorFlag].value == 0;
    m_cardCode = composeCardCode(m_tags[CodeWord0].value, m_tags[CodeWord1].value, m_tags[CodeWord2].value);
    const int counter = m_tags[ReadCounter].value;
    if (counter != m_lastCounter) {
        m_lastCounter = counter;
        m_newCard = true;
    }
}

QList<ComponentProblem> EqRFIDReader::problems(int kind)
{
    if (kind != 0 && kind != 3)
        return {};
    return tagProblems(kind);
}

bool EqRFIDReader::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<EquipmentGroup *>(parent) != nullptr;
}
