/*
 * Implements the values that process messages carry: binary blocks, dictionaries, lists and the
 * message around them. Each element is a slot with a type tag and a field to match; setters build
 * a slot and store it, and getters fall back to a default when nothing fits. Containers are held
 * by reference, so storing one shares it with the caller, while Copy gives an independent tree.
 */
#include "include/cef_process_message.h"

#include <algorithm>
#include <cstring>

// Null data or a size of 0 gives an empty value, not a null pointer.
CefRefPtr<CefBinaryValue> CefBinaryValue::Create(const void* data, size_t data_size)
{
    CefRefPtr<CefBinaryValue> value(new CefBinaryValue);
    if (data && data_size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        value->data_.assign(bytes, bytes + data_size);
    }
    return value;
}

CefRefPtr<CefBinaryValue> CefBinaryValue::Copy()
{
    return Create(data_.data(), data_.size());
}

// Copies at most what is left after the offset and returns the number of bytes. With 10 bytes
// stored, offset 8 and a buffer of 4, n is 2. The offset is tested first because the unsigned
// subtraction would otherwise wrap.
size_t CefBinaryValue::GetData(void* buffer, size_t buffer_size, size_t data_offset)
{
    if (!buffer || data_offset >= data_.size())
        return 0;
    const size_t n = std::min(buffer_size, data_.size() - data_offset);
    std::memcpy(buffer, data_.data() + data_offset, n);
    return n;
}

// The plain copy still shares its containers with this slot, so each one present is replaced by
// its own copy. The Copy of a list or dictionary calls deepCopy for its elements in turn, which
// carries the copying down through the levels.
CefValueSlot CefValueSlot::deepCopy() const
{
    CefValueSlot copy = *this;
    if (binary)
        copy.binary = binary->Copy();
    if (dictionary)
        copy.dictionary = dictionary->Copy(false);
    if (list)
        copy.list = list->Copy();
    return copy;
}

namespace {

CefValueSlot slotOf(CefValueType type)
{
    CefValueSlot slot;
    slot.type = type;
    return slot;
}

} // namespace

// Dictionary

CefRefPtr<CefDictionaryValue> CefDictionaryValue::Create()
{
    return new CefDictionaryValue;
}

CefRefPtr<CefDictionaryValue> CefDictionaryValue::Copy(bool exclude_empty_children)
{
    CefRefPtr<CefDictionaryValue> copy = Create();
    for (const auto& entry : values_) {
        const CefValueSlot& v = entry.second;
        if (exclude_empty_children
            && ((v.dictionary && v.dictionary->GetSize() == 0) || (v.list && v.list->GetSize() == 0)))
            continue;
        // The size before the append is the position the entry will take. It differs from the
        // source's position once an entry has been skipped, so index_ is built anew.
        copy->index_[entry.first] = copy->values_.size();
        copy->values_.emplace_back(entry.first, v.deepCopy());
    }
    return copy;
}

bool CefDictionaryValue::Clear()
{
    values_.clear();
    index_.clear();
    return true;
}

// The result points into values_, so it must be used before the dictionary changes, as an append
// or removal may move the slots.
const CefValueSlot* CefDictionaryValue::find(const CefString& key) const
{
    const auto it = index_.find(key);
    return it == index_.end() ? nullptr : &values_[it->second].second;
}

// values_ holds the entries in order and index_ maps each key to its position there, so the two
// must change together. An existing key gets its slot replaced in place and keeps its position in
// GetKeys.
void CefDictionaryValue::set(const CefString& key, CefValueSlot slot)
{
    const auto it = index_.find(key);
    if (it != index_.end()) {
        values_[it->second].second = std::move(slot);
        return;
    }
    index_[key] = values_.size();
    values_.emplace_back(key, std::move(slot));
}

bool CefDictionaryValue::HasKey(const CefString& key) { return find(key) != nullptr; }

bool CefDictionaryValue::GetKeys(KeyList& keys)
{
    keys.clear();
    for (const auto& entry : values_)
        keys.push_back(entry.first);
    return true;
}

