#include "mainwindow/ProgramLeaving.h"

#include <QCoreApplication>

namespace ProgramLeaving {
namespace {

bool s_quitRequested = false;

std::function<void()>& quitter()
{
    static std::function<void()> s_quitter;
    return s_quitter;
}

} // namespace

void quit()
{
    s_quitRequested = true;
    if (quitter())
        quitter()();
    else
        QCoreApplication::quit();
}

bool quitRequested()
{
    return s_quitRequested;
}

void setQuitter(std::function<void()> replacement)
{
    quitter() = std::move(replacement);
}

void resetForTests()
{
    s_quitRequested = false;
}

} // namespace ProgramLeaving
