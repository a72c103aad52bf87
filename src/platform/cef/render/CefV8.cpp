/*
 * Models script values and the stack of entered contexts without running any script itself. A
 * value has a kind and uses the fields that suit it: one double for numbers and booleans, a
 * string, keyed properties, elements, or a function's handler or page id. Calling a native
 * function enters the context, runs the handler and leaves again; calling a page function passes
 * its id and arguments to the CefRenderContext. ClearProperties takes a document's values apart
 * when it goes, since functions and windows hold each other.
 */
#include "include/cef_v8.h"
#include "render/CefRenderSide.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Contexts entered on this thread, innermost last.
thread_local std::vector<CefV8Context*> enteredContexts;

} // namespace

void CefV8ContextStack::push(CefV8Context* context)
{
    enteredContexts.push_back(context);
}

void CefV8ContextStack::pop(CefV8Context* context)
{
    // Only the innermost context can be removed: with A and then B entered, pop(A) changes nothing
    // until B has been popped.
    if (!enteredContexts.empty() && enteredContexts.back() == context)
        enteredContexts.pop_back();
}

CefRefPtr<CefV8Context> CefV8Context::GetCurrentContext()
{
    return enteredContexts.empty() ? nullptr : enteredContexts.back();
}

CefRefPtr<CefV8Context> CefV8Context::GetEnteredContext()
{
    // The outermost context, where GetCurrentContext gives the innermost: after entering A and
    // then B, this returns A and the other B.
    return enteredContexts.empty() ? nullptr : enteredContexts.front();
}

bool CefV8Context::InContext()
{
    return !enteredContexts.empty();
}

CefRefPtr<CefV8Value> CefV8Value::CreateUndefined()
{
    return new CefV8Value(Kind::Undefined);
}

CefRefPtr<CefV8Value> CefV8Value::CreateNull()
{
    return new CefV8Value(Kind::Null);
}

CefRefPtr<CefV8Value> CefV8Value::CreateBool(bool value)
{
    CefV8Value* v = new CefV8Value(Kind::Bool);
    // Booleans share the number field, as 1 or 0; the kind tells them apart.
    v->number_ = value ? 1 : 0;
    return v;
}

CefRefPtr<CefV8Value> CefV8Value::CreateInt(int32_t value)
{
    // A double holds every 32-bit integer exactly, so all numbers share one kind, and IsInt and
    // IsUInt judge by value, not by how the number was made.
    return CreateDouble(value);
}

CefRefPtr<CefV8Value> CefV8Value::CreateUInt(uint32_t value)
{
    return CreateDouble(value);
}

CefRefPtr<CefV8Value> CefV8Value::CreateDouble(double value)
{
    CefV8Value* v = new CefV8Value(Kind::Number);
    v->number_ = value;
    return v;
}

CefRefPtr<CefV8Value> CefV8Value::CreateString(const CefString& value)
{
    CefV8Value* v = new CefV8Value(Kind::String);
    v->string_ = value;
    return v;
}

// The accessor and interceptor are ignored: the object has just the properties set on it.
CefRefPtr<CefV8Value> CefV8Value::CreateObject(CefRefPtr<CefV8Accessor>, CefRefPtr<CefV8Interceptor>)
{
    return new CefV8Value(Kind::Object);
}

CefRefPtr<CefV8Value> CefV8Value::CreateArray(int length)
{
    CefV8Value* v = new CefV8Value(Kind::Array);
    // Slots hold undefined values rather than null pointers, which lets ClearProperties call each
    // element unchecked. A zero or negative length gives an empty array.
    for (int i = 0; i < length; ++i)
        v->elements_.push_back(CreateUndefined());
    return v;
}

CefRefPtr<CefV8Value> CefV8Value::CreateFunction(const CefString& name, CefRefPtr<CefV8Handler> handler)
{
    CefV8Value* v = new CefV8Value(Kind::Function);
    // For a function the string field holds its name, which is passed to the handler on each call.
    v->string_ = name;
    v->handler_ = handler;
    return v;
}

CefRefPtr<CefV8Value> CefV8Value::CreateRouterFunction(const CefString& name, CefRefPtr<CefV8Handler> handler,
                                                      CefRefPtr<CefListValue> spec)
{
    CefRefPtr<CefV8Value> v = CreateFunction(name, handler);
    // The spec is only stored beside the handler; a call runs like that of any native function.
    v->router_ = spec;
    return v;
}

// The last holder of a page function let it go: the page need not keep it any longer.
CefV8Value::~CefV8Value()
{
    // An id of 0 means this is not a page function. After ClearProperties the id remains but the
    // context is null, so the cast fails and no release is sent.
    if (pageFunction_ != 0)
        if (auto* page = dynamic_cast<CefRenderContext*>(context_.get()))
            page->releasePageFunction(pageFunction_);
}

// The id must not be 0, which marks a value that is no page function. No handler is set; the
// context is kept so the destructor can tell the page.
CefRefPtr<CefV8Value> CefV8Value::CreatePageFunction(CefRefPtr<CefV8Context> context, int id)
{
    CefV8Value* v = new CefV8Value(Kind::Function);
    v->context_ = context;
    v->pageFunction_ = id;
    return v;
}

bool CefV8Value::IsInt()
{
    // NaN fails the trunc comparison and infinities fail the range. So 5 is both int and uint, -1
    // only int, 3000000000 only uint, and 2.5 neither.
    return kind_ == Kind::Number && std::trunc(number_) == number_ && number_ >= std::numeric_limits<int32_t>::min()
           && number_ <= std::numeric_limits<int32_t>::max();
}

bool CefV8Value::IsUInt()
{
    return kind_ == Kind::Number && std::trunc(number_) == number_ && number_ >= 0
           && number_ <= std::numeric_limits<uint32_t>::max();
}

