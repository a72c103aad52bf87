/*
 * Answers questions that plugins put to the shell and updates state shared between them. A query
 * case reads its arguments, asks the main window, the event manager or the plugin data store, and
 * writes the result into the same event, where the asker finds it. The setter cases change that
 * state for later queries, as with the cloud user that one code stores and another returns. The
 * remaining codes have no effect beyond reading their payload and freeing a record they carry.
 */
#include "app/MainEventHandler.h"
#include "app/PayloadReader.h"

#include "app/MainEventRecords.h"
#include "appcore/EventManager.h"
#include "appcore/PLuginData.h"
#include "common/CFeatureControl.h"
#include "common/CommonFun.h"
#include "mainwindow/CMainWindowNew.h"
#include "records/MessageData.h"

#include <QMap>
#include <QPixmap>
#include <QSize>
#include <QStringList>

#include <tuple>

namespace {

// Reads the fields of a code that has no effect.
template <typename... Fields>
void readAndDrop(PayloadReader& in)
{
    // The fold reads from left to right, so <bool, QString, QString> becomes in >> bool >> QString
    // >> QString and the template arguments must follow the payload's order. Reading the fields
    // instead of ignoring them means that a broken payload is still reported.
    std::tuple<Fields...> fields;
    std::apply([&in](auto&... field) { (in >> ... >> field); }, fields);
}

} // namespace

