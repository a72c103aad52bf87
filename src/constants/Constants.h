#pragma once

// Program-wide values defined once in Constants.cpp and read through these
// references. Built before main; only read afterwards, from any thread.

#include <QString>

// ---- per-environment identity (choose through the CommonFun getters) ----
extern const QString& LOGIN_FLAG_HEADER_PRD;
extern const QString& LOGIN_FLAG_HEADER_SIT;
extern const QString& LOGIN_FLAG_HEADER_PRE;

extern const QString& TGC_COOKIE_PRD;
extern const QString& TGC_COOKIE_SIT;
extern const QString& TGC_COOKIE_PRE;

extern const QString& REMEMBER_COOKIE_PRD;
extern const QString& REMEMBER_COOKIE_SIT;
extern const QString& REMEMBER_COOKIE_PRE;

extern const QString& FACE_APP_ID_PRD;
extern const QString& FACE_APP_ID_SIT;
extern const QString& FACE_APP_ID_PRE;

extern const QString& FACE_GROUP_ID_PRD;
extern const QString& FACE_GROUP_ID_SIT;
extern const QString& FACE_GROUP_ID_PRE;

// The face signing keys and the monitor salt are secrets: a deployment
// replaces them in secrets.ini beside the program (see CBuiltinSecrets), so
// they are read through calls, never copied into a constant. Never log them.
const QString& FACE_APP_SECRET_PRD();
const QString& FACE_APP_SECRET_SIT();
const QString& FACE_APP_SECRET_PRE();

// ---- monitor ----
extern const QString& MONITOR_APP_ID;
const QString& MONITOR_SIGN_SALT();

// ---- favourite file operations (compared case-sensitively) ----
extern const QString& FILE_OP_RECEIVE;
extern const QString& FILE_OP_SAVE_AS;
extern const QString& FILE_OP_OPEN_FILE;
extern const QString& FILE_OP_OPEN_FOLDER;
extern const QString& FILE_OP_TRANSMIT;

// ---- other ----
extern const QString& REMOTE_CONTROL_TRAY_ID;
// Comma-separated; split at "," for the single characters.
extern const QString& FORBIDDEN_FILE_NAME_CHARS;
// Comma-separated built-in avatar names; callers search it as one text.
extern const QString& SYSTEM_AVATAR_NAMES;
// Relative to the program folder.
extern const QString& EMOJI_PACKET_DEFAULT_COVER;
