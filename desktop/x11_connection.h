// SPDX-License-Identifier: MIT
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

// What the X11 units share: the application's connection to the X server, its atoms, and xcb
// replies that free themselves.
namespace X11Connection {

struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};
// An xcb reply, freed with the owner.
template<typename Reply>
using ReplyOwner = std::unique_ptr<Reply, FreeReply>;

// The application's connection; none off X11 or before the application exists.
xcb_connection_t *connection();

// The atom of a name, made if the server has none yet; XCB_ATOM_NONE if the server did not answer.
xcb_atom_t atom(xcb_connection_t *c, const char *name);

} // namespace X11Connection
