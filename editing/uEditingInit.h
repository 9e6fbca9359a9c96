#pragma once

class TMainForm;
class TRunSheet;

// Start-up of instrument editing, in GlobalInit's order.

// Edit mode on the run sheet with its key hook; the hooks through which instruments get and
// redraw their edit images and find their pages, and those of the sheets and the project
// commands (panel hidden, selection cleared, edit images refreshed, a pending edit stored); the
// popup menu's captions and the property panel's page follow a language switch.
void InitEditMode(TRunSheet* runSheet);
// Copy and paste.
void CreateCopyPaste();
// The property panel on the main window, its page table and the sheet-background page; the edit
// page's "Entfernen" and "Hintergrund" commands.
void InitPropertyPanel(TMainForm& form);
// After a language switch: every page re-captioned, and the back button.
void RebuildEditingTexts();