bool CefDictionaryValue::Remove(const CefString& key)
{
    const auto it = index_.find(key);
    if (it == index_.end())
        return false;
    // Later entries move down by one, which makes their stored positions wrong, so index_ is
    // rebuilt. With a, b and c at 0, 1 and 2, removing a leaves b at 0 and c at 1.
    values_.erase(values_.begin() + std::ptrdiff_t(it->second));
    index_.clear();
    for (size_t i = 0; i < values_.size(); ++i)
        index_[values_[i].first] = i;
    return true;
}

// VTYPE_INVALID means that the key is absent; a key set to null gives VTYPE_NULL.
CefValueType CefDictionaryValue::GetType(const CefString& key)
{
    const CefValueSlot* v = find(key);
    return v ? v->type : VTYPE_INVALID;
}

// A missing key and a value of another type both read as false; GetType tells them apart.
bool CefDictionaryValue::GetBool(const CefString& key) { const auto* v = find(key); return v && v->type == VTYPE_BOOL && v->b; }
int CefDictionaryValue::GetInt(const CefString& key) { const auto* v = find(key); return v && v->type == VTYPE_INT ? v->i : 0; }
double CefDictionaryValue::GetDouble(const CefString& key)
{
    const auto* v = find(key);
    if (!v)
        return 0.0;
    // An int is widened, so 3 stored by SetInt reads as 3.0. The reverse does not hold: GetInt
    // gives 0 for a double.
    return v->type == VTYPE_DOUBLE ? v->d : v->type == VTYPE_INT ? v->i : 0.0;
}
CefString CefDictionaryValue::GetString(const CefString& key) { const auto* v = find(key); return v && v->type == VTYPE_STRING ? v->s : CefString(); }
CefRefPtr<CefBinaryValue> CefDictionaryValue::GetBinary(const CefString& key) { const auto* v = find(key); return v ? v->binary : nullptr; }
// Gives the stored object, not a copy, so changes made through it show in this dictionary.
CefRefPtr<CefDictionaryValue> CefDictionaryValue::GetDictionary(const CefString& key) { const auto* v = find(key); return v ? v->dictionary : nullptr; }
CefRefPtr<CefListValue> CefDictionaryValue::GetList(const CefString& key) { const auto* v = find(key); return v ? v->list : nullptr; }

bool CefDictionaryValue::SetNull(const CefString& key) { set(key, slotOf(VTYPE_NULL)); return true; }
bool CefDictionaryValue::SetBool(const CefString& key, bool value) { auto s = slotOf(VTYPE_BOOL); s.b = value; set(key, s); return true; }
bool CefDictionaryValue::SetInt(const CefString& key, int value) { auto s = slotOf(VTYPE_INT); s.i = value; set(key, s); return true; }
bool CefDictionaryValue::SetDouble(const CefString& key, double value) { auto s = slotOf(VTYPE_DOUBLE); s.d = value; set(key, s); return true; }
bool CefDictionaryValue::SetString(const CefString& key, const CefString& value) { auto s = slotOf(VTYPE_STRING); s.s = value; set(key, s); return true; }
bool CefDictionaryValue::SetBinary(const CefString& key, CefRefPtr<CefBinaryValue> value)
{
    // Refusing null leaves an entry already under this key untouched; SetNull is the way to store
    // a null.
    if (!value)
        return false;
    auto s = slotOf(VTYPE_BINARY);
    s.binary = value;
    set(key, s);
    return true;
}
bool CefDictionaryValue::SetDictionary(const CefString& key, CefRefPtr<CefDictionaryValue> value)
{
    // A dictionary holding itself would make Copy recurse without end and would keep its own
    // reference count above zero.
    if (!value || value.get() == this)
        return false;
    auto s = slotOf(VTYPE_DICTIONARY);
    s.dictionary = value;
    set(key, s);
    return true;
}
bool CefDictionaryValue::SetList(const CefString& key, CefRefPtr<CefListValue> value)
{
    if (!value)
        return false;
    auto s = slotOf(VTYPE_LIST);
    s.list = value;
    set(key, s);
    return true;
}

// List

CefRefPtr<CefListValue> CefListValue::Create()
{
    return new CefListValue;
}

CefRefPtr<CefListValue> CefListValue::Copy()
{
    CefRefPtr<CefListValue> copy = Create();
    for (const CefValueSlot& v : values_)
        copy->values_.push_back(v.deepCopy());
    return copy;
}

