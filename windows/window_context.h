// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

class RegionalFormat;
class SettingsStore;
struct Desktop;

// What the program's entry hands its windows, each outliving them: the per-user settings, the
// user's regional format, the desktop they run on, and the platform's standard beep (tests count
// it).
struct WindowContext {
    SettingsStore &settings;
    const RegionalFormat &format;
    const Desktop &desktop;
    std::function<void()> beep;
};
