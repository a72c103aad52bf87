// A shared library that is no Qt plugin at all, for the plugin host to refuse.
extern "C" __attribute__((visibility("default"))) int vembroNotAPlugin()
{
    return 1;
}
