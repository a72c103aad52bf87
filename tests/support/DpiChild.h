#pragma once

#include <QByteArray>
#include <QStringList>

// The DPI scale factor is fixed once per process, so a test that needs another factor
// runs its own executable again with VEMBRO_DPI set. Rows of factor-dependent tables carry
// their factor; each process adds only the rows of its own factor.
namespace DpiChild {

// True in a process started by run().
bool isChild();

// Runs this test executable again with VEMBRO_DPI=dpi (only the given test functions, or
// all when empty) and waits for it. True when it passed and ran at least one test;
// output receives its log either way.
bool run(const QByteArray& dpi, QByteArray* output, const QStringList& functions = {});

} // namespace DpiChild
