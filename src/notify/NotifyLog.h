#pragma once

#include "common/CLogManger.h"

// Writes "entry fun <name>" now and "exit fun <name>" when the scope ends, at the caller's
// source line.
class NotifyFunScope
{
public:
    NotifyFunScope(int level, const char* name, const char* file, int line)
        : m_level(level), m_name(name), m_file(file), m_line(line)
    {
        CLogManger::instance()->beginLine(m_level, m_file, m_line) << "entry fun " << m_name << "\n";
    }
    ~NotifyFunScope() { CLogManger::instance()->beginLine(m_level, m_file, m_line) << "exit fun " << m_name << "\n"; }
    NotifyFunScope(const NotifyFunScope&) = delete;
    NotifyFunScope& operator=(const NotifyFunScope&) = delete;

private:
    int m_level;
    const char* m_name;
    const char* m_file;
    int m_line;
};

#define NOTIFY_FUN_SCOPE(level, name) NotifyFunScope notifyFunScope_((level), (name), __FILE__, __LINE__)
