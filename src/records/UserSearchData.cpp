/*
 * Turns a photo name into the local path of a found user's picture; the outside-friend record also
 * stores the name, with the default in place of an empty one.
 */
#include "records/UserSearchData.h"

#include "records/ContactData.h"

void SearchOutsideFriendData::setPhotoName(const QString &name)
{
    const QString defaultHead = QString::fromLatin1(DEFAULT_HEAD_IMAGE);
    photoName = name.isEmpty() ? defaultHead : name;
    localPhotoPath = localIconPath(name, defaultHead);
}

void OrgSearchUser::setPhotoName(const QString &name)
{
    localPhotoPath = localIconPath(name, QString::fromLatin1(DEFAULT_HEAD_IMAGE));
}
