/*
 * Splits an argument vector into program, switches and plain arguments, and joins them into one
 * string again. InitFromArgv fills all three, and the switch methods search a list kept in order
 * of first appearance. The joined string puts switches before arguments, so their original mixture
 * is not kept.
 */
#include "include/cef_command_line.h"

CefRefPtr<CefCommandLine> CefCommandLine::CreateCommandLine()
{
    return new CefCommandLine;
}

CefRefPtr<CefCommandLine> CefCommandLine::Copy()
{
    CefRefPtr<CefCommandLine> copy = CreateCommandLine();
    copy->program_ = program_;
    copy->switches_ = switches_;
    copy->arguments_ = arguments_;
    return copy;
}

void CefCommandLine::InitFromArgv(int argc, const char* const* argv)
{
    Reset();
    if (argc > 0 && argv[0])
        program_ = CefString(argv[0]);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i] ? argv[i] : "";
        // A bare "--" is a plain argument and does not end the switches: a later "--x" is still
        // read as one.
        if (arg.rfind("--", 0) == 0 && arg.size() > 2) {
            // Only the first '=' divides: "--a=b=c" gives the name "a" and the value "b=c".
            const auto eq = arg.find('=');
            if (eq == std::string::npos)
                AppendSwitch(arg.substr(2));
            else
                AppendSwitchWithValue(arg.substr(2, eq - 2), arg.substr(eq + 1));
        } else {
            AppendArgument(arg);
        }
    }
}

void CefCommandLine::Reset()
{
    program_.clear();
    switches_.clear();
    arguments_.clear();
}

bool CefCommandLine::HasSwitch(const CefString& name)
{
    for (const auto& s : switches_)
        if (s.first == name)
            return true;
    return false;
}

CefString CefCommandLine::GetSwitchValue(const CefString& name)
{
    for (const auto& s : switches_)
        if (s.first == name)
            return s.second;
    // An absent switch and one without a value both give an empty string; HasSwitch tells them
    // apart.
    return CefString();
}

void CefCommandLine::GetSwitches(SwitchMap& switches)
{
    switches.clear();
    for (const auto& s : switches_)
        switches[s.first] = s.second;
}

void CefCommandLine::AppendSwitch(const CefString& name)
{
    AppendSwitchWithValue(name, CefString());
}

void CefCommandLine::AppendSwitchWithValue(const CefString& name, const CefString& value)
{
    for (auto& s : switches_) {
        // A repeated switch keeps its first position and takes the latest value, so names stay
        // unique.
        if (s.first == name) {
            s.second = value;
            return;
        }
    }
    switches_.emplace_back(name, value);
}

void CefCommandLine::GetArgv(std::vector<CefString>& argv)
{
    argv.clear();
    // An empty value is written without '=', so "--a=" comes back as "--a".
    for (const auto& s : switches_)
        argv.push_back(s.second.empty() ? CefString("--" + s.first.ToString())
                                        : CefString("--" + s.first.ToString() + "=" + s.second.ToString()));
}

CefString CefCommandLine::GetCommandLineString()
{
    std::string line = program_.ToString();
    std::vector<CefString> argv;
    GetArgv(argv);
    for (const CefString& a : argv)
        line += (line.empty() ? "" : " ") + a.ToString();
    for (const CefString& a : arguments_)
        line += (line.empty() ? "" : " ") + a.ToString();
    return line;
}
