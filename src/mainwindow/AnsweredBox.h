#pragma once

#include <functional>

class BaseDialogEx;

// Answers one box as the user would; tests put one in place of the user.
using BoxRunner = std::function<int(BaseDialogEx* box)>;
// What follows a box's answer; the box is still there to be read.
using BoxAnswered = std::function<void(BaseDialogEx* box, int result)>;

// Opens the box window-modally, never a loop of its own, so pushes and answers keep flowing
// while it is up, and deletes it once answered; `answered` runs once with the result. A
// runner, where one is given, answers at once unless the box was answered meanwhile.
void openAnswered(BaseDialogEx* box, const BoxRunner& runner, BoxAnswered answered);
