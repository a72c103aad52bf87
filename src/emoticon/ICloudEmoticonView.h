#pragma once

// What the emoticon store needs to know of the picker's cloud page. The picker installs
// itself with CEmoticonManager::setCloudView and removes itself before it goes; without a
// view both flags read clear.
class ICloudEmoticonView
{
public:
    virtual ~ICloudEmoticonView() = default;
    // The cloud page is filled and shown.
    virtual bool isCloudShown() const = 0;
    // The cloud page has asked for the list and is not filled yet.
    virtual bool isCloudLoading() const = 0;
};
