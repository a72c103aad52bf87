/*
 * Translates between operations on the wire and calls on the render side. An operation is a list
 * with its name in slot 0 and its arguments after it. Incoming ones are checked and dispatched by
 * handle, while the channel callbacks given to the render side build the outgoing ones. Script
 * values are copied across, with page functions travelling as ids. Ids of released page functions
 * are gathered and leave with the next operation or when a timer runs out.
 */
#include "render/CefRenderEndpoint.h"

#include "shared/CefRenderProtocol.h"
#include "shared/CefWire.h"

#include <QTimer>

namespace P = CefRenderProtocol;

namespace {

// Page functions let go wait this long for an operation to go with.
constexpr int kReleaseWaitMs = 100;

// The name takes slot 0, so callers fill in arguments from slot 1.
CefRefPtr<CefListValue> operation(const char* name)
{
    CefRefPtr<CefListValue> list = CefListValue::Create();
    list->SetString(0, name);
    return list;
}

// Compares from slot 1, since slot 0 is the name. Slots beyond the listed types are not looked at,
// which leaves room for optional ones such as slot 5 of a message.
bool typed(CefListValue& list, std::initializer_list<CefValueType> types)
{
    size_t i = 1;
    for (CefValueType type : types) {
        if (list.GetType(i) != type)
            return false;
        ++i;
    }
    return true;
}

// Values nested deeper than the wire carries become null, which also ends cycles.
template <class Container, class Key>
void putV8(Container& c, const Key& key, CefRefPtr<CefV8Value> value, int depth)
{
    if (!value || depth > CefWire::kMaxDepth - 1 || value->IsUndefined() || value->IsNull()) {
        c.SetNull(key);
    } else if (value->IsBool()) {
        // The order of the tests matters from here on. Each number is also a double, so the int
        // test comes first: 3 travels as an int and 3.5 as a double. Arrays and functions also
        // count as objects, so the plain object case has to be last.
        c.SetBool(key, value->GetBoolValue());
    } else if (value->IsInt()) {
        c.SetInt(key, value->GetIntValue());
    } else if (value->IsDouble()) {
        c.SetDouble(key, value->GetDoubleValue());
    } else if (value->IsString()) {
        c.SetString(key, value->GetStringValue());
    } else if (value->IsArray()) {
        CefRefPtr<CefListValue> list = CefListValue::Create();
        for (int i = 0; i < value->GetArrayLength(); ++i)
            putV8(*list, size_t(i), value->GetValue(i), depth + 1);
        c.SetList(key, list);
    } else if (value->IsFunction()) {
        // A page function with id 7 travels as a dictionary whose only entry is kPageFunctionKey
        // with 7. A native function has id 0 and nothing the page could call by it, so it becomes
        // null.
        if (value->GetPageFunctionId()) {
            CefRefPtr<CefDictionaryValue> ref = CefDictionaryValue::Create();
            ref->SetInt(P::kPageFunctionKey, value->GetPageFunctionId());
            c.SetDictionary(key, ref);
        } else {
            c.SetNull(key);
        }
    } else {
        CefRefPtr<CefDictionaryValue> object = CefDictionaryValue::Create();
        std::vector<CefString> keys;
        value->GetKeys(keys);
        for (const CefString& k : keys)
            putV8(*object, k, value->GetValue(k), depth + 1);
        c.SetDictionary(key, object);
    }
}

// Rebuilds what putV8 wrote. Types without a case become null, so an undefined value comes back as
// null after a round trip.
template <class Container, class Key>
CefRefPtr<CefV8Value> takeV8(Container& c, const Key& key, CefRefPtr<CefV8Context> context)
{
    switch (c.GetType(key)) {
    case VTYPE_BOOL: return CefV8Value::CreateBool(c.GetBool(key));
    case VTYPE_INT: return CefV8Value::CreateInt(c.GetInt(key));
    case VTYPE_DOUBLE: return CefV8Value::CreateDouble(c.GetDouble(key));
    case VTYPE_STRING: return CefV8Value::CreateString(c.GetString(key));
    case VTYPE_LIST: {
        CefRefPtr<CefListValue> list = c.GetList(key);
        CefRefPtr<CefV8Value> array = CefV8Value::CreateArray(int(list->GetSize()));
        for (size_t i = 0; i < list->GetSize(); ++i)
            array->SetValue(int(i), takeV8(*list, i, context));
        return array;
    }
    case VTYPE_DICTIONARY: {
        CefRefPtr<CefDictionaryValue> d = c.GetDictionary(key);
        // Both conditions are needed to tell a function reference from an ordinary object: a
        // second key, or a value that is no int, makes it an object. A page function belongs to a
        // context, so without one it becomes null.
        if (d->GetSize() == 1 && d->GetType(P::kPageFunctionKey) == VTYPE_INT)
            return context ? CefV8Value::CreatePageFunction(context, d->GetInt(P::kPageFunctionKey))
                           : CefV8Value::CreateNull();
        CefRefPtr<CefV8Value> object = CefV8Value::CreateObject(nullptr, nullptr);
        CefDictionaryValue::KeyList keys;
        d->GetKeys(keys);
        for (const CefString& k : keys)
            object->SetValue(k, takeV8(*d, k, context), V8_PROPERTY_ATTRIBUTE_NONE);
        return object;
    }
    default: return CefV8Value::CreateNull();
    }
}

// Declared ahead because describeValue and describeObject call each other.
CefRefPtr<CefListValue> describeObject(CefRefPtr<CefV8Value> object, int depth);

// Unlike putV8, this keeps native functions, by name, and wraps functions, arrays and objects in a
// dictionary whose key tells the kind. The reader can thus tell an array from an object's property
// list, as both are lists inside. Simple values go through putV8 unwrapped.
template <class Container, class Key>
void describeValue(Container& c, const Key& key, CefRefPtr<CefV8Value> value, int depth)
{
    if (value && value->IsFunction() && depth < CefWire::kMaxDepth - 2) {
        CefRefPtr<CefDictionaryValue> d = CefDictionaryValue::Create();
        d->SetString(P::kFunctionKey, value->GetFunctionName());
        // The function value keeps its own list, so the operation gets a copy and later changes to
        // one do not reach the other.
        if (CefRefPtr<CefListValue> router = value->GetRouterSpec())
            d->SetList(P::kRouterKey, router->Copy());
        c.SetDictionary(key, d);
    } else if (value && value->IsArray() && depth < CefWire::kMaxDepth - 2) {
        CefRefPtr<CefListValue> elements = CefListValue::Create();
        for (int i = 0; i < value->GetArrayLength(); ++i)
            describeValue(*elements, size_t(i), value->GetValue(i), depth + 1);
        CefRefPtr<CefDictionaryValue> d = CefDictionaryValue::Create();
        d->SetList(P::kArrayKey, elements);
        c.SetDictionary(key, d);
    } else if (value && value->IsObject() && depth < CefWire::kMaxDepth - 2) {
        CefRefPtr<CefDictionaryValue> d = CefDictionaryValue::Create();
        d->SetList(P::kObjectKey, describeObject(value, depth + 1));
        c.SetDictionary(key, d);
    } else {
        // An object that gets here is too deep to describe. It is turned into null because putV8
        // would write it without the wrapping the reader expects.
        putV8(c, key, value && value->IsObject() ? nullptr : value, depth);
    }
}

// Writes each property as a list of key, attributes and value. A read-only, hidden and permanent
// property carries 1 + 2 + 4 = 7 as its attributes.
CefRefPtr<CefListValue> describeObject(CefRefPtr<CefV8Value> object, int depth)
{
    CefRefPtr<CefListValue> properties = CefListValue::Create();
    std::vector<CefString> keys;
    // GetKeys would leave out the hidden properties, and the message router's functions are among
    // those.
    object->GetAllKeys(keys);
    for (const CefString& key : keys) {
        CefRefPtr<CefListValue> property = CefListValue::Create();
        property->SetString(0, key);
        property->SetInt(1, object->GetAttribute(key));
        // Two levels further down: the value lies in the property's own list, which lies in the
        // list of properties.
        describeValue(*property, size_t(2), object->GetValue(key), depth + 2);
        properties->SetList(properties->GetSize(), property);
    }
    return properties;
}

} // namespace

