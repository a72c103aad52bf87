// Anchors the platform library while a build has no platform module in it.
namespace platform {
[[maybe_unused]] static const int kAnchor = 0;
}
