// window_mapped COMMAND [ARGS...]: starts COMMAND on the X display of $DISPLAY and prints the
// seconds from the start until a top-level window whose title holds "Qorvane" is mapped, and
// then until its banner is drawn (a blue pixel at its top), then ends the command with SIGTERM.
// Used by window_startup.sh under Xvfb. `window_mapped --probe` only tells whether the display is
// up.
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

std::string titleOf(xcb_connection_t* x, xcb_window_t window)
{
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(x, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(x, cookie, nullptr);
    std::string title;
    if (reply) {
        title.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                     static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        free(reply);
    }
    return title;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_mapped COMMAND [ARGS...]\n");
        return 2;
    }
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "window_mapped: no X display\n");
        return 2;
    }
    if (std::strcmp(argv[1], "--probe") == 0) // is the display up?
        return 0;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    double mapped = -1;
    double drawn = -1;
    xcb_window_t window = 0;
    while (xcb_generic_event_t* event = xcb_wait_for_event(x)) {
        const auto type = event->response_type & 0x7F;
        if (type == XCB_MAP_NOTIFY) {
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
            if (titleOf(x, map->window).find("Qorvane") != std::string::npos) {
                mapped = elapsed();
                window = map->window;
                free(event);
                break;
            }
        }
        free(event);
    }
    // Drawn: the banner's blue at its top, asked every two milliseconds for up to a minute.
    while (mapped >= 0 && elapsed() < mapped + 60) {
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            x, xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 400, 20, 1, 1, ~0u), nullptr);
        if (image) {
            const std::uint8_t* pixel = xcb_get_image_data(image);
            const bool blue = xcb_get_image_data_length(image) >= 3 && pixel[0] > 0x60 &&
                              pixel[0] > pixel[2] + 0x30; // B, G, R in a 24-bit Z pixmap
            free(image);
            if (blue) {
                drawn = elapsed();
                break;
            }
        }
        usleep(2000);
    }
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    xcb_disconnect(x);
    if (drawn < 0)
        return 1;
    std::printf("%.3f %.3f\n", mapped, drawn);
    return 0;
}
