#pragma once

#include <QUrl>

class QWebEngineProfile;

// Local documents. The program's own local pages get an origin of their own: the engine loads
// a local file the program trusts through the runtime's scheme, as
// "vembro-local://app/<absolute path>", which serves only files the program trusts and only to
// the program itself or to its own pages. A local document the program does not trust is held
// in an engine page whose scripts never run and that reaches nothing outside the machine.
// Everywhere the program looks (addresses, frames, the render side), a local page keeps its
// file address.
namespace CefLocalPages {

constexpr char kScheme[] = "vembro-local";
constexpr char kHost[] = "app";

// Before the engine's first object.
void registerScheme();
void attachEngine(QWebEngineProfile* profile);
void detachEngine();

// A local file the program trusts, as the engine loads it; any other address unchanged.
QUrl toEngine(const QUrl& url);
// An address of the runtime's scheme as the file it stands for; any other address unchanged.
QUrl fromEngine(const QUrl& url);
bool isEngineAddress(const QUrl& url);
// A local document (by its file address) whose scripts must never run.
bool isUntrusted(const QUrl& url);
// Schemes of documents and resources that never leave the machine.
bool staysLocal(const QUrl& url);

} // namespace CefLocalPages
