// A storm of one push kind against a single push of it, through the event bus and the
// shell's handler: the longest stall of the GUI thread (its own work, not the machine's load).
// Kinds: the other-terminal notice (one box) and urgent messages (one box and a queue).
// Goal: 10,000 pushes in one burst stall the GUI thread at most 3x as long as one push.
#include "GuiStallWatch.h"
#include "PushBurst.h"
#include "TempHome.h"

#include "app/MainEventHandler.h"
#include "appcore/EventManager.h"
#include "common/BaseEvent.h"
#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/LoginUserInfo.h"
#include "common/ModuleIds.h"
#include "notify/AndroidMsg.h"
#include "notify/BiuMsgBox.h"
#include "notify/SystemTrayManager.h"
#include "records/UrgentMsgData.h"

#include <QApplication>
#include <QDataStream>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kStorm = 10000;
constexpr int kRounds = 5;
constexpr double kGoal = 3.0;
const char kUser[] = "u1000";

using Fill = std::function<void(BaseEvent*, int)>;

void spin(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The longest own stall while `count` pushes of the kind are posted at once and handled.
double stallOf(int code, int count, const Fill& fill, const std::function<void()>& reset)
{
    reset();
    spin(100);
    GuiStallWatch watch;
    spin(20);
    postPushes(code, count, fill);
    spin(300);
    return watch.longestOwnSeconds();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

bool row(const char* name, int code, const Fill& fill, const std::function<void()>& reset)
{
    stallOf(code, 1, fill, reset); // warm: the box is built once
    std::vector<double> one;
    std::vector<double> storm;
    for (int round = 0; round < kRounds; ++round) {
        one.push_back(stallOf(code, 1, fill, reset));
        storm.push_back(stallOf(code, kStorm, fill, reset));
    }
    const double ratio = median(storm) / std::max(median(one), 1e-6);
    std::printf("pushstorm/%s: one push %.2f ms, %d pushes %.2f ms, ratio %.2f (goal %.1f%s)\n", name,
                median(one) * 1e3, kStorm, median(storm) * 1e3, ratio, kGoal, ratio <= kGoal ? "" : ", missed");
    return ratio <= kGoal;
}

} // namespace

int main(int argc, char** argv)
{
    TempHome home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CGlobalData context;
    LoginUserInfo user;
    user.userId = QString::fromLatin1(kUser);
    context.setLoginUserInfo(&user);
    CommonFun::setGlobalData(&context);
    EventManager::instance()->setMainReceiver(MainEventHandler::instance());

    bool met = row("notice", MainEventHandler::EVT_MOBILE_OFFLINE_NOTICE, {}, [] { AndroidMsg::instance()->hide(); });
    met = row("urgent", MainEventHandler::EVT_URGENT_MSG,
              [](BaseEvent* event, int i) {
                  DingMsgData ding;
                  ding.sessionId = QStringLiteral("storm-%1").arg(i);
                  ding.msgContent = QStringLiteral("come now %1").arg(i);
                  ding.unAckUserIdList = QStringList{QString::fromLatin1(kUser)};
                  const qint64 address = event->attachHeapCopy(new DingMsgData(ding));
                  QDataStream(&event->payload, QIODevice::WriteOnly) << true << 0 << false << 0 << address;
                  event->values = {address};
              },
              [] {
                  if (BiuMsgBox* box = SystemTrayManager::getInstance()->urgentBox())
                      box->hide();
              })
        && met;
    EventManager::instance()->setMainReceiver(nullptr);
    CommonFun::setGlobalData(nullptr);
    // A missed goal is printed, not failed.
    (void)met;
    return 0;
}
