/*
 * Defines program-wide string constants: login header names, cookie names and face-recognition ids
 * for three environments, plus monitor, file-operation and avatar values. The strings have
 * internal linkage, so other files reach them through the references below. Secrets take another
 * path: small functions ask CBuiltinSecrets on each call, so nothing is fetched from it while this
 * file's statics are constructed. No environment is chosen here; the caller picks the PRD, SIT or
 * PRE variant.
 */
#include "constants/Constants.h"

#include "constants/BuiltinSecrets.h"

// Each value is a file-level static with a reference to it, so other files
// share this one copy. Values built from other constants must come after them.

namespace {

// ---- per-environment identity ----
const QString s_loginFlagHeaderPrd = QStringLiteral("impassport.login.flag");
// The environment is an inner segment of the name, and production has none. PRE is spelled
// "prexg", so the name can't be derived from the constant's suffix.
const QString s_loginFlagHeaderSit = QStringLiteral("impassport.sit.login.flag");
const QString s_loginFlagHeaderPre = QStringLiteral("impassport.prexg.login.flag");

// Here the environment is an upper-case prefix, while the remember cookies below use a lower-case
// one. Cookie names are case-sensitive, so keep both spellings exactly.
const QString s_tgcCookiePrd = QStringLiteral("IMTGC");
const QString s_tgcCookieSit = QStringLiteral("SIT_IMTGC");
const QString s_tgcCookiePre = QStringLiteral("PREXG_IMTGC");

const QString s_rememberCookiePrd = QStringLiteral("im_ids_r_me");
const QString s_rememberCookieSit = QStringLiteral("sit_im_ids_r_me");
const QString s_rememberCookiePre = QStringLiteral("prexg_im_ids_r_me");

// Issued per environment by the face-recognition service.
const QString s_faceAppIdPrd = QStringLiteral("fbab7d81cb24ef47b1d7a2abcec5389e");
const QString s_faceAppIdSit = QStringLiteral("53fb736e87b14458908bb0b72b98cad7");
const QString s_faceAppIdPre = QStringLiteral("80d2792ca9203068001dea323be1456e");

const QString s_faceGroupIdPrd = QStringLiteral("c2b274b1d75bdf460b7b7630f174a424");
const QString s_faceGroupIdSit = QStringLiteral("ba6856259da5275612949ade6abe27c6");
const QString s_faceGroupIdPre = QStringLiteral("9a40aafe3e6a21445648a598cd37ff2c");

// ---- monitor ----
const QString s_monitorAppId = QStringLiteral("KorvelIM_PC");

// ---- favourite file operations ----
const QString s_fileOpReceive = QStringLiteral("receive");
const QString s_fileOpSaveAs = QStringLiteral("saveAs");
const QString s_fileOpOpenFile = QStringLiteral("openFile");
const QString s_fileOpOpenFolder = QStringLiteral("openFolder");
const QString s_fileOpTransmit = QStringLiteral("transmit");

// ---- other ----
const QString s_remoteControlTrayId = QStringLiteral("5005626532");
// Splitting at the commas gives nine one-character entries, from the backslash to "|". A comma
// can't be listed this way, since it is the separator.
const QString s_forbiddenFileNameChars = QStringLiteral("\\,/,:,*,?,\",<,>,|");
// Adjacent literals join into one list of 27 names, 20 jpg and 7 png. The comma ending each piece
// matters: without the first, "10.jpg11.jpg" would become a single name.
const QString s_systemAvatarNames = QStringLiteral(
    "01.jpg,02.jpg,03.jpg,04.jpg,05.jpg,06.jpg,07.jpg,08.jpg,09.jpg,10.jpg,"
    "11.jpg,12.jpg,13.jpg,14.jpg,15.jpg,16.jpg,17.jpg,18.jpg,19.jpg,20.jpg,"
    "kvtarn001.png,kvtarn002.png,kvtarn003.png,kvtarn004.png,kvtarn005.png,"
    "kvtarn006.png,kvtarn007.png");
const QString s_emojiPacketDefaultCover = QStringLiteral("Resources/images/icon/promotiondefault.png");

} // namespace

// The references are bound before the strings are constructed, so static initialisers in other
// files must not read through them.
const QString& LOGIN_FLAG_HEADER_PRD = s_loginFlagHeaderPrd;
const QString& LOGIN_FLAG_HEADER_SIT = s_loginFlagHeaderSit;
const QString& LOGIN_FLAG_HEADER_PRE = s_loginFlagHeaderPre;

const QString& TGC_COOKIE_PRD = s_tgcCookiePrd;
const QString& TGC_COOKIE_SIT = s_tgcCookieSit;
const QString& TGC_COOKIE_PRE = s_tgcCookiePre;

const QString& REMEMBER_COOKIE_PRD = s_rememberCookiePrd;
const QString& REMEMBER_COOKIE_SIT = s_rememberCookieSit;
const QString& REMEMBER_COOKIE_PRE = s_rememberCookiePre;

const QString& FACE_APP_ID_PRD = s_faceAppIdPrd;
const QString& FACE_APP_ID_SIT = s_faceAppIdSit;
const QString& FACE_APP_ID_PRE = s_faceAppIdPre;

const QString& FACE_GROUP_ID_PRD = s_faceGroupIdPrd;
const QString& FACE_GROUP_ID_SIT = s_faceGroupIdSit;
const QString& FACE_GROUP_ID_PRE = s_faceGroupIdPre;

const QString& FACE_APP_SECRET_PRD()
{
    // The index is 0 for PRD, 1 for SIT and 2 for PRE. The result is passed on by reference, so
    // the string must outlive this call.
    return CBuiltinSecrets::instance().faceAppSecret(0);
}

const QString& FACE_APP_SECRET_SIT()
{
    return CBuiltinSecrets::instance().faceAppSecret(1);
}

const QString& FACE_APP_SECRET_PRE()
{
    return CBuiltinSecrets::instance().faceAppSecret(2);
}

const QString& MONITOR_APP_ID = s_monitorAppId;

const QString& MONITOR_SIGN_SALT()
{
    return CBuiltinSecrets::instance().monitorSignSalt();
}

const QString& FILE_OP_RECEIVE = s_fileOpReceive;
const QString& FILE_OP_SAVE_AS = s_fileOpSaveAs;
const QString& FILE_OP_OPEN_FILE = s_fileOpOpenFile;
const QString& FILE_OP_OPEN_FOLDER = s_fileOpOpenFolder;
const QString& FILE_OP_TRANSMIT = s_fileOpTransmit;

const QString& REMOTE_CONTROL_TRAY_ID = s_remoteControlTrayId;
const QString& FORBIDDEN_FILE_NAME_CHARS = s_forbiddenFileNameChars;
const QString& SYSTEM_AVATAR_NAMES = s_systemAvatarNames;
const QString& EMOJI_PACKET_DEFAULT_COVER = s_emojiPacketDefaultCover;
