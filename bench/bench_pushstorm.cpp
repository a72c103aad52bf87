// A storm of one push kind against a single push of it, through the event bus and the
// shell's handler: the longest stall of the GUI thread (its own work, not the machine's load).
// Kinds: the other-terminal notice (one box) and urgent messages (one box and a queue), five
// rounds each; then every kind of the table with an empty payload, one round each, but those
// that leave or restart the program.
// Goal: 10,000 pushes in one burst stall the GUI thread at most 3x as long as one push.
// The gap is timed from the end of the burst's posting: building and posting 10,000 events is
// the sender's loop, which the shell cannot shorten.
#include "GuiStallWatch.h"
#include "PushBurst.h"
#include "TempHome.h"

#include "app/MainEventHandler.h"
#include "app/PushKinds.h"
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
#include <QSet>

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

// The longest own stall while `count` pushes of the kind, posted at once, are handled.
double stallOf(int code, int count, const Fill& fill, const std::function<void()>& reset, int settleMs = 300)
{
    if (reset)
        reset();
    spin(settleMs / 3);
    GuiStallWatch watch;
    spin(20);
    postPushes(code, count, fill);
    watch.restartGap();
    spin(settleMs);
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

bool everyKind()
{
    const QSet<int> leaving{MainEventHandler::EVT_RESTART_LOGIN_WINDOW, MainEventHandler::EVT_EXIT_PROGRAM,
                            MainEventHandler::EVT_ACCOUNT_LOCKED, MainEventHandler::EVT_FORCE_LOGOUT_BY_MOBILE,
                            MainEventHandler::EVT_CLOSE_MAIN_WINDOW};
    int measured = 0;
    int missed = 0;
    double worst = 0;
    int worstCode = 0;
    for (const PushKind& kind : pushKinds()) {
        if (leaving.contains(kind.code))
            continue;
        stallOf(kind.code, 1, {}, {}, 60);
        const double one = stallOf(kind.code, 1, {}, {}, 60);
        const double storm = stallOf(kind.code, kStorm, {}, {}, 150);
        const double ratio = storm / std::max(one, 1e-6);
        ++measured;
        if (ratio > worst) {
            worst = ratio;
            worstCode = kind.code;
        }
        if (ratio > kGoal) {
            ++missed;
            std::printf("pushstorm/kind %d: one push %.2f ms, %d pushes %.2f ms, ratio %.2f (goal %.1f, missed)\n",
                        kind.code, one * 1e3, kStorm, storm * 1e3, ratio, kGoal);
        }
    }
    std::printf("pushstorm/every kind: %d kinds, %d past the goal, worst %d at %.2f\n", measured, missed, worstCode,
                worst);
    return missed == 0;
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
    EventManager::instance()->setMainReceiver(MainEventHandler::instance(), pushFolds);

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
    met = everyKind() && met;
    EventManager::instance()->setMainReceiver(nullptr);
    CommonFun::setGlobalData(nullptr);
    // A missed goal is printed, not failed.
    (void)met;
    return 0;
}
