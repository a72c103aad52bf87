#pragma once

#include <QString>

// Per-user versions of the cloud emoticon images ("cloudimgversion") and of the promotion
// images ("promotionimgversion"), keyed by the current user's id.
class DBCloudImg
{
public:
    // "-1" when nothing is stored, which is also what asks the server for the full list.
    static QString getCloudImgVersion();
    static QString getPromotionImgVersion();
    // Insert the user's row; fail (and log) when it exists.
    static void saveCloudImgVersion(const QString& version);
    static void savePromotionImgVersion(const QString& version);
    // Update the user's row, or insert it when it is missing.
    static void updateCloudImgVersion(const QString& version);
    static void updatePromotionImgVersion(const QString& version);
};
