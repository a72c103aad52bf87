#pragma once

#include <QByteArray>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

// Runs a write to a standard stream (by descriptor) and returns what it wrote.
template <typename F>
QByteArray Captured(int fd, F write)
{
    QTemporaryFile file;
    if (!file.open())
        return QByteArray("<no file>");
    std::fflush(nullptr);
    const int saved = dup(fd);
    dup2(file.handle(), fd);
    write();
    dup2(saved, fd);
    close(saved);
    file.seek(0);
    return file.readAll();
}
