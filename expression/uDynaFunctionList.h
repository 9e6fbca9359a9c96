#pragma once

#include "channels/uLists.h"
#include "expression/uFunctionDefins.h"

// The published lookup-table functions in publishing order. The lookup-table manager empties and
// refills it at the start of every compile pass; the lexer searches it by whole word. The list
// does not own the definitions (each table instrument owns its own).
extern TPtrList<TFunctionDefins> DynaFunctionList;
