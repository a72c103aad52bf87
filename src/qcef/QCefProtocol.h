#pragma once

// The words the program and its browser sub-process share: process message names, the
// page's query functions and the positions of the values they carry. Header only and free
// of any library, so VembroIMWeb includes it without linking the program's code.
namespace QCefProtocol {

// Page call, sub-process to program: [frame id (int), module, method, arguments...].
constexpr char kInvokeMethodNotify[] = "QCefClient#InvokeMethodNotify";
// Page event, program to sub-process: [frame id (int, 0 = every frame), module, dictionary].
constexpr char kTriggerEventNotify[] = "QCefClient#TriggerEventNotify";

constexpr int kIdxFrameId = 0;
constexpr int kIdxModuleName = 1;
constexpr int kIdxMethodName = 2;
constexpr int kIdxArguments = 3;
constexpr int kIdxEventDictionary = 2;

// Event dictionary: the event's name, and the script the page runs.
constexpr char kEventNameKey[] = "name";
constexpr char kJsContentsKey[] = "jsContents";

// The message router's page functions.
constexpr char kQueryFunction[] = "QCefQuery";
constexpr char kQueryCancelFunction[] = "QCefQueryCancel";

// The custom scheme; it serves nothing.
constexpr char kCustomScheme[] = "qcef";

// Start-up information the program hands to the render process: the hosts whose pages
// get the mail, portal and campaign bridges.
constexpr int kExtraMailDomain = 0;
constexpr int kExtraPortalHostPrd = 1;
constexpr int kExtraPortalHostSit = 2;
constexpr int kExtraPortalHostPre = 3;
constexpr int kExtraServiceHost = 4;
constexpr int kExtraInfoSize = 5;

// The module of the campaign page's calls and events.
constexpr char kCampaignModule[] = "ProgrammersDay";

} // namespace QCefProtocol
