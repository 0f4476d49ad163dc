#pragma once
// What the X server and the window manager (if any) hold about the
// program's windows: properties, the map state, the window manager's own
// state of a window and the active window.
#include <QGuiApplication>
#include <QRect>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace xcbtest {

inline xcb_connection_t* Connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

inline xcb_atom_t Atom(const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(Connection(), xcb_intern_atom(Connection(), 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// A 32-bit property of a window, empty when it has none.
inline std::vector<uint32_t> Property(xcb_window_t window, const char* name)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        Connection(), xcb_get_property(Connection(), 0, window, Atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
    std::vector<uint32_t> values;
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return values;
}

inline xcb_window_t Root() { return xcb_setup_roots_iterator(xcb_get_setup(Connection())).data->root; }

inline bool WindowManagerRuns() { return !Property(Root(), "_NET_SUPPORTING_WM_CHECK").empty(); }

inline bool Viewable(xcb_window_t window)
{
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(Connection(), xcb_get_window_attributes(Connection(), window), nullptr);
    const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    free(reply);
    return viewable;
}

// Shown as a normal window: viewable, and where a window manager runs, in
// its normal state (WM_STATE) and not hidden (_NET_WM_STATE).
inline bool ShownNormally(xcb_window_t window)
{
    if (!Viewable(window))
        return false;
    if (!WindowManagerRuns())
        return true;
    constexpr uint32_t kNormalState = 1;
    const std::vector<uint32_t> wmState = Property(window, "WM_STATE");
    const std::vector<uint32_t> netState = Property(window, "_NET_WM_STATE");
    return !wmState.empty() && wmState[0] == kNormalState
        && std::count(netState.begin(), netState.end(), Atom("_NET_WM_STATE_HIDDEN")) == 0;
}

// Iconified by the window manager (WM_STATE IconicState).
inline bool Iconified(xcb_window_t window)
{
    constexpr uint32_t kIconicState = 3;
    const std::vector<uint32_t> wmState = Property(window, "WM_STATE");
    return !wmState.empty() && wmState[0] == kIconicState && !Viewable(window);
}

// The window that holds X's input focus.
inline xcb_window_t InputFocus()
{
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(Connection(), xcb_get_input_focus(Connection()), nullptr);
    const xcb_window_t focus = reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
    free(reply);
    return focus;
}

// Asks for the window to close as a window manager's close button does: the
// window manager gets _NET_CLOSE_WINDOW and sends WM_DELETE_WINDOW on;
// without one the program gets WM_DELETE_WINDOW directly.
inline void RequestClose(xcb_window_t window)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    uint32_t mask = XCB_EVENT_MASK_NO_EVENT;
    xcb_window_t to = window;
    if (WindowManagerRuns()) {
        message.window = window;
        message.type = Atom("_NET_CLOSE_WINDOW");
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = 2; // from a pager, as a user's request
        to = Root();
        mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    } else {
        message.window = window;
        message.type = Atom("WM_PROTOCOLS");
        message.data.data32[0] = Atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
    }
    xcb_send_event(Connection(), 0, to, mask, reinterpret_cast<const char*>(&message));
    xcb_flush(Connection());
}

// The window that has the keyboard: the window manager's active window, or
// without one the X input focus.
inline xcb_window_t ActiveWindow()
{
    if (WindowManagerRuns()) {
        const std::vector<uint32_t> active = Property(Root(), "_NET_ACTIVE_WINDOW");
        return active.empty() ? xcb_window_t(XCB_WINDOW_NONE) : xcb_window_t(active[0]);
    }
    return InputFocus();
}

// The window's place on the screen, in root coordinates.
inline QRect RootGeometry(xcb_window_t window)
{
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(Connection(), xcb_get_geometry(Connection(), window), nullptr);
    xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
        Connection(), xcb_translate_coordinates(Connection(), window, Root(), 0, 0), nullptr);
    const QRect rect = geometry && origin ? QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height) : QRect();
    free(geometry);
    free(origin);
    return rect;
}

// The root's child that holds the window: the window manager's frame of it,
// or the window itself where none runs.
inline xcb_window_t TopLevelOf(xcb_window_t window)
{
    for (;;) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(Connection(), xcb_query_tree(Connection(), window), nullptr);
        const xcb_window_t parent = tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
        const xcb_window_t root = tree ? tree->root : xcb_window_t(XCB_WINDOW_NONE);
        free(tree);
        if (parent == XCB_WINDOW_NONE || parent == root)
            return window;
        window = parent;
    }
}

// The root's children, bottom to top.
inline std::vector<xcb_window_t> StackingOrder()
{
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(Connection(), xcb_query_tree(Connection(), Root()), nullptr);
    std::vector<xcb_window_t> order;
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        order.assign(children, children + xcb_query_tree_children_length(tree));
    }
    free(tree);
    return order;
}

// The first of `others` that is viewable, stacked above `window` and
// overlapping it on the screen (frames included); none when nothing covers it.
inline xcb_window_t CoveredBy(xcb_window_t window, const std::vector<xcb_window_t>& others)
{
    const std::vector<xcb_window_t> order = StackingOrder();
    const xcb_window_t top = TopLevelOf(window);
    const auto at = std::find(order.begin(), order.end(), top);
    if (at == order.end())
        return XCB_WINDOW_NONE;
    const QRect area = RootGeometry(top);
    for (xcb_window_t other : others) {
        const xcb_window_t otherTop = TopLevelOf(other);
        if (otherTop == top || !Viewable(other) || std::find(at + 1, order.end(), otherTop) == order.end())
            continue;
        if (RootGeometry(otherTop).intersects(area))
            return other;
    }
    return XCB_WINDOW_NONE;
}

} // namespace xcbtest
