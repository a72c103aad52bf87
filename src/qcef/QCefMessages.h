#pragma once

#include "include/cef_process_message.h"

#include <QString>
#include <QVariantList>

class QCefEvent;

// The two page messages in their wire form.
namespace QCefMessages {

// "name" first, then each dynamic property in its order; types other than bool, int,
// unsigned int, double and QString are left out.
CefRefPtr<CefDictionaryValue> eventToDictionary(const QCefEvent& event);

// "QCefClient#TriggerEventNotify" for the frame (0: every frame) and module.
CefRefPtr<CefProcessMessage> makeTriggerEvent(int frameId, const QString& module, const QCefEvent& event);

// The values of the list from `first` on: null becomes 0; binary, dictionary and list values
// are left out.
QVariantList toVariantList(CefRefPtr<CefListValue> list, size_t first);

struct PageCall
{
    int frameId = 0;
    QString module;
    QString method;
    QVariantList arguments;
};

// Reads "QCefClient#InvokeMethodNotify"; false for any other or malformed message.
bool readPageCall(CefRefPtr<CefProcessMessage> message, PageCall* call);

} // namespace QCefMessages
