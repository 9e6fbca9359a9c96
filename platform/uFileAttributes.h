#pragma once

// Gives the open file `to` exactly the extended attributes of the open file `from`, its access
// list ("system.posix_acl_access") among them: each of `from`'s set, and those `to` has beyond
// them (an access list its folder gave it) removed. False when one could not be read, set or
// removed. A file system without extended attributes counts as a file without any.
bool CopyFileAttributes(int from, int to);
