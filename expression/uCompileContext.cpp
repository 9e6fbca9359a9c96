/*
 * Defines the one compile and evaluation context shared by the compiler stages.
 */
#include "expression/uCompileContext.h"

TCompileContext CompileContext;
