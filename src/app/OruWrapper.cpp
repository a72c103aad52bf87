/*
 * Keeps one process-wide instance that stores the environment number and a started flag.
 */
#include "app/OruWrapper.h"

OruWrapper* OruWrapper::getInstance()
{
    static OruWrapper instance;
    return &instance;
}

void OruWrapper::InitOruLib(int environment)
{
    m_environment = environment;
}

void OruWrapper::StartReport(const QString&, const QString&)
{
    m_started = true;
}
