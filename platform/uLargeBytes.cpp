/*
 * Small arrays are squeezed and shared from the heap. Arrays of 1 MiB or more are copied into an
 * anonymous private mapping, and a raw-data view of that mapping is shared. The shared pointer's
 * deleter unmaps the mapping.
 */
#include "platform/uLargeBytes.h"

#include <cstring>

#include <sys/mman.h>

namespace {

constexpr std::size_t LargeBytes = 1 << 20;

} // namespace

std::shared_ptr<const QByteArray> SharedBytes(QByteArray bytes) {
    const std::size_t size = std::size_t(bytes.size());
    void* memory = size >= LargeBytes
                       ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                       : MAP_FAILED;
    if (memory == MAP_FAILED) {
        // Small, or no mapping to be had: the heap, without room to grow.
        bytes.squeeze();
        return std::make_shared<const QByteArray>(std::move(bytes));
    }
    std::memcpy(memory, bytes.constData(), size);
    // The heap copy is released at once, so only the mapping holds the bytes.
    bytes = QByteArray();
    // The view does not own the memory, so the deleter frees the view before unmapping.
    return {new QByteArray(QByteArray::fromRawData(static_cast<const char*>(memory), qsizetype(size))),
            [memory, size](const QByteArray* view) {
                delete view;
                munmap(memory, size);
            }};
}
