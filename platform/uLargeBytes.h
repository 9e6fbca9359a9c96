#pragma once

#include <QByteArray>

#include <memory>

// Bytes kept for a while and let go of at unforeseen times (pictures that answers hold while slow
// peers take them), to be shared read-only. A MiB and more live in memory of their own, given back
// to the system as soon as the last holder lets go: in the allocator's heap they would leave holes
// that it keeps, and the program's memory would follow the most it ever held. Copies of the bytes
// must not outlive the last holder.
std::shared_ptr<const QByteArray> SharedBytes(QByteArray bytes);
