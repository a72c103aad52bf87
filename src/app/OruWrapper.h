#pragma once

#include <QString>

// Usage analytics. Ours: it remembers that it was started and sends nothing anywhere.
class OruWrapper
{
public:
    static OruWrapper* getInstance();
    void InitOruLib(int environment);
    void StartReport(const QString& kind, const QString& text);
    bool isStarted() const { return m_started; }

private:
    int m_environment = 0;
    bool m_started = false;
};
