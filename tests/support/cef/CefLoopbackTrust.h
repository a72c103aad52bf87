#pragma once

class LoopbackServer;

// Lets the engine accept the running https loopback server's own certificate; false when
// the server's certificate cannot be read.
bool trustLoopbackServer(const LoopbackServer& server);