CefRefPtr<CefV8Value> CefV8Value::GetValue(const CefString& key)
{
    auto it = properties_.find(key);
    // A missing key gives a null pointer, not an undefined value, so callers must check before
    // using the result.
    return it == properties_.end() ? nullptr : it->second.value;
}

CefRefPtr<CefV8Value> CefV8Value::GetValue(int index)
{
    return HasValue(index) ? elements_[size_t(index)] : nullptr;
}

bool CefV8Value::SetValue(const CefString& key, CefRefPtr<CefV8Value> value, PropertyAttribute attribute)
{
    if (!IsObject() || !value)
        return false;
    auto it = properties_.find(key);
    if (it != properties_.end()) {
        // DONTDELETE also guards against overwriting here: the old value and attribute stay and
        // the caller gets false.
        if (it->second.attribute & V8_PROPERTY_ATTRIBUTE_DONTDELETE)
            return false;
        // The order number is left alone, so an overwritten key keeps its place in the key list.
        it->second.value = value;
        it->second.attribute = attribute;
        return true;
    }
    // Order numbers only grow: if a and b are set, then a is deleted and set again, the keys list
    // as b, a.
    properties_[key] = Property{value, attribute, nextOrder_++};
    return true;
}

bool CefV8Value::SetValue(int index, CefRefPtr<CefV8Value> value)
{
    if (!IsArray() || index < 0 || !value)
        return false;
    // Fills any gap with undefined: setting index 4 in an array of 2 grows it to 5, leaving 2 and
    // 3 undefined.
    while (elements_.size() <= size_t(index))
        elements_.push_back(CreateUndefined());
    elements_[size_t(index)] = value;
    return true;
}

bool CefV8Value::DeleteValue(const CefString& key)
{
    auto it = properties_.find(key);
    // Deleting a key that is not there counts as success.
    if (it == properties_.end())
        return true;
    if (it->second.attribute & V8_PROPERTY_ATTRIBUTE_DONTDELETE)
        return false;
    properties_.erase(it);
    return true;
}

bool CefV8Value::GetKeys(std::vector<CefString>& keys)
{
    return keysWhere(keys, false);
}

bool CefV8Value::GetAllKeys(std::vector<CefString>& keys)
{
    return keysWhere(keys, true);
}

bool CefV8Value::keysWhere(std::vector<CefString>& keys, bool hiddenToo)
{
    std::vector<std::pair<size_t, CefString>> ordered;
    for (const auto& [key, property] : properties_) {
        if (hiddenToo || !(property.attribute & V8_PROPERTY_ATTRIBUTE_DONTENUM))
            ordered.emplace_back(property.order, key);
    }
    // The map iterates by key, so insertion order has to be restored from the order numbers.
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    keys.clear();
    for (const auto& entry : ordered)
        keys.push_back(entry.second);
    // The list is replaced even when the result is false.
    return IsObject();
}

PropertyAttribute CefV8Value::GetAttribute(const CefString& key)
{
    auto it = properties_.find(key);
    // A missing key looks the same as a property without attributes.
    return PropertyAttribute(it == properties_.end() ? V8_PROPERTY_ATTRIBUTE_NONE : it->second.attribute);
}

void CefV8Value::ClearProperties()
{
    // Functions hold their context and the context holds its window: this breaks the ring.
    std::map<CefString, Property> dropped;
    // Moved out before the recursion, so a value that can be reached from itself is found empty
    // the second time and the descent ends. With a window that has itself as a property, the inner
    // call has nothing left to visit.
    dropped.swap(properties_);
    std::vector<CefRefPtr<CefV8Value>> droppedElements;
    droppedElements.swap(elements_);
    for (auto& [key, property] : dropped)
        property.value->ClearProperties();
    for (auto& element : droppedElements)
        element->ClearProperties();
    handler_ = nullptr;
    context_ = nullptr;
    router_ = nullptr;
}

CefRefPtr<CefV8Value> CefV8Value::ExecuteFunction(CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments)
{
    // A page function runs in the context it came from; a native one, which is created without a
    // context, in the innermost entered one, or in none.
    return ExecuteFunctionWithContext(context_ ? context_ : CefV8Context::GetCurrentContext(), object, arguments);
}

CefRefPtr<CefV8Value> CefV8Value::ExecuteFunctionWithContext(CefRefPtr<CefV8Context> context,
                                                             CefRefPtr<CefV8Value> object,
                                                             const CefV8ValueList& arguments)
{
    // Cleared first, so that the text left afterwards belongs to this call.
    exception_.clear();
    if (!IsFunction())
        return nullptr;
    if (pageFunction_ != 0) {
        // Uses the context passed in, not the stored one. Null tells the caller that the document
        // is gone; undefined means the call was handed on, with no result to wait for.
        auto* page = dynamic_cast<CefRenderContext*>(context.get());
        if (!page || !page->IsValid())
            return nullptr;
        page->callPageFunction(pageFunction_, arguments);
        return CreateUndefined();
    }
    if (!handler_)
        return nullptr;
    // Entered around the handler so that GetCurrentContext answers with this context while it
    // runs. The matching Exit must follow before either return below.
    if (context)
        context->Enter();
    CefRefPtr<CefV8Value> retval;
    CefString exception;
    const bool handled = handler_->Execute(string_, object, arguments, retval, exception);
    if (context)
        context->Exit();
    // An exception outweighs any return value, even when the handler reports the call as handled.
    if (!exception.empty()) {
        exception_ = exception;
        return nullptr;
    }
    // An unhandled call or a missing result becomes undefined, which leaves null to mean that the
    // call failed.
    return handled && retval ? retval : CreateUndefined();
}
