#pragma once

#include "TempHome.h"
#include "common/CGlobalData.h"
#include "common/CommonFun.h"

#include <benchmark/benchmark.h>

#include <QApplication>

// What a widget benchmark runs in: a temporary home, an offscreen application and the
// program's context; benchmark's own arguments are taken.
class WidgetBenchApp
{
public:
    WidgetBenchApp(int& argc, char** argv)
        : m_app(offscreen(argc), argv)
    {
        CommonFun::setGlobalData(&m_context);
        benchmark::Initialize(&argc, argv);
    }
    ~WidgetBenchApp()
    {
        benchmark::Shutdown();
        CommonFun::setGlobalData(nullptr);
    }

private:
    static int& offscreen(int& argc)
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }

    TempHome m_home;
    QApplication m_app;
    CGlobalData m_context;
};
