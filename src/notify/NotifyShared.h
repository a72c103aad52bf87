#pragma once

// Values that several pop-ups and notices of this folder use.

// How long a pop-up stays up, and how long once the pointer has left it.
constexpr int kShowMs = 5000;
constexpr int kAfterLeaveMs = 1000;

// The chat type of a group chat, and the message type of a service-number message.
constexpr int kGroupChat = 3;
constexpr int kServiceType = 38;

inline const char* const kGrey = "#333333";
