#pragma once

#include <QString>

class CHttpFunNew;
class HttpResponseData;
class QLabel;

// The option-picture routines that the word row, the picture tile and the voters panel
// share: the thumbnail's place in the per-user cache "votePic", its download, and the
// crop to the tile size. The widgets keep the path and apply their own styles.
namespace VoteOptionPicture {

// The per-user cache folder, ending in "/votePic/".
QString cacheFolder();
// "a1b2.png" -> "a1b2.png.256x256_100.png", "a1b2" -> "a1b2.jpg.256x256_100.jpg".
QString thumbnailName(const QString& objectId);
// The cached thumbnail of objectId, absolute; empty when the id is no plain file name.
QString cachePath(const QString& objectId);
// The picture shown for an option without one, absolute, under the program folder.
QString placeholderPath();
// Letter case does not matter.
bool isGif(const QString& path);

// What a widget shows once setVoteItemPic has run.
struct Shown
{
    QString path;           // the widget's new m_strPicPath
    bool placeholder = false;
    // Null when the picture is on disk already (or the placeholder is shown); the caller
    // connects its slot_downPicDone to it. It reports once and releases itself.
    CHttpFunNew* download = nullptr;
};
// className names the widget in the log lines.
Shown show(const QString& objectId, const char* className);
// The final path of a finished download, or empty when it failed; what is no GIF is cropped
// on a worker thread.
QString finish(const HttpResponseData& answer, const char* className);
// Scales the picture to cover 142 x 142 (screen-scaled), keeps the centre and saves it over
// itself; false when it cannot be read or written, or the picture is refused. Reads and decodes
// the file: never on the GUI thread.
bool resizePic(const QString& filePath, const char* className);
// Puts the picture on the label, its middle cut to cover it (as the saved crop will be):
// decoded off the GUI thread at the label's size,
// the placeholder when the file is refused. No style sheet names a picture from outside.
void showOn(QLabel* label, const QString& path);

} // namespace VoteOptionPicture
