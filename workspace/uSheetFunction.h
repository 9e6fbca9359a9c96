#pragma once

// Wires the expression function "sheet" to the sheet tab row. An expression runs on the thread
// that delivered its value, mostly a receive thread, under the values lock; the switch itself is
// handed to the main thread, and requests that come faster than it runs are merged into the last.
void InstallSheetFunction();
