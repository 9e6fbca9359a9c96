/*
 * Defines the shared list of published lookup-table functions.
 */
#include "expression/uDynaFunctionList.h"

TPtrList<TFunctionDefins> DynaFunctionList;
