#pragma once

// Before the project goes (the window closes, New, Open): when it changed since it was loaded,
// saved or made new, an embedded box asks whether to save it first. True when the command may go
// on: nothing changed, the changes were saved, or the user let them go; false when the user
// cancelled or the save failed or was cancelled. Main thread only.
bool AskSaveChanges();
