#pragma once

#include "appcore/EventManager.h"
#include "common/BaseEvent.h"
#include "common/ModuleIds.h"

#include <functional>

// Posts `count` pushes of one kind to the shell at once, as a plugin does in a burst; fill
// gives each its payload and records.
inline void postPushes(int code, int count, const std::function<void(BaseEvent*, int)>& fill = {})
{
    for (int i = 0; i < count; ++i) {
        auto* event = new BaseEvent(code, QByteArray(), QString::fromLatin1(PLUGIN_ID_MAIN),
                                    QString::fromLatin1(PLUGIN_ID_HARREL), {}, true, true);
        if (fill)
            fill(event, i);
        EventManager::instance()->sendEvent(event);
    }
}
