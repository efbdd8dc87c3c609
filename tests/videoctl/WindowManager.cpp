/*
 * Runs openbox as a child process for the life of the object. The constructor blocks through two
 * waits of up to 20 seconds, first for the display to accept a connection and then for the manager
 * to announce itself; the destructor ends the child. askToClose() is static and opens a connection
 * of its own, so it shares no state with the object.
 */
#include "WindowManager.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <xcb/xcb.h>

extern char **environ;

WindowManager::WindowManager()
{
    // openbox gives up at once on a display that takes no connection yet: wait until it does
    const auto ready = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        xcb_connection_t *probe = xcb_connect(nullptr, nullptr);
        const bool open = !xcb_connection_has_error(probe);
        // xcb_connect() returns an object even on failure, and that too must be released.
        xcb_disconnect(probe);
        if (open || std::chrono::steady_clock::now() > ready)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    char program[] = "openbox";
    char noSession[] = "--sm-disable";
    char *arguments[] = {program, noSession, nullptr};
    if (posix_spawnp(&m_pid, program, nullptr, nullptr, arguments, environ) != 0) {
        // Keeps the destructor from signalling: kill() with pid 0 would hit the test's whole
        // process group.
        m_pid = 0;
        return;
    }
    // the manager has the display once it names itself on the root window
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!m_running && std::chrono::steady_clock::now() < deadline) {
        // xprop prints the window id after a '#' once the property is set; the pipeline's status
        // is grep's.
        m_running = std::system("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q '#'") == 0;
        if (!m_running)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

WindowManager::~WindowManager()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        // Reaps the child, so no zombie stays behind.
        waitpid(m_pid, nullptr, 0);
    }
}

bool WindowManager::askToClose(unsigned long window)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    static const char name[] = "_NET_CLOSE_WINDOW";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    bool sent = false;
    if (atom && screen) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = xcb_window_t(window);
        message.type = atom->atom;
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = 2; // source: a pager or task bar, as a person's request
        // Sent to the root window with the substructure masks, which is how a manager receives
        // client requests.
        const auto cookie = xcb_send_event_checked(
            connection, 0, screen->root,
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char *>(&message));
        // Waits for the server's verdict, so true means the event was accepted, not that the
        // window has closed.
        xcb_generic_error_t *error = xcb_request_check(connection, cookie);
        sent = error == nullptr;
        free(error);
    }
    free(atom);
    xcb_disconnect(connection);
    return sent;
}
