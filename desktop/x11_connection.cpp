// SPDX-License-Identifier: MIT
#include "desktop/x11_connection.h"

#include <QGuiApplication>

#include <cstring>

namespace X11Connection {

// Borrows the xcb connection Qt holds, and interns atoms with one blocking round trip per call.
xcb_connection_t *connection()
{
    const auto *x11
        = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    // With no error pointer passed, a failed request shows only as a null reply.
    const ReplyOwner<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, false, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace X11Connection
