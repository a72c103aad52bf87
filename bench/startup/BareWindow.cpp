// The start-up benchmark's baseline: a bare QApplication that shows one window.
#include "EventLoopReady.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(800, 600);
    window.show();
    benchstartup::reportWhenEventLoopRuns(&window);
    return app.exec();
}
