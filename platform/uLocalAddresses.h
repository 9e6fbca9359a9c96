#pragma once

#include <string>
#include <vector>

// Replaces the list with the IPv4 addresses of this computer's interfaces, loopback included;
// "0.0.0.0" alone when there are none.
void ListLocalAddresses(std::vector<std::string>& list);
