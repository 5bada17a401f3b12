#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVector>

// The wire side of the TnSvr text protocol: answer codes, the numbers and check values
// as they are written, and every command line the client sends. Lines go out in
// Windows-1251 and end in CR LF; answers come back as UTF-8 (TnSvrLineBuffer).
class TnSvrProtocol
{
public:
    // A command's number is also the code of the answer the client waits for.
    enum Code {
        Greeting = 100,      // sent unasked once the connection stands
        SetFilter = 101,
        CreateTagList = 103,
        TagNames = 104,
        FixAll = 105,
        AllValues = 106,
        ChangedValues = 107,
        WriteValue = 109,
        TagProps = 116,
        SetFlag = 117,
        CheckText = 118,
        Message = 119,
    };

    // What the client makes of the text of answer 119.
    enum MessageAction {
        IgnoreMessage,
        StopAskingMessages, // the text contains "400": the server has no messages for us
        ReloadTagList,      // the text starts with "RELOAD"
    };

    // Upper case, no leading zeros, a negative value as "-" and its magnitude.
    static QString hexText(qint64 value);
    // Hexadecimal digits in either case, optionally after one "-"; nothing else, not even
    // blanks, and the value must fit the result.
    static bool parseHex(QStringView text, qint64 *value);
    static bool parseHex(QStringView text, int *value);

    // The CRC of a text's Windows-1251 bytes, as written on the line.
    static QString crcText(const QString &text);
    // The client's check text over the values of all tags in index order: the CRC of the
    // bits 8..15 of every value, then the CRC of the bits 0..7. Answer 118 must equal it.
    static QString checkText(const QVector<int> &values);

    // False, with the reason logged, when the filter would break the line: a CR, LF or
    // other control character (also U+2028, U+2029) could end the command early and send
    // the rest to the server as commands of its own.
    static bool setFilterCommand(const QString &filter, QByteArray *line);
    static QByteArray createTagListCommand();
    static QByteArray tagNamesCommand(int start);
    static QByteArray fixAllCommand();
    // For AllValues, ChangedValues or TagProps; an empty line for any other code.
    static QByteArray pageCommand(Code code, int start);
    // "WNM", with the CRC of "<index> <value>" after them.
    static QByteArray writeValueCommand(int index, int value);
    // "SETFLAG"; state 1: the operator station read the flag, 2: it wrote the tag.
    static QByteArray setFlagCommand(int index, int state);
    static QByteArray checkTextCommand();
    static QByteArray messageCommand();

    // Answer 101 accepts the filter, 109 and 117 take the value or state, with these texts
    // exactly.
    static bool isFilterAccepted(const QString &answerText);
    static bool isTaken(const QString &answerText);
    static MessageAction messageAction(const QString &answerText);

private:
    static QByteArray protectedArguments(const char *command, int index, int value);
};