bool MainEventHandler::handleQueryEvent(BaseEvent* event, PayloadReader& in)
{
    EventManager* manager = EventManager::instance();
    switch (event->code) {
    case EVT_QUERY_PRESENCE_STATUS:
        answerQuery(event, CMainWindowNew::instance()->presenceStatusForPlugins());
        return true;
    case EVT_QUERY_EMPTY_REPLY:
        event->setAnswer(QByteArray());
        return true;
    case EVT_QUERY_CLOUD_USER: {
        // Answered from the cache at once; the query fills it for the next 4233.
        if (manager->getCloudUser().value(4).isEmpty())
            CMainWindowNew::instance()->queryCloudUser();
        // QStringList::value gives an empty text for an index past the end, so the answer has five
        // fields in any case: a cache of two entries yields those two and three empty ones.
        const QStringList user = manager->getCloudUser();
        answerQuery(event, user.value(0), user.value(1), user.value(2), user.value(3), user.value(4));
        return true;
    }
    case EVT_QUERY_HEAD_IMAGE_PATH: {
        QString unused, jid, suffix;
        in >> unused >> jid;
        // Pixmap and size stand between the jid and the suffix, so the reads cannot be merged or
        // reordered.
        const auto pixmap = readRecord<QPixmap>(event, in);
        const auto size = readRecord<QSize>(event, in);
        in >> suffix;
        QString path;
        if (pixmap && size)
            path = CommonFun::saveHeadImage(jid, *pixmap, *size, suffix);
        // Sent even when the pixmap or the size is missing; the asker then gets an empty path
        // instead of no answer.
        answerQuery(event, path);
        return true;
    }
    // Adding and removing use the same three fields, and the code alone picks the operation.
    case EVT_PLUGIN_DATA_ADD:
    case EVT_PLUGIN_DATA_REMOVE: {
        QString name, value;
        int key = 0;
        in >> name >> key >> value;
        answerQuery(event, event->code == EVT_PLUGIN_DATA_ADD ? PLuginData::addValue(name, key, value)
                                                              : PLuginData::removeValue(name, key, value));
        return true;
    }
    case EVT_PLUGIN_DATA_GET: {
        QString name;
        int key = 0;
        in >> name >> key;
        // The asking plugin takes the list; a list it never takes goes with the event.
        const qint64 address = event->attachHeapCopy(new QStringList(PLuginData::getValues(name, key)));
        // The list's address is given twice, in the answer and in event->values. Both name the one
        // copy attached above, so it must be taken only once.
        answerQuery(event, address);
        event->values = {address};
        return true;
    }
    case EVT_QUERY_STATUS_BEFORE_LOGIN:
        answerQuery(event, CMainWindowNew::instance()->getPresenceStatus());
        return true;
    case EVT_QUERY_OFFLINE:
        answerQuery(event, CMainWindowNew::instance()->isOfflineShown());
        return true;
    case EVT_QUERY_DYNAMIC_NOTICE_COUNT:
        answerQuery(event, CMainWindowNew::instance()->getDynamicNoticeCount());
        return true;
    case EVT_QUERY_DYNAMIC_NOTICE_TEXT:
        answerQuery(event, CMainWindowNew::instance()->getDynamicNoticeText());
        return true;
    case EVT_QUERY_FEATURE: {
        int number = 0;
        in >> number;
        answerQuery(event, manager->getFeatureControl()->isFeatureEnabled(number));
        return true;
    }
    case EVT_QUERY_FEATURE_VALUE: {
        int number = 0;
        in >> number;
        answerQuery(event, manager->getFeatureControl()->getFeatureValue(number));
        return true;
    }
    case EVT_QUERY_EMOTICON_PICKER_VISIBLE:
        answerQuery(event, CMainWindowNew::instance()->isEmoticonPickerVisible());
        return true;
    case EVT_QUERY_MAIN_ACTIVE: {
        const CMainWindowNew* window = CMainWindowNew::instance();
        // Qt still counts a minimised window as visible, so that state is tested separately before
        // the window counts as active.
        answerQuery(event, window->isVisible() && !window->isMinimized() && window->isActiveWindow());
        return true;
    }
    case EVT_QUERY_MAIN_GEOMETRY:
        answerQuery(event, CMainWindowNew::instance()->getGlobalGeometry());
        return true;
    case EVT_SET_CLOUD_USER_FLAG: {
        bool flag = false;
        in >> flag;
        manager->setCloudUserFlag(flag);
        return true;
    }
    case EVT_SET_CLOUD_USER: {
        QString s1, s2, s3, s4, s5;
        in >> s1 >> s2 >> s3 >> s4 >> s5;
        // The order is the one in which EVT_QUERY_CLOUD_USER returns the texts. The fifth one
        // matters most: while it is empty, that query asks the window to fetch the user again.
        manager->setCloudUser({s1, s2, s3, s4, s5});
        return true;
    }
    case EVT_FEATURES_CHANGED: {
        QMap<QString, QString> features;
        in >> features;
        // The new map is stored before the window adds its widget, so a feature check made there
        // already sees the new values.
        manager->getFeatureControl()->setFeatureMap(features);
        CMainWindowNew::instance()->addActivityWidget();
        return true;
    }
    case EVT_SHELL_IGNORED_4186:
        readAndDrop<int>(in);
        return true;
    case EVT_SHELL_MESSAGE_4192: {
        QString unused;
        in >> unused;
        // The returned owner is discarded, which frees the record at once; without this call
        // nobody here would take it from the event.
        readRecord<MessageData>(event, in);
        return true;
    }
    case EVT_SHELL_IGNORED_4194:
        readAndDrop<QString, QString, QString, QString, bool>(in);
        return true;
    case EVT_SHELL_IGNORED_4195:
        readAndDrop<bool, QString, QString>(in);
        return true;
    case EVT_SHELL_IGNORED_4262:
        // The 64-bit field is read as a plain number and no record is taken for it.
        readAndDrop<qint64, bool>(in);
        return true;
    case EVT_SHELL_MESSAGE_4344:
        readRecord<MessageData>(event, in);
        return true;
    case EVT_SHELL_IGNORED_4385:
        readAndDrop<QString, QString, QString, QString>(in);
        return true;
    case EVT_SHELL_IGNORED_4386:
        readAndDrop<QString, QString, QString, QString, QString, QString>(in);
        return true;
    case EVT_SHELL_IGNORED_4646:
        readAndDrop<QString>(in);
        return true;
    default:
        return false;
    }
}
