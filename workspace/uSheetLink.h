#pragma once

// Puts the instruments on the sheets: a new instrument joins the current sheet's element list,
// a dying one leaves its sheet's list, the class routines walk the sheets in tab order, and a
// sheet that frees its instruments leaves the attached ones to their hosts. Once at start-up,
// before the first sheet exists.
void InstallSheetLink();
