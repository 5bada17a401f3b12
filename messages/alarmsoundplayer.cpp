/*
 * Loads a local sound file into a media player once, at construction, so that play() has only to
 * start it.
 */
#include "messages/alarmsoundplayer.h"

#include <QMediaPlayer>
#include <QUrl>

MediaAlarmSoundPlayer::MediaAlarmSoundPlayer(const QString &filePath)
    : m_filePath(filePath)
    , m_player(new QMediaPlayer)
{
    m_player->setVolume(100);
    m_player->setMedia(QUrl::fromLocalFile(filePath));
}

MediaAlarmSoundPlayer::~MediaAlarmSoundPlayer()
{
    delete m_player;
}

void MediaAlarmSoundPlayer::play()
{
    m_player->play();
}