// Shrinking drops values from the end. Growing adds nulls, which read as VTYPE_NULL.
bool CefListValue::SetSize(size_t size)
{
    values_.resize(size, slotOf(VTYPE_NULL));
    return true;
}

bool CefListValue::Clear()
{
    values_.clear();
    return true;
}

// Later values move down one index, so a caller removing several should work from the end.
bool CefListValue::Remove(size_t index)
{
    if (index >= values_.size())
        return false;
    values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

// Growth lets a fresh list be filled by index. Setting index 3 in a list of one gives four values,
// with nulls at 1 and 2.
bool CefListValue::set(size_t index, CefValueSlot slot)
{
    // Setting past the end grows the list, as the runtime's lists do.
    if (index >= values_.size())
        values_.resize(index + 1, slotOf(VTYPE_NULL));
    values_[index] = std::move(slot);
    return true;
}

CefValueType CefListValue::GetType(size_t index) { const auto* v = at(index); return v ? v->type : VTYPE_INVALID; }
bool CefListValue::GetBool(size_t index) { const auto* v = at(index); return v && v->type == VTYPE_BOOL && v->b; }
int CefListValue::GetInt(size_t index) { const auto* v = at(index); return v && v->type == VTYPE_INT ? v->i : 0; }
double CefListValue::GetDouble(size_t index)
{
    const auto* v = at(index);
    if (!v)
        return 0.0;
    return v->type == VTYPE_DOUBLE ? v->d : v->type == VTYPE_INT ? v->i : 0.0;
}
CefString CefListValue::GetString(size_t index) { const auto* v = at(index); return v && v->type == VTYPE_STRING ? v->s : CefString(); }
CefRefPtr<CefBinaryValue> CefListValue::GetBinary(size_t index) { const auto* v = at(index); return v ? v->binary : nullptr; }
CefRefPtr<CefDictionaryValue> CefListValue::GetDictionary(size_t index) { const auto* v = at(index); return v ? v->dictionary : nullptr; }
CefRefPtr<CefListValue> CefListValue::GetList(size_t index) { const auto* v = at(index); return v ? v->list : nullptr; }

bool CefListValue::SetNull(size_t index) { return set(index, slotOf(VTYPE_NULL)); }
bool CefListValue::SetBool(size_t index, bool value) { auto s = slotOf(VTYPE_BOOL); s.b = value; return set(index, s); }
bool CefListValue::SetInt(size_t index, int value) { auto s = slotOf(VTYPE_INT); s.i = value; return set(index, s); }
bool CefListValue::SetDouble(size_t index, double value) { auto s = slotOf(VTYPE_DOUBLE); s.d = value; return set(index, s); }
bool CefListValue::SetString(size_t index, const CefString& value) { auto s = slotOf(VTYPE_STRING); s.s = value; return set(index, s); }
bool CefListValue::SetBinary(size_t index, CefRefPtr<CefBinaryValue> value)
{
    if (!value)
        return false;
    auto s = slotOf(VTYPE_BINARY);
    s.binary = value;
    return set(index, s);
}
bool CefListValue::SetDictionary(size_t index, CefRefPtr<CefDictionaryValue> value)
{
    if (!value)
        return false;
    auto s = slotOf(VTYPE_DICTIONARY);
    s.dictionary = value;
    return set(index, s);
}
bool CefListValue::SetList(size_t index, CefRefPtr<CefListValue> value)
{
    // As with dictionaries, a list that held itself could never be copied to the end.
    if (!value || value.get() == this)
        return false;
    auto s = slotOf(VTYPE_LIST);
    s.list = value;
    return set(index, s);
}

// Process message

CefRefPtr<CefProcessMessage> CefProcessMessage::Create(const CefString& name)
{
    CefRefPtr<CefProcessMessage> message(new CefProcessMessage);
    message->name_ = name;
    // A new message starts with an empty list, so callers can set arguments straight away.
    message->arguments_ = CefListValue::Create();
    return message;
}

CefRefPtr<CefProcessMessage> CefProcessMessage::Copy()
{
    CefRefPtr<CefProcessMessage> copy = Create(name_);
    // Replaces the empty list from Create with a deep copy, so changing one message's arguments
    // leaves the other's alone.
    copy->arguments_ = arguments_->Copy();
    return copy;
}
