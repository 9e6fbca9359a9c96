#pragma once

#include <QtEndian>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>
#include <zlib.h>

namespace testsupport {

// Reads an RGBA PNG of 8 bits a channel (as the web visualisation serves) row by row, so that a
// picture of hundreds of megabytes is checked without holding it whole. Calls row with each row's
// number and its RGBA bytes, top to bottom, until it returns false. False when the PNG is not one
// such, is broken, or has rows missing; width and height take its size.
inline bool ReadPngRows(const std::string& png, int& width, int& height,
                        const std::function<bool(int, const std::uint8_t*)>& row) {
    width = height = 0;
    if (png.size() < 8 || png.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) != 0) return false;
    std::string stream;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = qFromBigEndian<quint32>(png.data() + at);
        const std::string type = png.substr(at + 4, 4);
        if (at + 12 + length > png.size()) return false;
        const char* data = png.data() + at + 8;
        if (type == "IHDR") {
            if (length != 13 || data[8] != 8 || data[9] != 6 || data[12] != 0) return false;
            width = int(qFromBigEndian<quint32>(data));
            height = int(qFromBigEndian<quint32>(data + 4));
        } else if (type == "IDAT") {
            stream.append(data, length);
        }
        at += 12 + length;
    }
    if (width < 1 || height < 1) return false;
    const std::size_t bytes = std::size_t(width) * 4;
    std::vector<std::uint8_t> line(bytes + 1), above(bytes, 0), current(bytes);
    z_stream zip = {};
    if (inflateInit(&zip) != Z_OK) return false;
    zip.next_in = reinterpret_cast<Bytef*>(stream.data());
    zip.avail_in = uInt(stream.size());
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) {
        zip.next_out = line.data();
        zip.avail_out = uInt(line.size());
        while (zip.avail_out > 0 && ok) {
            const int result = inflate(&zip, Z_NO_FLUSH);
            ok = result == Z_OK || (result == Z_STREAM_END && zip.avail_out == 0);
        }
        if (!ok) break;
        for (std::size_t i = 0; i < bytes; ++i) {
            const int x = line[i + 1];
            const int left = i >= 4 ? current[i - 4] : 0;
            const int up = above[i];
            const int upLeft = i >= 4 ? above[i - 4] : 0;
            int predicted = 0;
            switch (line[0]) {
            case 0:
                break;
            case 1:
                predicted = left;
                break;
            case 2:
                predicted = up;
                break;
            case 3:
                predicted = (left + up) / 2;
                break;
            case 4: {
                const int p = left + up - upLeft;
                const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
                predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
                break;
            }
            default:
                ok = false;
            }
            current[i] = std::uint8_t(x + predicted);
        }
        if (ok && !row(y, current.data())) break;
        std::swap(current, above);
    }
    inflateEnd(&zip);
    return ok;
}

} // namespace testsupport
