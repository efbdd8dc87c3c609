#pragma once
// Start-up: settings, the embedded default's folders, the library connection,
// the splash and then the main window. Owns what lives for the whole run.

#include "base/Settings.h"

#include <memory>

class Clock;
class FileStore;
class KitWarmer;
class Formwl;
class LibraryConnection;
class QtPrompter;
class VideoWarmer;

class AppStart
{
public:
    AppStart();
    ~AppStart();

    // False when the program cannot start (the reason has been shown).
    bool begin();
    // Creates, loads and shows the main window (the splash's last step).
    void showMainWindow();

private:
    Settings m_settings;
    std::unique_ptr<LibraryConnection> m_connection;
    std::unique_ptr<QtPrompter> m_prompter;
    std::unique_ptr<FileStore> m_store;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<KitWarmer> m_kitWarmer;
    std::unique_ptr<VideoWarmer> m_videoWarmer;
    std::unique_ptr<Formwl> m_main;
};
