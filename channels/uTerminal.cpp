#include "channels/uTerminal.h"

TTerminal* Terminal = nullptr;
