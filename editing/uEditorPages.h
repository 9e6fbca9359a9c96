#pragma once

// Enters the page object of every instrument kind that has a page in the page table
// (TEEOVControls::SetPage). Start-up calls it once, before the pages are built.
void RegisterEditorPages();
