#pragma once

#include <QJsonArray>
#include <QObject>
#include <QString>

#include <functional>

// The main frame's fast way to the runtime: a QWebChannel object that only the bridge's own
// script world sees (the engine puts the channel's transport into that world of the main
// frame alone). Calls and their answers travel as channel messages instead of requests of
// the bridge's scheme; every call still names its frame and that document's secret.
class CefBridgeChannel : public QObject
{
    Q_OBJECT
    // A call is a write of this property: [frame, secret, path, args]. Unlike a method's, a
    // property write gets no answer back over the channel, so a call costs one message; what
    // became of it reaches the frame with the next `run`.
    Q_PROPERTY(QJsonArray call READ noCall WRITE setCall)

public:
    struct Receiver
    {
        std::function<void(double frame, const QString& secret, const QString& path, const QString& args)> call;
        std::function<void(double frame, const QString& secret)> hello;
    };

    explicit CefBridgeChannel(Receiver receiver, QObject* parent = nullptr)
        : QObject(parent), receiver_(std::move(receiver))
    {
    }

    // The script's numbers for the property, the method and the signal below.
    static int callIndex();
    static int helloIndex();
    static int runIndex();

    QJsonArray noCall() const { return QJsonArray(); }
    void setCall(const QJsonArray& call)
    {
        if (receiver_.call && call.size() == 4)
            receiver_.call(call.at(0).toDouble(), call.at(1).toString(), call.at(2).toString(), call.at(3).toString());
    }
    // The frame's script listens: what waits for it goes now, and from then on at once.
    Q_INVOKABLE void hello(double frame, const QString& secret)
    {
        if (receiver_.hello)
            receiver_.hello(frame, secret);
    }

signals:
    // For one document of the main frame: how many of its calls are done or were refused, and
    // their bytes, and instructions (scripts to run, page functions to call) as JSON, or none;
    // `more`: the JSON goes on in the next run.
    void run(double frame, double document, double doneCalls, double doneBytes, const QString& instructions, bool more);

private:
    Receiver receiver_;
};
