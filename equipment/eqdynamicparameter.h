#pragma once

#include <QString>
#include <QVariant>

class IWemCurrentTag;
struct EqTagBinding;

// One row of a unit's settings table: a value that lives in one tag of the unit's
// provider (a time, a limit, a channel assignment, a mode). The row binds itself to its
// tag lazily, keeps the last value read, shows it according to its kind and turns an
// edited value back into a tag value. Subclasses show single fields of flag registers.
class EqDynamicParameter
{
public:
    enum Kind {
        EmptyRow = 0,
        HeadingRow = 1,     // caption only, no tag
        IntegerRow = 2,
        EnumerationRow = 3,
        ChannelRow = 4,     // the tag's text on a string tag, a packed channel value else
        DecimalRow = 5,     // the tag holds value × 10^decimals
    };

    // The device composes the full tag name (its tag base and a suffix such as "_Flags").
    EqDynamicParameter(const QString &caption, int kind, const QString &tagName);
    virtual ~EqDynamicParameter();

    // The shown value; invalid while the row is not bound.
    virtual QVariant value() const;
    // Queues a write of an edited value, sent at the next refresh. Nothing is queued
    // while the row is not bound, nor for a value that is no number where the tag wants
    // one (a text such as "abc" would otherwise reach the plant as 0). Texts may use the
    // decimal comma ("12,5").
    virtual void setValue(const QVariant &value);
    // The value handed to the editor.
    virtual QVariant editValue() const;
    // Enumeration rows: entries "code=text", codes 0, 1, 2, ... in order; else invalid.
    virtual QVariant valueOptions() const;

    // Prepares the binding (not for empty and heading rows): back to "not looked up".
    void resetTag();
    // Looks the tag up while it is not found (again at every refresh), reads it, then
    // sends a queued write. Null tags, or tags that are not ready, unbind it (a queued
    // write is dropped), so a bound row was read since the link last came back.
    void refresh(IWemCurrentTag *tags);

    QString caption() const { return m_caption; }
    QString tagName() const { return m_tagName; }
    int kind() const { return m_kind; }
    int decimals() const { return m_decimals; }
    void setDecimals(int decimals) { m_decimals = decimals; }
    // IWemCurrentTag type code of the bound tag; 1 while unbound.
    int valueType() const { return m_valueType; }
    // Last text read from a string tag.
    QString textValue() const { return m_textValue; }
    QString pendingText() const { return m_pendingText; }
    // A write waits for the next refresh.
    bool isWritePending() const;

    bool isBound() const;
    // Fields of a packed channel value (module address in bits 8-15, analog flag in bit
    // 7, terminal in bits 0-6); 0, 0 and false while unbound.
    int channelModule() const;
    int channelNumber() const;
    bool isDiscreteChannel() const;
    static int packChannel(int module, int terminal, bool discrete);

protected:
    // The register value read at the last refresh; 0 while unbound.
    int currentValue() const;
    // The int path of setValue: queues the value as it is.
    void queueInt(int value);

private:
    Q_DISABLE_COPY(EqDynamicParameter)

    EqTagBinding *m_binding = nullptr;
    int m_valueType = 1;
    QString m_caption;
    QString m_tagName;
    int m_kind;
    int m_decimals = 0;
    QString m_textValue;
    QString m_pendingText;
};
