/*
 * Holds a command line as a program name, switches with optional values, and plain arguments, and
 * can fill itself from argv or turn itself back into one.
 */
#pragma once

#include "include/cef_base.h"

#include <map>
#include <vector>

class CefCommandLine : public CefBaseRefCounted
{
public:
    typedef std::vector<CefString> ArgumentList;
    typedef std::map<CefString, CefString> SwitchMap;

    static CefRefPtr<CefCommandLine> CreateCommandLine();

    bool IsValid() { return true; }
    bool IsReadOnly() { return false; }
    CefRefPtr<CefCommandLine> Copy();
    void InitFromArgv(int argc, const char* const* argv);
    void Reset();
    CefString GetProgram() { return program_; }
    void SetProgram(const CefString& program) { program_ = program; }
    bool HasSwitches() { return !switches_.empty(); }
    bool HasSwitch(const CefString& name);
    CefString GetSwitchValue(const CefString& name);
    void GetSwitches(SwitchMap& switches);
    void AppendSwitch(const CefString& name);
    void AppendSwitchWithValue(const CefString& name, const CefString& value);
    bool HasArguments() { return !arguments_.empty(); }
    // Replaces whatever the caller's list held.
    void GetArguments(ArgumentList& arguments) { arguments = arguments_; }
    void AppendArgument(const CefString& argument) { arguments_.push_back(argument); }
    // Switches in the order they were appended, as "--name" or "--name=value".
    void GetArgv(std::vector<CefString>& argv);
    CefString GetCommandLineString();

private:
    CefString program_;
    // A list of pairs and not a SwitchMap, since a map sorts by name and would lose the append
    // order that GetArgv gives back. GetSwitches, which fills a map, cannot show that order.
    std::vector<std::pair<CefString, CefString>> switches_;
    ArgumentList arguments_;
    IMPLEMENT_REFCOUNTING(CefCommandLine);
};
