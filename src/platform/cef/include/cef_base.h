/*
 * Gives the runtime's objects shared ownership and its text one form. A class derives from
 * CefBaseRefCounted and gets its counter from IMPLEMENT_REFCOUNTING; CefRefPtr then adds a
 * reference for the pointer it holds and releases it when it lets go. The count starts at zero, so
 * the first CefRefPtr made from a new object becomes its owner and the last one to go deletes it.
 * CefString holds UTF-16 and converts through QString at its edges.
 */
#pragma once

// Basic types of the embedded-browser runtime: reference counting, strings, geometry and the
// enumerations that the browser and render sides share.

#include <QString>

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

using int64 = std::int64_t;
using uint32 = std::uint32_t;
using cef_color_t = std::uint32_t;
// A native window id (an X11 window here).
using CefWindowHandle = unsigned long;
using CefEventHandle = void*;

class CefBaseRefCounted
{
public:
    virtual void AddRef() const = 0;
    // True means this call dropped the last reference and the object is gone, so the caller must
    // not touch it again.
    virtual bool Release() const = 0;
    virtual bool HasOneRef() const = 0;
    virtual bool HasAtLeastOneRef() const = 0;

protected:
    // Protected, so that code holding a base pointer cannot delete the object directly and has to
    // go through Release.
    virtual ~CefBaseRefCounted() = default;
};

class CefRefCount
{
public:
    void AddRef() const { count_.fetch_add(1, std::memory_order_relaxed); }
    // fetch_sub returns the count from before the subtraction, so 1 means it has just reached 0:
    // from 2 the first call sees 2 and gives false, the next sees 1 and gives true. The
    // acquire-release order lets the deleting thread see what other threads wrote before they
    // released.
    bool Release() const { return count_.fetch_sub(1, std::memory_order_acq_rel) == 1; }
    bool HasOneRef() const { return count_.load(std::memory_order_acquire) == 1; }
    bool HasAtLeastOneRef() const { return count_.load(std::memory_order_acquire) > 0; }

private:
    // Mutable because AddRef and Release are const, which lets a pointer to a const object be
    // counted too.
    mutable std::atomic<int> count_{0};
};

// Delete runs on ClassName itself, so the class may keep its destructor private. When a class
// inherits several counted interfaces, these overrides serve all of them with one count. The macro
// ends in a private section without a semicolon: its user adds that, and members placed after it
// are private unless marked otherwise.
#define IMPLEMENT_REFCOUNTING(ClassName)                                                   \
public:                                                                                    \
    void AddRef() const override { ref_count_.AddRef(); }                                  \
    bool Release() const override                                                          \
    {                                                                                      \
        if (ref_count_.Release()) {                                                        \
            delete static_cast<const ClassName*>(this);                                    \
            return true;                                                                   \
        }                                                                                  \
        return false;                                                                      \
    }                                                                                      \
    bool HasOneRef() const override { return ref_count_.HasOneRef(); }                     \
    bool HasAtLeastOneRef() const override { return ref_count_.HasAtLeastOneRef(); }       \
                                                                                           \
private:                                                                                   \
    CefRefCount ref_count_

#define DISALLOW_COPY_AND_ASSIGN(TypeName)                                                 \
    TypeName(const TypeName&) = delete;                                                    \
    TypeName& operator=(const TypeName&) = delete

template <class T>
class CefRefPtr
{
public:
    CefRefPtr() = default;
    CefRefPtr(std::nullptr_t) {}
    CefRefPtr(T* p) : ptr_(p) { if (ptr_) ptr_->AddRef(); }
    CefRefPtr(const CefRefPtr& r) : CefRefPtr(r.ptr_) {}
    template <class U>
    CefRefPtr(const CefRefPtr<U>& r) : CefRefPtr(r.get()) {}
    // Takes over the reference r held, so the count does not change and r is left null.
    CefRefPtr(CefRefPtr&& r) noexcept : ptr_(r.ptr_) { r.ptr_ = nullptr; }
    ~CefRefPtr() { if (ptr_) ptr_->Release(); }

    CefRefPtr& operator=(T* p)
    {
        // The new object is counted before the old one is released. Assigning a sole owner its own
        // pointer thus goes 1, 2, 1; the other order would reach 0 and delete the object still in
        // use.
        if (p)
            p->AddRef();
        T* old = ptr_;
        ptr_ = p;
        if (old)
            old->Release();
        return *this;
    }
    CefRefPtr& operator=(const CefRefPtr& r) { return *this = r.ptr_; }
    CefRefPtr& operator=(CefRefPtr&& r) noexcept
    {
        // The former object moves into r and is released when r is destroyed or reassigned, not
        // here.
        std::swap(ptr_, r.ptr_);
        return *this;
    }
    template <class U>
    CefRefPtr& operator=(const CefRefPtr<U>& r) { return *this = r.get(); }

    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    bool operator!() const { return ptr_ == nullptr; }
    template <class U>
    bool operator==(const CefRefPtr<U>& r) const { return ptr_ == r.get(); }
    template <class U>
    bool operator!=(const CefRefPtr<U>& r) const { return ptr_ != r.get(); }
    bool operator==(std::nullptr_t) const { return ptr_ == nullptr; }
    bool operator!=(std::nullptr_t) const { return ptr_ != nullptr; }
    bool operator<(const CefRefPtr& r) const { return ptr_ < r.ptr_; }

private:
    T* ptr_ = nullptr;
};

// Adds no reference, so the pointer is good only while someone else keeps the object alive.
template <class T>
using CefRawPtr = T*;

