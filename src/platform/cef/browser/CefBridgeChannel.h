#pragma once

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

public:
    struct Receiver
    {
        // What became of a call: 1 it left at once, 0 it waits (its leaving is told to the
        // frame later), -1 it was refused.
        std::function<int(double frame, const QString& secret, const QString& path, const QString& args)> call;
        std::function<void(double frame, const QString& secret)> hello;
    };

    explicit CefBridgeChannel(Receiver receiver, QObject* parent = nullptr)
        : QObject(parent), receiver_(std::move(receiver))
    {
    }

    // The script's numbers for the methods and the signal below.
    static int callIndex();
    static int helloIndex();
    static int runIndex();

    Q_INVOKABLE int call(double frame, const QString& secret, const QString& path, const QString& args)
    {
        return receiver_.call ? receiver_.call(frame, secret, path, args) : -1;
    }
    // The frame's script listens: what waits for it goes now, and from then on at once.
    Q_INVOKABLE void hello(double frame, const QString& secret)
    {
        if (receiver_.hello)
            receiver_.hello(frame, secret);
    }

signals:
    // For one document of the main frame: bytes of its calls that left after waiting, and
    // instructions (scripts to run, page functions to call) as JSON, or none.
    void run(double frame, double document, double gone, const QString& instructions);

private:
    Receiver receiver_;
};
