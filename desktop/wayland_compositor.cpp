// SPDX-License-Identifier: MIT
#include "desktop/wayland_compositor.h"

#include <wayland-client.h>

#include <cstdint>
#include <cstring>

namespace WaylandCompositor {

// Collects the traits from the names of the globals the compositor announces, which the registry
// listener matches while one blocking roundtrip runs.
Traits ask()
{
    Traits traits;
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return traits;
    static const wl_registry_listener listener = {
        [](void *data, wl_registry *, uint32_t, const char *interface, uint32_t) {
            auto *offered = static_cast<Traits *>(data);
            if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0)
                offered->decoratesWindows = true;
            else if (std::strcmp(interface, "weston_desktop_shell") == 0)
                offered->activatesLastChild = true;
        },
        [](void *, wl_registry *, uint32_t) {},
    };
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &traits);
    // The globals are announced in reply to the registry request, so they have reached the
    // listener before this returns; without it both traits would stay false.
    wl_display_roundtrip(display);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return traits;
}

} // namespace WaylandCompositor
