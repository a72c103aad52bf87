#pragma once

// What the program and its render process say to each other over the wire. Each frame is a
// list whose first value names the operation; the positions below follow it. Browser and
// frame ids travel as ints: they fit in 31 bits.

namespace CefRenderProtocol {

// Switches of the render process.
constexpr char kTypeSwitch[] = "type";
constexpr char kRendererType[] = "renderer";
constexpr char kChannelSwitch[] = "vembro-channel";

// Program to render process.
constexpr char kThreadCreated[] = "thread";          // extra info (list)
constexpr char kBrowserCreated[] = "browser";        // browser, extra info (dictionary or null)
constexpr char kBrowserDestroyed[] = "browser-gone"; // browser
constexpr char kContextCreated[] = "context";        // request, browser, frame, parent, url, name
constexpr char kContextReleased[] = "context-gone";  // browser, frame, frame gone (bool)
constexpr char kCall[] = "call";                     // browser, frame, path (list of strings), arguments, sequence
// Both ways: browser, frame, message name, arguments.
// Program to render process, a sequence number follows: it counts among the calls done.
constexpr char kMessage[] = "message";
// Render process to program.
constexpr char kWindow[] = "window";       // request, description of the window (list)
constexpr char kScript[] = "script";       // browser, frame, code, url, line
constexpr char kPageCall[] = "page-call";  // browser, frame, function id, arguments
// Every call up to this sequence number is handled, and what it sent went ahead of this.
constexpr char kCallsDone[] = "calls-done"; // sequence
// The render side holds these page functions no more: the pages may let them go.
constexpr char kPageFunctionGone[] = "page-function-gone"; // list of browser, frame, function id, ...

// A page function inside a value: a dictionary with this one key and the function's id.
constexpr char kPageFunctionKey[] = "\x01" "fn";

// Description of a window property: [name, attributes, value]. A value is a plain value, or a
// dictionary with one of these keys: a function (its name), an object (list of properties) or
// an array (list of values).
constexpr char kFunctionKey[] = "\x01" "function";
constexpr char kObjectKey[] = "\x01" "object";
constexpr char kArrayKey[] = "\x01" "array";
// Beside a function's name: a function of the message router that the page's engine serves
// itself. [kind ("query" or "cancel"), router, context, query message, cancel message,
// response message]
constexpr char kRouterKey[] = "\x01" "router";
constexpr char kRouterQuery[] = "query";
constexpr char kRouterCancel[] = "cancel";

} // namespace CefRenderProtocol
