#pragma once

// What a page module needs: the page framework, every row kind, the rows all instrument pages
// share and the shared captions.
#include "editing/uEECommonRows.h"
#include "editing/uEEDialogRows.h"
#include "editing/uEERowEdit.h"
#include "editing/uEERows.h"
#include "editing/uPropertyEditor.h"
#include "instruments/uElementStrings.h"
#include "platform/uResourceStrings.h"
