#pragma once

#include <QString>

#include <functional>

class CHttpFunNew;

// Where favorites pictures land and how a finished object download is put in place.
namespace FavoriteDownloadFiles {

// The favorites picture folder + the object id, ".png" appended when the id holds no ".";
// absolute. Empty when the id is no plain file name or no user is loaded.
QString servicePicturePath(const QString& objectId);

// Puts a finished download on its target: a resumable download's temporary file, on
// record as the program's own and whole, is moved onto the target in one step and its
// sidecar removed (CResumableFiles::finish); files at those names that the program did not
// make stay as they are. target is the path the download reports, whatever its name.
// Returns the target; empty when the download is not in place.
QString finishDownload(const QString& target);

// Starts the object download of a service picture to target (type 5, the object id also as
// file name and key); connect hooks the caller's answer slot before the start.
void startServicePicture(const QString& objectId, const QString& target,
                         const std::function<void(CHttpFunNew*)>& connect);

// Copies source over target through a temporary file, so a failed copy leaves target.
bool copyReplacing(const QString& source, const QString& target);

} // namespace FavoriteDownloadFiles