// UTF-16 text; converts to and from UTF-8 and wide strings.
class CefString
{
public:
    CefString() = default;
    CefString(const char* utf8) : str_(utf8 ? QString::fromUtf8(utf8).toStdU16String() : std::u16string()) {}
    CefString(const std::string& utf8) : str_(QString::fromStdString(utf8).toStdU16String()) {}
    CefString(const wchar_t* wide) : str_(wide ? QString::fromWCharArray(wide).toStdU16String() : std::u16string()) {}
    CefString(const std::wstring& wide) : str_(QString::fromStdWString(wide).toStdU16String()) {}
    CefString(const std::u16string& utf16) : str_(utf16) {}
    CefString(const char16_t* utf16) : str_(utf16 ? utf16 : u"") {}

    std::string ToString() const { return QString::fromStdU16String(str_).toStdString(); }
    std::wstring ToWString() const { return QString::fromStdU16String(str_).toStdWString(); }
    std::u16string ToString16() const { return str_; }
    // Replaces the text and returns true for every input; conversion trouble is not reported.
    bool FromString(const std::string& utf8) { str_ = CefString(utf8).str_; return true; }
    bool FromWString(const std::wstring& wide) { str_ = CefString(wide).str_; return true; }
    const char16_t* c_str() const { return str_.c_str(); }
    // Counts UTF-16 units, not characters: one outside the basic plane, such as an emoji, counts
    // as 2.
    size_t length() const { return str_.length(); }
    size_t size() const { return str_.size(); }
    bool empty() const { return str_.empty(); }
    void clear() { str_.clear(); }
    int compare(const CefString& other) const { return str_.compare(other.str_); }

    operator std::string() const { return ToString(); }
    operator std::wstring() const { return ToWString(); }

    bool operator==(const CefString& o) const { return str_ == o.str_; }
    bool operator!=(const CefString& o) const { return str_ != o.str_; }
    // Orders by code unit value, without regard to locale; std::map keys such as those of
    // CefCommandLine::SwitchMap rely on it.
    bool operator<(const CefString& o) const { return str_ < o.str_; }

private:
    std::u16string str_;
};

struct CefPoint
{
    int x = 0, y = 0;
    CefPoint() = default;
    CefPoint(int px, int py) : x(px), y(py) {}
};

struct CefSize
{
    int width = 0, height = 0;
    CefSize() = default;
    CefSize(int w, int h) : width(w), height(h) {}
};

struct CefRect
{
    int x = 0, y = 0, width = 0, height = 0;
    CefRect() = default;
    CefRect(int px, int py, int w, int h) : x(px), y(py), width(w), height(h) {}
};

enum CefProcessId { PID_BROWSER, PID_RENDERER };

enum CefThreadId {
    TID_UI,
    TID_FILE_BACKGROUND,
    // An alias with the value 1, so the next name goes on at 2 and TID_COUNT comes to 7, the
    // number of distinct threads.
    TID_FILE = TID_FILE_BACKGROUND,
    TID_FILE_USER_VISIBLE,
    TID_FILE_USER_BLOCKING,
    TID_PROCESS_LAUNCHER,
    TID_IO,
    TID_RENDERER,
    TID_COUNT
};

enum cef_state_t { STATE_DEFAULT = 0, STATE_ENABLED, STATE_DISABLED };

enum cef_log_severity_t {
    LOGSEVERITY_DEFAULT,
    LOGSEVERITY_VERBOSE,
    LOGSEVERITY_DEBUG = LOGSEVERITY_VERBOSE,
    LOGSEVERITY_INFO,
    LOGSEVERITY_WARNING,
    LOGSEVERITY_ERROR,
    LOGSEVERITY_FATAL,
    LOGSEVERITY_DISABLE = 99
};

enum cef_errorcode_t {
    ERR_NONE = 0,
    ERR_IO_PENDING = -1,
    ERR_FAILED = -2,
    ERR_ABORTED = -3,
    ERR_INVALID_ARGUMENT = -4,
    ERR_INVALID_HANDLE = -5,
    ERR_FILE_NOT_FOUND = -6,
    ERR_TIMED_OUT = -7,
    ERR_CONNECTION_REFUSED = -102,
    ERR_NAME_NOT_RESOLVED = -105,
    ERR_UNKNOWN_URL_SCHEME = -302,
};

enum cef_termination_status_t {
    TS_ABNORMAL_TERMINATION,
    TS_PROCESS_WAS_KILLED,
    TS_PROCESS_CRASHED,
    TS_PROCESS_OOM,
};

enum cef_transition_type_t {
    TT_LINK = 0,
    TT_EXPLICIT = 1,
    TT_AUTO_SUBFRAME = 3,
    TT_MANUAL_SUBFRAME = 4,
    TT_FORM_SUBMIT = 7,
    TT_RELOAD = 8,
};

enum cef_window_open_disposition_t {
    WOD_UNKNOWN,
    WOD_CURRENT_TAB,
    WOD_SINGLETON_TAB,
    WOD_NEW_FOREGROUND_TAB,
    WOD_NEW_BACKGROUND_TAB,
    WOD_NEW_POPUP,
    WOD_NEW_WINDOW,
    WOD_SAVE_TO_DISK,
    WOD_OFF_THE_RECORD,
    WOD_IGNORE_ACTION
};

enum cef_value_type_t {
    VTYPE_INVALID = 0,
    VTYPE_NULL,
    VTYPE_BOOL,
    VTYPE_INT,
    VTYPE_DOUBLE,
    VTYPE_STRING,
    VTYPE_BINARY,
    VTYPE_DICTIONARY,
    VTYPE_LIST,
};
using CefValueType = cef_value_type_t;
