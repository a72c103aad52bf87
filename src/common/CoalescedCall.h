#pragma once

// One server call of a kind at a time. Asks that come while it runs fold into a single
// further call after it ends, so a storm of pushes costs two calls and the last state is
// still fetched. GUI thread only.
class CoalescedCall
{
public:
    // True when the caller starts its call now; otherwise the ask is kept for later.
    bool begin()
    {
        if (m_running) {
            m_askedAgain = true;
            return false;
        }
        m_running = true;
        return true;
    }

    // Ends the running call; true when asks came meanwhile and one more call is due.
    bool end()
    {
        const bool again = m_running && m_askedAgain;
        m_running = false;
        m_askedAgain = false;
        return again;
    }

private:
    bool m_running = false;
    bool m_askedAgain = false;
};
