#pragma once

#include <QObject>
#include <QString>

// Holds the signed-in user's passport values: the auth id and the login-ticket and
// remember-me cookie values. One object for the process, kept in the context.
class CPassportLoginServer : public QObject
{
    Q_OBJECT

public:
    explicit CPassportLoginServer(QObject* parent = nullptr);

    QString getAuthId() const;
    QString getTGC() const;
    QString getIdsR() const;

    // An empty value never clears a held one.
    void setAuthId(const QString& authId);
    void setTGC(const QString& tgc);
    void setIdsR(const QString& idsR);

    // Called by requests whose reply says authentication failed; only logs.
    void ManualRefreshAuthID();
    // Called by requests whose reply says the login expired; only logs.
    void UserOverdue();

signals:
    void signal_RemCookieChanged(QString strNewCookie);
    void signal_UserOverdue();

private:
    QString m_strTGC;
    QString m_strIdsR;
    QString m_strAuthId;
};