void CefRenderEndpoint::toWire(CefListValue& list, size_t index, CefRefPtr<CefV8Value> value)
{
    putV8(list, index, value, 1);
}

CefRefPtr<CefV8Value> CefRenderEndpoint::fromWire(CefListValue& list, size_t index, CefRefPtr<CefV8Context> context)
{
    return takeV8(list, index, context);
}

// A null global gives an empty list, so a reply can be built even when no context was made. The
// depth starts at 2 because the result is itself nested in the reply operation.
CefRefPtr<CefListValue> CefRenderEndpoint::describeWindow(CefRefPtr<CefV8Value> global)
{
    return global ? describeObject(global, 2) : CefListValue::Create();
}

CefRenderEndpoint::CefRenderEndpoint(CefRefPtr<CefApp> app, CefWireConnection* connection)
    : connection_(connection), released_(CefListValue::Create()), releaseTimer_(std::make_unique<QTimer>())
{
    releaseTimer_->setSingleShot(true);
    releaseTimer_->setInterval(kReleaseWaitMs);
    // The lambda captures this without a guard object. That works because the endpoint owns the
    // timer, so the timer cannot fire after the endpoint is gone.
    QObject::connect(releaseTimer_.get(), &QTimer::timeout, [this]() { sendReleased(); });
    CefRenderSide::Channel channel;
    channel.sendMessage = [this](int browserId, int64 frameId, CefRefPtr<CefProcessMessage> message) {
        CefRefPtr<CefListValue> op = operation(P::kMessage);
        op->SetInt(1, browserId);
        op->SetInt(2, int(frameId));
        op->SetString(3, message->GetName());
        op->SetList(4, message->GetArgumentList()->Copy());
        send(op);
    };
    channel.executeScript = [this](int browserId, int64 frameId, const CefString& code, const CefString& url, int line) {
        CefRefPtr<CefListValue> op = operation(P::kScript);
        op->SetInt(1, browserId);
        op->SetInt(2, int(frameId));
        op->SetString(3, code);
        op->SetString(4, url);
        op->SetInt(5, line);
        send(op);
    };
    channel.callPageFunction = [this](int browserId, int64 frameId, int functionId, const CefV8ValueList& arguments) {
        CefRefPtr<CefListValue> op = operation(P::kPageCall);
        op->SetInt(1, browserId);
        op->SetInt(2, int(frameId));
        op->SetInt(3, functionId);
        CefRefPtr<CefListValue> args = CefListValue::Create();
        for (size_t i = 0; i < arguments.size(); ++i)
            toWire(*args, i, arguments[i]);
        op->SetList(4, args);
        send(op);
    };
    // Adds three numbers per function to one flat list: releasing functions 4 and 5 of frame 2 in
    // browser 1 gives 1, 2, 4, 1, 2, 5. The start position is read once, because the list grows
    // with each write. A running timer is not restarted, so a steady stream of releases cannot put
    // off the sending.
    channel.releasePageFunction = [this](int browserId, int64 frameId, int functionId) {
        const size_t at = released_->GetSize();
        released_->SetInt(at, browserId);
        released_->SetInt(at + 1, int(frameId));
        released_->SetInt(at + 2, functionId);
        if (!releaseTimer_->isActive())
            releaseTimer_->start();
    };
    side_ = std::make_unique<CefRenderSide>(app, channel);
    // Set only after side_ exists, since handle uses it without a null check.
    connection_->setReceiver([this](CefRefPtr<CefListValue> op) { handle(op); });
    // Sends one kCallsDone with the latest number, however many operations set it since the last
    // run: after 5, 6 and 7 only 7 goes out. The flag is cleared so that the same number is not
    // sent again.
    connection_->setAfterFrames([this]() {
        if (!callsDoneDue_)
            return;
        callsDoneDue_ = false;
        CefRefPtr<CefListValue> op = operation(P::kCallsDone);
        op->SetInt(1, callsDone_);
        send(op);
    });
}

