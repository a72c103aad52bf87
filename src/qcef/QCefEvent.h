#pragma once

#include <QObject>
#include <QString>

// An event the program raises in a page: the object name is the event's name, dynamic
// properties are its values, in the order they were first set.
class QCefEvent : public QObject
{
    Q_OBJECT

public:
    QCefEvent();
    explicit QCefEvent(const char* name);
    ~QCefEvent() override;

    void setEventName(const char* name);
    void setIntProperty(const char* key, int value);
    void setDoubleProperty(const char* key, double value);
    void setStringProperty(const char* key, QString value);
    void setBoolProperty(const char* key, bool value);
};
