#pragma once

#include <QtPlugin>

// Second interface of the benchmark plugin: what reached it.
class BenchPluginProbe
{
public:
    virtual ~BenchPluginProbe() = default;
    virtual qint64 eventsReceived() const = 0;
    virtual qint64 codeSum() const = 0;
};

#define BenchPluginProbe_iid "com.vembro.VembroIM.bench.BenchPluginProbe/1.0"
Q_DECLARE_INTERFACE(BenchPluginProbe, BenchPluginProbe_iid)
