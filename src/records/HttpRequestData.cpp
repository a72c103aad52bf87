/*
 * Maps a transfer type to its service endpoint, overwriting a url set earlier; a custom url for a
 * listed type must be assigned afterwards.
 */
#include "records/HttpRequestData.h"

#include "constants/CUrlConfig.h"

void HttpRequestData::setRequestType(int type)
{
    requestType = type;
    switch (type) {
    case 1: case 2: case 3: case 9: case 13:
        url = CUrlConfig::uploadFileUrl();
        break;
    case 4: case 5: case 6: case 14:
        url = CUrlConfig::downloadObjectUrl();
        break;
    case 10:
        url = CUrlConfig::cloudGetDownloadUrlUrl();
        break;
    default:
        break;
    }
}
