#pragma once

// Script values and contexts of the render side. A context is one frame's document; its
// global object is the frame's `window` as far as the render side shapes it: properties set
// here are put on the page's window before the page's own scripts run.

#include "include/cef_browser.h"

#include <map>
#include <vector>

class CefV8Context;
class CefV8Value;

enum cef_v8_propertyattribute_t {
    V8_PROPERTY_ATTRIBUTE_NONE = 0,
    V8_PROPERTY_ATTRIBUTE_READONLY = 1 << 0,
    V8_PROPERTY_ATTRIBUTE_DONTENUM = 1 << 1,
    V8_PROPERTY_ATTRIBUTE_DONTDELETE = 1 << 2,
};
typedef cef_v8_propertyattribute_t PropertyAttribute;

enum cef_v8_accesscontrol_t { V8_ACCESS_CONTROL_DEFAULT = 0 };
typedef cef_v8_accesscontrol_t AccessControl;

typedef std::vector<CefRefPtr<CefV8Value>> CefV8ValueList;

// Native code behind a script function.
class CefV8Handler : public CefBaseRefCounted
{
public:
    // True when the call was handled; `retval` is the function's result, a non-empty
    // `exception` is thrown in the page instead.
    virtual bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
                         CefRefPtr<CefV8Value>& retval, CefString& exception) = 0;
};

// Objects are plain here: neither accessors nor interceptors are supported.
class CefV8Accessor : public CefBaseRefCounted
{
};
class CefV8Interceptor : public CefBaseRefCounted
{
};

class CefV8Exception : public CefBaseRefCounted
{
public:
    virtual CefString GetMessage() = 0;
    virtual CefString GetScriptResourceName() = 0;
    virtual int GetLineNumber() = 0;
};

class CefV8StackTrace : public CefBaseRefCounted
{
public:
    virtual int GetFrameCount() = 0;
};

class CefV8Context : public CefBaseRefCounted
{
public:
    // The context whose function is running on this thread; null outside any call.
    static CefRefPtr<CefV8Context> GetCurrentContext();
    static CefRefPtr<CefV8Context> GetEnteredContext();
    static bool InContext();

    virtual bool IsValid() = 0;
    virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
    virtual CefRefPtr<CefFrame> GetFrame() = 0;
    virtual CefRefPtr<CefV8Value> GetGlobal() = 0;
    virtual bool Enter() = 0;
    virtual bool Exit() = 0;
    virtual bool IsSame(CefRefPtr<CefV8Context> that) = 0;
};

// A script value. Numbers are one kind, as in scripts: an integral number within range is
// also an int (and a uint), and every number is a double.
class CefV8Value final : public CefBaseRefCounted
{
public:
    static CefRefPtr<CefV8Value> CreateUndefined();
    static CefRefPtr<CefV8Value> CreateNull();
    static CefRefPtr<CefV8Value> CreateBool(bool value);
    static CefRefPtr<CefV8Value> CreateInt(int32_t value);
    static CefRefPtr<CefV8Value> CreateUInt(uint32_t value);
    static CefRefPtr<CefV8Value> CreateDouble(double value);
    static CefRefPtr<CefV8Value> CreateString(const CefString& value);
    static CefRefPtr<CefV8Value> CreateObject(CefRefPtr<CefV8Accessor> accessor, CefRefPtr<CefV8Interceptor> interceptor);
    static CefRefPtr<CefV8Value> CreateArray(int length);
    static CefRefPtr<CefV8Value> CreateFunction(const CefString& name, CefRefPtr<CefV8Handler> handler);

    bool IsValid() { return true; }
    bool IsUndefined() { return kind_ == Kind::Undefined; }
    bool IsNull() { return kind_ == Kind::Null; }
    bool IsBool() { return kind_ == Kind::Bool; }
    bool IsInt();
    bool IsUInt();
    bool IsDouble() { return kind_ == Kind::Number; }
    bool IsDate() { return false; }
    bool IsString() { return kind_ == Kind::String; }
    bool IsObject() { return kind_ == Kind::Object || kind_ == Kind::Array || kind_ == Kind::Function; }
    bool IsArray() { return kind_ == Kind::Array; }
    bool IsFunction() { return kind_ == Kind::Function; }
    bool IsSame(CefRefPtr<CefV8Value> that) { return that.get() == this; }

