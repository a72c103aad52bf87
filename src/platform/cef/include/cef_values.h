/*
 * Typed containers for message data: a block of bytes, a list addressed by index and a dictionary
 * addressed by key. Both containers keep their entries as CefValueSlot and nest by holding counted
 * references to each other, so a whole tree of values can hang from one list.
 */
#pragma once

// Values carried by process messages. A value set into a list or dictionary is shared with
// the caller until the container is copied; Copy() is always deep.

#include "include/cef_base.h"

#include <map>
#include <memory>
#include <vector>

// The slot refers to both containers and they store slots, so the names must be known before
// either is defined.
class CefListValue;
class CefDictionaryValue;

class CefBinaryValue : public CefBaseRefCounted
{
public:
    static CefRefPtr<CefBinaryValue> Create(const void* data, size_t data_size);
    bool IsValid() { return true; }
    CefRefPtr<CefBinaryValue> Copy();
    size_t GetSize() { return data_.size(); }
    size_t GetData(void* buffer, size_t buffer_size, size_t data_offset);

private:
    std::vector<unsigned char> data_;
    IMPLEMENT_REFCOUNTING(CefBinaryValue);
};

// One slot of a list or dictionary.
struct CefValueSlot
{
    // Tells which of the members below holds the value; the others just keep their defaults. A
    // slot nobody has filled is VTYPE_INVALID, which differs from one set to null.
    CefValueType type = VTYPE_INVALID;
    bool b = false;
    int i = 0;
    double d = 0.0;
    CefString s;
    CefRefPtr<CefBinaryValue> binary;
    CefRefPtr<CefDictionaryValue> dictionary;
    CefRefPtr<CefListValue> list;

    // Plain assignment of a slot copies only the references, so both slots would still share one
    // binary, dictionary or list. Container copies need this instead.
    CefValueSlot deepCopy() const;
};

class CefDictionaryValue : public CefBaseRefCounted
{
public:
    typedef std::vector<CefString> KeyList;
    static CefRefPtr<CefDictionaryValue> Create();

    bool IsValid() { return true; }
    bool IsOwned() { return false; }
    bool IsReadOnly() { return false; }
    CefRefPtr<CefDictionaryValue> Copy(bool exclude_empty_children);
    size_t GetSize() { return values_.size(); }
    bool Clear();
    bool HasKey(const CefString& key);
    // Keys in the order they were first set.
    bool GetKeys(KeyList& keys);
    bool Remove(const CefString& key);
    CefValueType GetType(const CefString& key);
    bool GetBool(const CefString& key);
    int GetInt(const CefString& key);
    double GetDouble(const CefString& key);
    CefString GetString(const CefString& key);
    CefRefPtr<CefBinaryValue> GetBinary(const CefString& key);
    CefRefPtr<CefDictionaryValue> GetDictionary(const CefString& key);
    CefRefPtr<CefListValue> GetList(const CefString& key);
    bool SetNull(const CefString& key);
    bool SetBool(const CefString& key, bool value);
    bool SetInt(const CefString& key, int value);
    bool SetDouble(const CefString& key, double value);
    bool SetString(const CefString& key, const CefString& value);
    bool SetBinary(const CefString& key, CefRefPtr<CefBinaryValue> value);
    bool SetDictionary(const CefString& key, CefRefPtr<CefDictionaryValue> value);
    bool SetList(const CefString& key, CefRefPtr<CefListValue> value);

private:
    const CefValueSlot* find(const CefString& key) const;
    void set(const CefString& key, CefValueSlot slot);

    // Holds the entries in order, while index_ finds them by key, so the two must change together.
    // Removing the first of a, b, c moves b and c to positions 0 and 1, and their entries in
    // index_ must follow.
    std::vector<std::pair<CefString, CefValueSlot>> values_;
    std::map<CefString, size_t> index_; // position of each key in values_
    IMPLEMENT_REFCOUNTING(CefDictionaryValue);
};

class CefListValue : public CefBaseRefCounted
{
public:
    static CefRefPtr<CefListValue> Create();

    bool IsValid() { return true; }
    bool IsOwned() { return false; }
    bool IsReadOnly() { return false; }
    CefRefPtr<CefListValue> Copy();
    bool SetSize(size_t size);
    size_t GetSize() { return values_.size(); }
    bool Clear();
    bool Remove(size_t index);
    CefValueType GetType(size_t index);
    bool GetBool(size_t index);
    int GetInt(size_t index);
    double GetDouble(size_t index);
    CefString GetString(size_t index);
    CefRefPtr<CefBinaryValue> GetBinary(size_t index);
    CefRefPtr<CefDictionaryValue> GetDictionary(size_t index);
    CefRefPtr<CefListValue> GetList(size_t index);
    bool SetNull(size_t index);
    bool SetBool(size_t index, bool value);
    bool SetInt(size_t index, int value);
    bool SetDouble(size_t index, double value);
    bool SetString(size_t index, const CefString& value);
    bool SetBinary(size_t index, CefRefPtr<CefBinaryValue> value);
    bool SetDictionary(size_t index, CefRefPtr<CefDictionaryValue> value);
    bool SetList(size_t index, CefRefPtr<CefListValue> value);

private:
    // Gives null past the end: with two slots, index 2 has none. The pointer leads into values_,
    // so it must not be kept across a call that resizes the list.
    const CefValueSlot* at(size_t index) const { return index < values_.size() ? &values_[index] : nullptr; }
    // CefRenderEndpoint appends by writing at index GetSize(), so a write just past the end has to
    // grow the list.
    bool set(size_t index, CefValueSlot slot);

    std::vector<CefValueSlot> values_;
    IMPLEMENT_REFCOUNTING(CefListValue);
};
