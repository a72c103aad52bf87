#pragma once

#include <QString>

#include <exception>
#include <utility>

// Runs one call into a plugin. A plugin is built elsewhere and may throw; an exception must
// not cross into the shell's event loop and end the program. Returns false with the reason
// (the exception's text) when the call threw. A crash inside the call is not caught here.
template <class Call>
bool callIntoPlugin(Call&& call, QString* reason)
{
    try {
        std::forward<Call>(call)();
        return true;
    } catch (const std::exception& error) {
        *reason = QString::fromLocal8Bit(error.what());
    } catch (...) {
        *reason = QStringLiteral("unknown exception");
    }
    return false;
}
