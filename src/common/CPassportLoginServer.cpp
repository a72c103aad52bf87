/*
 * Keeps three credential strings in memory and hands them back on request. Each setter replaces
 * its string only with a non-empty one, so a value can be exchanged but not erased through them.
 * The two notification methods leave the strings alone and emit no signal.
 */
#include "common/CPassportLoginServer.h"

#include "common/CLogManger.h"

namespace {

// The values are credentials: a log line only says whether each is held.
const char* presence(const QString& value)
{
    return value.isEmpty() ? "empty" : "set";
}

// The caller passes its own __LINE__, because here the macro would name this helper's line.
// Returning the logger by reference lets the caller append the rest with <<.
CLogManger& debugLine(int line)
{
    return CLogManger::instance()->beginLine(2, "PassportLoginServer", line);
}

} // namespace

CPassportLoginServer::CPassportLoginServer(QObject* parent)
    : QObject(parent)
{
}

QString CPassportLoginServer::getAuthId() const
{
    return m_strAuthId;
}

QString CPassportLoginServer::getTGC() const
{
    return m_strTGC;
}

QString CPassportLoginServer::getIdsR() const
{
    return m_strIdsR;
}

void CPassportLoginServer::setAuthId(const QString& authId)
{
    if (!authId.isEmpty())
        m_strAuthId = authId;
}

void CPassportLoginServer::setTGC(const QString& tgc)
{
    if (!tgc.isEmpty())
        m_strTGC = tgc;
}

void CPassportLoginServer::setIdsR(const QString& idsR)
{
    if (!idsR.isEmpty())
        m_strIdsR = idsR;
}

void CPassportLoginServer::ManualRefreshAuthID()
{
    debugLine(__LINE__) << "ManualRefreshAuthID authid = " << presence(m_strAuthId)
                        << ", TGC = " << presence(m_strTGC)
                        << ",ids_r = " << presence(m_strIdsR) << "\n";
    debugLine(__LINE__) << "CPassportLoginServer::ManualRefreshAuthID return direct." << "\n";
}

void CPassportLoginServer::UserOverdue()
{
    debugLine(__LINE__) << "CPassportLoginServer::UserOverdue return direct." << "\n";
}
