#pragma once

#include <QString>

class QMediaPlayer;

// What sounds the alarm for the message processing. The provider owns one and asks it to
// play once per refresh while an alarm nobody has acknowledged is the most urgent one;
// tests put in a player of their own that counts the calls.
class AlarmSoundPlayer
{
public:
    virtual ~AlarmSoundPlayer() = default;
    // Plays the sound once; a call while it still plays changes nothing.
    virtual void play() = 0;
};

// The station's player: Qt Multimedia on a sound file, at full volume. Nothing stops it:
// a sound that has begun plays to its end.
class MediaAlarmSoundPlayer : public AlarmSoundPlayer
{
public:
    explicit MediaAlarmSoundPlayer(const QString &filePath);
    ~MediaAlarmSoundPlayer() override;

    void play() override;

    QString filePath() const { return m_filePath; }
    QMediaPlayer *mediaPlayer() const { return m_player; }

private:
    QString m_filePath;
    QMediaPlayer *m_player = nullptr;
};
