/*
 * Converts between Qt values and CEF process messages in both directions. Outward,
 * makeTriggerEvent packs a frame id, a module name and the dictionary that eventToDictionary makes
 * from an event. Inward, readPageCall checks the message's name and leading entries, then has
 * toVariantList collect the arguments. The functions share no state; the indices in QCefProtocol
 * fix the layout, and both directions use the same ones for frame and module.
 */
#include "qcef/QCefMessages.h"
#include "shared/CefQtText.h"

#include "qcef/QCefProtocol.h"
#include "qcef/QCefEvent.h"

#include <QVariant>

namespace {


} // namespace

namespace QCefMessages {

CefRefPtr<CefDictionaryValue> eventToDictionary(const QCefEvent& event)
{
    CefRefPtr<CefDictionaryValue> dictionary = CefDictionaryValue::Create();
    dictionary->SetString(QCefProtocol::kEventNameKey, toCef(event.objectName()));
    // Runs after the name is set, so a property whose key equals kEventNameKey would replace the
    // event's name.
    for (const QByteArray& name : event.dynamicPropertyNames()) {
        const CefString key = toCef(QString::fromUtf8(name));
        const QVariant value = event.property(name.constData());
        switch (static_cast<int>(value.type())) {
        case QMetaType::Bool:
            dictionary->SetBool(key, value.toBool());
            break;
        // CEF dictionaries hold signed integers only, so both kinds share SetInt.
        case QMetaType::Int:
        case QMetaType::UInt:
            dictionary->SetInt(key, value.toInt());
            break;
        case QMetaType::Double:
            dictionary->SetDouble(key, value.toDouble());
            break;
        case QMetaType::QString:
            dictionary->SetString(key, toCef(value.toString()));
            break;
        default:
            break;
        }
    }
    return dictionary;
}

CefRefPtr<CefProcessMessage> makeTriggerEvent(int frameId, const QString& module, const QCefEvent& event)
{
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(QCefProtocol::kTriggerEventNotify);
    CefRefPtr<CefListValue> arguments = message->GetArgumentList();
    arguments->SetInt(QCefProtocol::kIdxFrameId, frameId);
    arguments->SetString(QCefProtocol::kIdxModuleName, toCef(module));
    arguments->SetDictionary(QCefProtocol::kIdxEventDictionary, eventToDictionary(event));
    return message;
}

QVariantList toVariantList(CefRefPtr<CefListValue> list, size_t first)
{
    QVariantList values;
    if (!list)
        return values;
    // With first = 3 and five entries, entries 3 and 4 become values 0 and 1; a first at or past
    // the size gives an empty list.
    for (size_t i = first; i < list->GetSize(); ++i) {
        switch (list->GetType(i)) {
        // A null keeps its place in the list, and reads as "0" when later taken as text.
        case VTYPE_NULL:
            values << QVariant(0);
            break;
        case VTYPE_BOOL:
            values << QVariant(list->GetBool(i));
            break;
        case VTYPE_INT:
            values << QVariant(list->GetInt(i));
            break;
        case VTYPE_DOUBLE:
            values << QVariant(list->GetDouble(i));
            break;
        case VTYPE_STRING:
            values << QVariant(toQt(list->GetString(i)));
            break;
        // A skipped entry moves the later ones up: (1, dictionary, "a") becomes (1, "a").
        default:
            break;
        }
    }
    return values;
}

bool readPageCall(CefRefPtr<CefProcessMessage> message, PageCall* call)
{
    if (!message || toQt(message->GetName()) != QLatin1String(QCefProtocol::kInvokeMethodNotify))
        return false;
    CefRefPtr<CefListValue> arguments = message->GetArgumentList();
    if (!arguments || arguments->GetSize() < 2 || arguments->GetType(QCefProtocol::kIdxFrameId) != VTYPE_INT
        || arguments->GetType(QCefProtocol::kIdxModuleName) != VTYPE_STRING)
        return false;
    // The result is written only from here on, so a false return leaves it unchanged; call must
    // not be null.
    call->frameId = arguments->GetInt(QCefProtocol::kIdxFrameId);
    call->module = toQt(arguments->GetString(QCefProtocol::kIdxModuleName));
    // A method entry of another type does not reject the message; the method is then empty.
    call->method = arguments->GetType(QCefProtocol::kIdxMethodName) == VTYPE_STRING
                       ? toQt(arguments->GetString(QCefProtocol::kIdxMethodName))
                       : QString();
    call->arguments = toVariantList(arguments, QCefProtocol::kIdxArguments);
    return true;
}

} // namespace QCefMessages
