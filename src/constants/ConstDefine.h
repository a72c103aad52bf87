#pragma once

// Definitions shared by every source file of the shell. Each constant is one
// inline definition, built from a literal before main and only read afterwards.

#include <QObject>
#include <QString>

// ---- monitor upload format ----
inline const QString SEPARATOR_RECORD = QStringLiteral("#@#");
inline const QString SEPARATOR_FIELD = QStringLiteral("|");
inline const QString SEPARATOR_PARAM = QStringLiteral("&");
inline const QString SEPARATOR_ITEM = QStringLiteral("#$#");

// ---- log level names (levels 1 to 6) ----
inline const QString LOG_LEVEL_TRACE = QStringLiteral("TRACE");
inline const QString LOG_LEVEL_DEBUG = QStringLiteral("DEBUG");
inline const QString LOG_LEVEL_INFO = QStringLiteral("INFO");
inline const QString LOG_LEVEL_WARN = QStringLiteral("WARN");
inline const QString LOG_LEVEL_ERROR = QStringLiteral("ERROR");
inline const QString LOG_LEVEL_FATAL = QStringLiteral("FATAL");

// ---- kept for the plugins; the shell itself does not read these ----
inline const QString STATUS_ERROR = QStringLiteral("error");
inline const QString STATUS_INFO = QStringLiteral("info");
inline const QString STATUS_WARNING = QStringLiteral("warning");
inline const QString STATUS_EMPTY = QStringLiteral("empty");
inline const QString STATUS_SUCCESS = QStringLiteral("success");

// Made before main installs a translator, so each holds its key.
inline const QString GROUP_NAME_NEW_FRIEND = QObject::tr("groupNameNewFriend");
inline const QString GROUP_NAME_FREQUENT_CONTACTS = QObject::tr("groupNameFrequenceContacters");
inline const QString GROUP_NAME_SERVICE = QObject::tr("service");
inline const QString GROUP_NAME_LIVE_CONF_NOTICE = QObject::tr("liveConfNotice");
inline const QString GROUP_NAME_ROOM_NOTICE = QObject::tr("groupNameRoomNotice");
inline const QString GROUP_NAME_CONF_NOTICE = QObject::tr("groupNameconfNotice");
inline const QString GROUP_NAME_SYSTEM_NOTICE = QObject::tr("systemNotice");

inline const QString EMOTION_SET_CLASSIC = QObject::tr("classicemotion");
inline const QString EMOTION_SET_DEFAULT = QObject::tr("default");
inline const QString EMOTION_SET_PEARL = QObject::tr("pearlemotion");
inline const QString EMOTION_SET_TARNARRIVE = QObject::tr("tarnarriveemotion");
inline const QString EMOTION_SET_MOWTR = QObject::tr("mowtremotion");
inline const QString EMOTION_SET_SMALLTARN = QObject::tr("smalltarnemotion");
inline const QString EMOTION_SET_TVEMOJI = QObject::tr("tvemojiemotion");
inline const QString EMOTION_SET_SELF_DEFINE = QObject::tr("selfDefine");
