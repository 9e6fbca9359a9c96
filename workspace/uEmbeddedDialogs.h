#pragma once

// Start-up of the main window's embedded dialogs: the manager over the main window, the about and
// the settings dialog with their items, the Extras menu's settings and about items, the project
// commands' message boxes as embedded message boxes, then the progress dialog of loading and saving
// and the network-security notice. After the main window exists.
void CreateEmbeddedDialogs();