    bool GetBoolValue() { return kind_ == Kind::Bool && number_ != 0; }
    int32_t GetIntValue() { return IsInt() ? static_cast<int32_t>(number_) : 0; }
    uint32_t GetUIntValue() { return IsUInt() ? static_cast<uint32_t>(number_) : 0; }
    double GetDoubleValue() { return IsDouble() ? number_ : 0.0; }
    CefString GetStringValue() { return IsString() ? string_ : CefString(); }

    bool HasValue(const CefString& key) { return properties_.count(key) != 0; }
    bool HasValue(int index) { return IsArray() && index >= 0 && index < int(elements_.size()); }
    CefRefPtr<CefV8Value> GetValue(const CefString& key);
    CefRefPtr<CefV8Value> GetValue(int index);
    // Defines the property. A permanent (DONTDELETE) property cannot be redefined.
    bool SetValue(const CefString& key, CefRefPtr<CefV8Value> value, PropertyAttribute attribute);
    bool SetValue(int index, CefRefPtr<CefV8Value> value);
    bool DeleteValue(const CefString& key);
    // Enumerable keys, in the order they were first defined.
    bool GetKeys(std::vector<CefString>& keys);
    // Every key, hidden ones too, in the same order: what the page's window must be given.
    bool GetAllKeys(std::vector<CefString>& keys);
    int GetArrayLength() { return IsArray() ? int(elements_.size()) : 0; }
    // Attributes of a property; NONE when there is none.
    PropertyAttribute GetAttribute(const CefString& key);

    CefString GetFunctionName() { return IsFunction() ? string_ : CefString(); }
    CefRefPtr<CefV8Handler> GetFunctionHandler() { return handler_; }
    // Calls the function in the context it was made in. A native function runs its handler;
    // a page function is handed to the page and gives undefined.
    CefRefPtr<CefV8Value> ExecuteFunction(CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments);
    CefRefPtr<CefV8Value> ExecuteFunctionWithContext(CefRefPtr<CefV8Context> context, CefRefPtr<CefV8Value> object,
                                                     const CefV8ValueList& arguments);
    bool HasException() { return !exception_.empty(); }
    CefString GetExceptionText() { return exception_; }
    bool ClearException() { exception_.clear(); return true; }

    // A function that lives in the page, known by its id in the context that owns it.
    static CefRefPtr<CefV8Value> CreatePageFunction(CefRefPtr<CefV8Context> context, int id);
    int GetPageFunctionId() { return pageFunction_; }
    // A function of the message router that the page's engine serves itself; `spec` says which
    // one and for which router and context. The handler still serves calls that reach it.
    static CefRefPtr<CefV8Value> CreateRouterFunction(const CefString& name, CefRefPtr<CefV8Handler> handler,
                                                      CefRefPtr<CefListValue> spec);
    CefRefPtr<CefListValue> GetRouterSpec() { return router_; }
    CefRefPtr<CefV8Context> GetCreationContext() { return context_; }
    // Drops everything the value holds, deeply; a released context does this to its window.
    void ClearProperties();

private:
    enum class Kind { Undefined, Null, Bool, Number, String, Object, Array, Function };
    struct Property
    {
        CefRefPtr<CefV8Value> value;
        int attribute = V8_PROPERTY_ATTRIBUTE_NONE;
        size_t order = 0;
    };

    explicit CefV8Value(Kind kind) : kind_(kind) {}
    ~CefV8Value();
    bool keysWhere(std::vector<CefString>& keys, bool hiddenToo);

    Kind kind_;
    double number_ = 0.0;
    CefString string_;
    std::map<CefString, Property> properties_;
    size_t nextOrder_ = 0;
    std::vector<CefRefPtr<CefV8Value>> elements_;
    CefRefPtr<CefV8Handler> handler_;
    CefRefPtr<CefV8Context> context_;
    int pageFunction_ = 0;
    CefRefPtr<CefListValue> router_;
    CefString exception_;
    IMPLEMENT_REFCOUNTING(CefV8Value);
};
