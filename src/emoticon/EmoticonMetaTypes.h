#pragma once

#include "records/EmoticonData.h"

#include <QList>
#include <QMetaType>

// Emoticon records cross threads in queued signals of the jobs and the loader.
Q_DECLARE_METATYPE(GIFEMOTICON)
Q_DECLARE_METATYPE(QList<GIFEMOTICON>)
Q_DECLARE_METATYPE(CloudEmotionData)
Q_DECLARE_METATYPE(QList<CloudEmotionData>)

void registerEmoticonMetaTypes();
