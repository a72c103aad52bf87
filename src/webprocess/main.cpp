#include <QCoreApplication>

// The render-side process of the embedded browser. Until the browser layer is in
// place it only starts and ends cleanly.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("VembroIMWeb"));
    return 0;
}