// The connection outlives the endpoint, and both callbacks capture this, so they must be removed
// here.
CefRenderEndpoint::~CefRenderEndpoint()
{
    connection_->setReceiver(nullptr);
    connection_->setAfterFrames(nullptr);
}

// Operations built by the channel and by handle leave through here, so releases recorded earlier
// cannot be overtaken by them. With nothing waiting, op goes out alone.
void CefRenderEndpoint::send(CefRefPtr<CefListValue> op)
{
    if (CefRefPtr<CefListValue> released = takeReleased())
        connection_->send({released, op});
    else
        connection_->send(op);
}

// Released functions go ahead of what follows, in the same write.
CefRefPtr<CefListValue> CefRenderEndpoint::takeReleased()
{
    // The waiting ids leave now, so the timer has nothing left to do; the next release starts it
    // again.
    releaseTimer_->stop();
    if (released_->GetSize() == 0)
        return nullptr;
    CefRefPtr<CefListValue> op = operation(P::kPageFunctionGone);
    op->SetList(1, released_);
    // The operation shares the list it was given, so later releases need a new one; otherwise they
    // would be added to an operation already handed out.
    released_ = CefListValue::Create();
    return op;
}

// Runs when no other operation came along in time to carry the releases.
void CefRenderEndpoint::sendReleased()
{
    if (CefRefPtr<CefListValue> op = takeReleased())
        connection_->send(op);
}

