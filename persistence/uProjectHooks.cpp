/*
 * Defines the one shared hook table; every hook starts empty.
 */
#include "persistence/uProjectHooks.h"

TProjectHooks ProjectHooks;
