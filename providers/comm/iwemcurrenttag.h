#pragma once

#include <QString>
#include <QtGlobal>
#include <QtPlugin>

// Current values of the tags a field provider mirrors from its peer, by tag index.
// Called on the GUI thread only; the provider shares the values with its protocol thread
// under its own lock.
//
// An index is the tag's position in the list the provider received at its last
// (re)connection, found once by name with tagIndex. Reads with an index outside the list,
// or while the provider is not ready, answer false, 0, 0.0 or an empty text (tagType: 1);
// writes then do nothing. A read answers the value last received, never one written and
// not yet sent. A write never blocks: it becomes the tag's pending value, which the
// provider's thread sends in its next cycle; a second write before that replaces it.
// Nothing reports an error: a caller that needs to know asks isReady and checks the index.
class IWemCurrentTag
{
public:
    // Type codes answered by tagType.
    enum TagType {
        TagBool = 0,
        TagInt = 1,    // 32-bit
        TagLong = 2,   // 64-bit
        TagDouble = 3,
        TagString = 4,
    };
    // Negative answers of tagIndex.
    enum {
        NoSuchTag = -1,
        TagsNotLoaded = -2, // ask again later
    };

    // The provider holds a tag list (its IWemProcessServer::isOnline).
    virtual bool isReady() = 0;
    virtual int tagType(int index) = 0;
    virtual bool getBool(int index) = 0;
    virtual int getInt(int index) = 0;
    virtual qint64 getLong(int index) = 0;
    virtual double getDouble(int index) = 0;
    virtual QString getString(int index) = 0;
    virtual void setBool(int index, bool value) = 0;
    virtual void setInt(int index, int value) = 0;
    virtual void setLong(int index, qint64 value) = 0;
    virtual void setDouble(int index, double value) = 0;
    virtual void setString(int index, QString value) = 0;
    // TagsNotLoaded while not ready, NoSuchTag when the list has no such name, else the
    // first tag in list order whose name equals it ignoring case.
    virtual int tagIndex(QString name) = 0;
    // Changes whenever the tag list may have changed; while it stays the same, a name
    // tagIndex found absent is still absent. 0 for a provider that cannot tell.
    virtual quint64 tagListSerial() { return 0; }
    virtual int readValue(int index) = 0;
    // Ignored while the provider's read-only setting is on (where it has one).
    virtual void writeValue(int index, int value) = 0;
    // writeValue for a command: a register the controller acts on and may clear after
    // acting. A command caught by a failed link is not sent again after the reconnection
    // (the new values cannot show whether the controller took it); unless the first
    // reading shows it, it is dropped and the operator told. Providers that hold no
    // writes over a reconnection send it as any value.
    virtual void writeCommand(int index, int value) { writeValue(index, value); }
    virtual QString readText(int index) = 0;
    // Ignored while the provider's read-only setting is on (where it has one); providers
    // with integer tags write nothing for a text that is no whole decimal number.
    virtual void writeText(int index, QString value) = 0;

protected:
    // Never deleted through the interface: the provider component owns itself.
    ~IWemCurrentTag() = default;
};

Q_DECLARE_INTERFACE(IWemCurrentTag, "wem.dataprovider.IWemCurrentTag/1.0")
