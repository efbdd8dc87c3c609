/*
 * Gives the window a single object for its commands and forwards each call to the helper that does
 * the work. All helpers are built on one OperationContext, so they see the same settings,
 * connection, store and window. The context keeps references, so the objects passed to the
 * constructor must outlive this one.
 */
#pragma once
// Everything that changes the library or moves a stored file, one method per command
// of the main window. The window wires its controls to these and nothing else.

#include "operations/Avatar.h"
#include "operations/FileEdits.h"
#include "operations/FileTransfers.h"
#include "operations/FolderOperations.h"
#include "operations/OperationContext.h"
#include "operations/Sharing.h"

class LibraryOperations
{
public:
    LibraryOperations(const Settings &settings, LibraryConnection &connection, FileStore &store,
                      Prompter &prompter, Clock &clock, MainWindowPort &window);
    // A copied helper would still refer to the context of the object it was copied from.
    LibraryOperations(const LibraryOperations &) = delete;
    LibraryOperations &operator=(const LibraryOperations &) = delete;

    void StoreFile() { m_transfers.StoreFile(); }
    int StoreDroppedFiles(const QStringList &paths) { return m_transfers.StoreDroppedFiles(paths); }
    void DownloadFile() { m_transfers.DownloadFile(); }
    void DeleteFile() { m_edits.DeleteFile(); }
    void RenameFile() { m_edits.RenameFile(); }
    void DeleteFolder() { m_folders.DeleteFolder(); }
    void CreateFolder() { m_folders.CreateFolder(); }
    void CreateSubfolder() { m_folders.CreateSubfolder(); }
    void ShareWithPerson() { m_sharing.ShareWithPerson(); }
    void ShareWithAll() { m_sharing.ShareWithAll(); }
    void SetAvatar() { m_avatar.SetAvatar(); }

private:
    // Must stay declared before the helpers: members are built in declaration order, and each
    // helper is given this context.
    OperationContext m_context;
    FileTransfers m_transfers{m_context};
    FileEdits m_edits{m_context};
    FolderOperations m_folders{m_context};
    Sharing m_sharing{m_context};
    Avatar m_avatar{m_context};
};
