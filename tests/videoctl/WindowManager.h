#pragma once
// A real window manager (openbox) on the test's own display for as long as this lives. Start it
// before the application connects, so Qt sees what the manager supports from its start.

#include <sys/types.h>

class WindowManager
{
public:
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

    // True once the manager has taken the display.
    bool running() const { return m_running; }
    // Asks the manager to close the window, as a task bar does (_NET_CLOSE_WINDOW); the
    // manager then sends the window its WM_DELETE_WINDOW. False when the request could not go.
    static bool askToClose(unsigned long window);

private:
    pid_t m_pid = 0;
    bool m_running = false;
};
