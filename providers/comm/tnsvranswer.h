#pragma once

#include <QString>

// The data of a protected answer text, once its marker and CRC have been checked.
struct TnSvrProtectedText
{
    bool ok = false;
    QString error;     // why the text was refused
    QString data;      // the text before the marker
    bool lastPage = false; // marker "=": no page follows; "~": more pages follow
};

// One answer line of the TnSvr server: a code, a blank and a text. A line without a
// blank is all code.
class TnSvrAnswer
{
public:
    TnSvrAnswer() = default;
    static TnSvrAnswer fromLine(const QString &line);

    QString code() const { return m_code; }
    QString text() const { return m_text; }
    // The code is compared as the text it is on the line: "0109" is no answer 109.
    bool hasCode(int code) const;

    // A protected text is the data, a marker ("=" or "~") and the hexadecimal CRC of the
    // data's Windows-1251 bytes. The CRC is hexadecimal and so never holds a marker: the
    // last marker in the text is the one, and names or values may carry either character.
    TnSvrProtectedText protectedText() const;

private:
    QString m_code;
    QString m_text;
};
