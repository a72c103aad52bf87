#pragma once

#include "common/CoalescedCall.h"
#include "http/AnswerGate.h"
#include "http/HttpMonitorRecord.h"
#include "mainwindow/AnsweredBox.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class BaseDialogEx;
class CHttpSession;
class QNetworkReply;
class QTimer;
class UpdateIsSearching;

// The version check of the main window: asks the service for a newer client, tells the login
// page and the user, remembers "no reminder for this version", and hands an accepted upgrade
// to the updater program before the client logs out and quits. Its own window is never shown;
// it parents the check's dialogs.
class upGrade : public QWidget
{
    Q_OBJECT

public:
    // Ceiling of a server-requested wait, in seconds.
    static constexpr qint64 MAX_POSTPONE_SECONDS = 86400;
    static constexpr int QUIT_DELAY_MS = 2000;

    // Answers one dialog with its text as the user would; returns the dialog's result.
    using DialogRunner = std::function<int(BaseDialogEx* dialog, const QString& text)>;

    explicit upGrade(QWidget* parent = nullptr);
    ~upGrade() override;

    void setManual(bool manual);
    void setIsShowSearching(bool show);
    bool getIsShowing() const;
    void connectToServer(bool isAuto);
    QString getVersion();

    // 1 when `version` is newer than `base`, -1 when older, 0 when no compared position differs.
    static int compareVersions(const QString& version, const QString& base);
    // The updater beside the program.
    static QString updaterPath();
    // The machine-wide "usersInfo.ini" of the answers remembered per version; empty without settings.
    static QString usersInfoPath();
    // An updater line names an https service address and a plain package file name.
    static bool updaterArgumentsAcceptable(const QString& downloadUrl, const QString& fileName);

    // Tests run the dialogs without blocking and see the quit instead of the program ending.
    void setDialogRunner(DialogRunner runner);
    void setQuitter(std::function<void()> quitter);
    // The window the boxes open over while it is shown (this widget itself never is).
    void setBoxOwner(QWidget* owner);

public slots:
    void slotCancel();
    void httpDataReadProgress(int done, int total);
    void slot_getdown(bool flag);
    void slot_download();
    void slot_logoutTimeout();
    void slot_min();
    void slot_close();
    void slot_writeTipVersion(bool ifcheck);
    void slot_finishGetVersion(QNetworkReply* pNetReply);
    void slot_timeOut();

private:
    void jsonReceive(const QString& data);
    // The same with the answer gate's document of data.
    void jsonReceive(const QString& data, const AnswerGate::DocumentPtr& document);
    void newVersionPath(bool grayFlag);
    void showChangeLog();
    void showUpgradeLog();
    void showNewestVersion();
    void showQueryFailed();
    void showFailureMessage(const QString& text);
    void appLogout();
    // The gray check that follows a notice: only when the gray release is newer.
    void offerGray(bool grayFlag);
    // Opens a dialog window-modal, never a loop of its own (see openAnswered).
    void openDialog(BaseDialogEx* dialog, const QString& text, const BoxAnswered& answered);
    // The same under the one check-dialog guard: while it is up, later check boxes are not
    // opened and the automatic query waits.
    void openCheckDialog(BaseDialogEx* dialog, const QString& text, const BoxAnswered& answered);
    // The shown window a box centres over; null centres it on the screen.
    QWidget* boxParent() const;
    QString chosenDownloadUrl() const;
    // An answer that offers a download names an https service address and a plain file name.
    bool downloadAcceptable() const;
    QString settingsPath() const;

    CHttpSession* m_session = nullptr;
    // One query at a time; asks meanwhile fold into one more, automatic only if all were.
    CoalescedCall m_query;
    bool m_foldedAuto = true;
    HttpMonitorRecord m_httpRecord;
    qint64 m_startMs = 0;
    bool m_isAuto = false;
    bool m_manual = false;
    bool m_showSearching = true;
    bool m_dialogRunning = false;
    QPointer<BaseDialogEx> m_currentDialog;
    bool m_failureShowing = false;
    UpdateIsSearching* m_searching = nullptr;
    QTimer* m_postponeTimer = nullptr;
    bool m_handedOver = false;
    bool m_quitting = false;

    QString m_versionNo;
    QString m_isupdate;
    QString m_changeLog;
    QString m_url;
    QString m_classdownUrl;
    QString m_districtUrl;
    QString m_imName;
    int m_type = -1;
    qint64 m_postponeTime = 0;
    QString m_newestVersion;
    QString m_rawAnswer;

    DialogRunner m_runner;
    std::function<void()> m_quitter;
    QPointer<QWidget> m_boxOwner;
};