// Checks the name and argument types before touching side_, and gives false when no branch fits.
// True means the operation was recognised, not that the call behind it succeeded.
bool CefRenderEndpoint::handle(CefRefPtr<CefListValue> op)
{
    if (!op || op->GetType(0) != VTYPE_STRING)
        return false;
    CefListValue& a = *op;
    const std::string name = a.GetString(0).ToString();
    if (name == P::kThreadCreated && typed(a, {VTYPE_LIST})) {
        side_->threadCreated(a.GetList(1));
    } else if (name == P::kBrowserCreated && a.GetType(1) == VTYPE_INT) {
        // The dictionary in slot 2 is optional; with any other type there the browser is created
        // with null.
        side_->browserCreated(a.GetInt(1), a.GetType(2) == VTYPE_DICTIONARY ? a.GetDictionary(2) : nullptr);
    } else if (name == P::kBrowserDestroyed && typed(a, {VTYPE_INT})) {
        side_->browserDestroyed(a.GetInt(1));
    } else if (name == P::kContextCreated
               && typed(a, {VTYPE_INT, VTYPE_INT, VTYPE_INT, VTYPE_INT, VTYPE_STRING, VTYPE_STRING})) {
        // Slot 1 is not passed on but returned unchanged in the reply, so the sender can match the
        // two. The window is described only after contextCreated returns, so properties put on the
        // global object during that call are included.
        CefRefPtr<CefV8Context> context =
            side_->contextCreated(a.GetInt(2), a.GetInt(3), a.GetInt(4), a.GetString(5), a.GetString(6));
        CefRefPtr<CefListValue> reply = operation(P::kWindow);
        reply->SetInt(1, a.GetInt(1));
        reply->SetList(2, describeWindow(context ? context->GetGlobal() : nullptr));
        send(reply);
    } else if (name == P::kContextReleased && typed(a, {VTYPE_INT, VTYPE_INT, VTYPE_BOOL})) {
        side_->contextReleased(a.GetInt(1), a.GetInt(2), a.GetBool(3));
    } else if (name == P::kMessage && typed(a, {VTYPE_INT, VTYPE_INT, VTYPE_STRING, VTYPE_LIST})) {
        side_->processMessage(a.GetInt(1), a.GetInt(2), CefWire::message(a.GetString(3), a.GetList(4)));
        // The program may hold what follows the message for the page until this goes back.
        if (a.GetType(5) == VTYPE_INT) {
            callsDone_ = a.GetInt(5);
            callsDoneDue_ = true;
        }
    } else if (name == P::kCall && typed(a, {VTYPE_INT, VTYPE_INT, VTYPE_LIST, VTYPE_LIST})) {
        // Needed before the arguments are read, as page functions among them are bound to it. If
        // it is null, those arguments become null.
        CefRefPtr<CefV8Context> context = side_->context(a.GetInt(1), a.GetInt(2));
        CefRefPtr<CefListValue> pathList = a.GetList(3);
        CefRefPtr<CefListValue> args = a.GetList(4);
        std::vector<CefString> path;
        for (size_t i = 0; i < pathList->GetSize(); ++i)
            path.push_back(pathList->GetString(i));
        CefV8ValueList arguments;
        for (size_t i = 0; i < args->GetSize(); ++i)
            arguments.push_back(fromWire(*args, i, context));
        CefRefPtr<CefV8Value> retval;
        CefString exception;
        side_->callFunction(a.GetInt(1), a.GetInt(2), path, arguments, retval, exception);
        // Only noted here and sent by the callback set in the constructor, so whatever the
        // function sent during the call goes out ahead of it.
        if (a.GetType(5) == VTYPE_INT) {
            callsDone_ = a.GetInt(5);
            callsDoneDue_ = true;
        }
    } else {
        return false;
    }
    return true;
}
