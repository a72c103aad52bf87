#pragma once

#include <QString>

class HttpResponseData;
class QLabel;
class QWidget;
class ViewDownloads;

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
    // The picture to fetch (fetchFor), or empty when it is on disk already (or the
    // placeholder is shown).
    QString fetch;
};
// className names the widget in the log lines.
Shown show(const QString& objectId, const char* className);
// Fetches objectId's thumbnail for widget through the downloads of its view: the nearest of
// its ancestors (itself included) that holds a set made by downloadsOf, else a set of its own
// of one download. Asked from the event loop, once the widget has its place, in the order the
// widgets asked. A picture is fetched once for all the widgets under the set that show it;
// each gets slot_pictureFetched(QString final) with finish()'s path (empty on failure). A
// widget that shows another picture meanwhile is not told.
void fetchFor(QWidget* widget, const QString& objectId);
// The set of downloads of view (made on first use), whose widgets fetch through it.
ViewDownloads* downloadsOf(QWidget* view);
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
