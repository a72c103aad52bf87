/*
 * Fills an event by storing its name as the QObject name and its values as dynamic properties;
 * setting a key again replaces its value.
 */
#include "qcef/QCefEvent.h"

#include <QVariant>

QCefEvent::QCefEvent() : QObject(nullptr) {}

QCefEvent::QCefEvent(const char* name) : QObject(nullptr)
{
    setObjectName(QString::fromUtf8(name));
}

QCefEvent::~QCefEvent() = default;

void QCefEvent::setEventName(const char* name)
{
    setObjectName(QString::fromUtf8(name));
}

void QCefEvent::setIntProperty(const char* key, int value)
{
    setProperty(key, QVariant(value));
}

void QCefEvent::setDoubleProperty(const char* key, double value)
{
    setProperty(key, QVariant(value));
}

void QCefEvent::setStringProperty(const char* key, QString value)
{
    // The key "objectName" would rename the event, since QObject declares that property itself.
    setProperty(key, QVariant(value));
}

void QCefEvent::setBoolProperty(const char* key, bool value)
{
    setProperty(key, QVariant(value));
}
