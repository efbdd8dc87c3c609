#pragma once
// What the viewer needs from the program: the settings (for the upload address and the
// account), and for saving a document back, the connection, the store and the prompter.

class FileStore;
class LibraryConnection;
class Prompter;
struct Settings;

struct ViewerContext
{
    const Settings *settings = nullptr;
    LibraryConnection *connection = nullptr;
    FileStore *store = nullptr; // null: the store the settings name
    Prompter *prompter = nullptr;
};
