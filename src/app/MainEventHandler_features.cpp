/*
 * Runs the cases for the campaign page, festival icon, votes and emoticons by unpacking the
 * payload and calling the main window or the vote manager. runCase asks this handler before the
 * other area handlers, so a code listed here never reaches them.
 */
#include "app/MainEventHandler.h"
#include "app/PayloadReader.h"

#include "app/MainEventRecords.h"
#include "mainwindow/CMainWindowNew.h"
#include "records/EmoticonData.h"
#include "vote/VoteManager.h"

#include <QList>
#include <QPoint>
#include <QStringList>

// True means that the code belongs here, even when a case finds nothing to do; false is returned
// before any field is read, which leaves the reader untouched for the next handler.
bool MainEventHandler::handleFeatureEvent(BaseEvent* event, PayloadReader& in)
{
    switch (event->code) {
    case EVT_PROGRAMMERS_DAY: {
        QString title, url;
        in >> title >> url;
        CMainWindowNew::instance()->slot_openProgramers(title, url);
        return true;
    }
    case EVT_SHOW_FESTIVAL_ICON: {
        QString title, url, icon;
        in >> title >> url >> icon;
        CMainWindowNew::instance()->slot_showFestivalIcon(title, url, icon);
        return true;
    }
    case EVT_VOTE_LAUNCH:
        VoteManager::instance()->launchVote(1, nullptr);
        return true;
    case EVT_VOTE_LAUNCH_FOR: {
        QString target;
        in >> target;
        // The target must be set before the launch, since launchVote is not given it.
        // EVT_VOTE_LAUNCH leaves the stored target as it is and passes 1 instead of 0.
        VoteManager::instance()->setTargetId(target);
        VoteManager::instance()->launchVote(0, nullptr);
        return true;
    }
    case EVT_VOTE_INFO: {
        QString voteId, title;
        in >> voteId >> title;
        VoteManager::instance()->requestVoteInfo(voteId, title);
        return true;
    }
    case EVT_VOTE_SHOW:
        VoteManager::instance()->showVoteWidget();
        return true;
    case EVT_SHOW_EMOTICON_PICKER: {
        QString target;
        QPoint at;
        int mode = 0;
        bool extraButtons = false, clampToScreen = false;
        in >> target >> at >> mode >> extraButtons >> clampToScreen;
        CMainWindowNew::instance()->showEmoticonPicker(target, at.x(), at.y(), mode, extraButtons, clampToScreen);
        return true;
    }
    case EVT_ADD_EMOTICON: {
        QStringList files;
        in >> files;
        CMainWindowNew::instance()->showAddEmoticonWidget(files);
        return true;
    }
    case EVT_CLOUD_IMAGE: {
        QStringList files;
        in >> files;
        CMainWindowNew::instance()->addCloudImages(files);
        return true;
    }
    case EVT_EMOTICON_CLOUD: {
        int number = 0;
        QString text;
        in >> number;
        // The list lies between the number and the text, so it is read as a step of its own, and
        // the text is read even if there is no list. Without a list nothing is relayed.
        const auto list = readRecord<QList<CloudEmotionData>>(event, in);
        in >> text;
        if (list)
            CMainWindowNew::instance()->relayEmoticonTask(number, *list, text);
        return true;
    }
    default:
        return false;
    }
}
