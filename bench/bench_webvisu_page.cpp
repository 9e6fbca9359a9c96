#include "bench/BenchProcess.h"
#include "tests/support/DelayLink.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/webvisu/HeadlessChromium.h"

#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPoint>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

// How soon the real page shows what changes, seen through a link with latency: the page in headless
// Chromium (scripts/install-deps.sh installs it), through a link on loopback that delays each way
// (testsupport::TDelayLink), against the program run as a user starts it. LED rows, which show a
// value bit by bit so that a screenshot reads it exactly, on the sheet shown, all set to their next
// value by a TCP station twice a second, each time at a random moment of its half second; the page
// refreshes every 500 ms. For 16 and 40 rows and a delay of 0, 25 and 50 ms each way, prints the
// page's poll interval (median), how long after the station's frame the page first showed each
// change or a later one (p50 and p90, as screenshots some 50 ms apart see it), the share of changes
// it never showed as such, and the connections the browser opened.
// Usage: bench_webvisu_page [--program=PATH] [seconds] (default 20 a run); PATH names the program
// of another build to compare with.

namespace {

using Clock = std::chrono::steady_clock;

constexpr int RefreshMs = 500;
constexpr int Bits = 10;
constexpr int RowWidth = 160;
constexpr int RowHeight = 30;
// Red and blue, as the project file writes colours (0x00BBGGRR).
constexpr const char* LitColor = "$000000FF";
constexpr const char* DarkColor = "$00FF0000";

// The kth LED row, in five columns.
QPoint RowPlace(int k) {
    return {10 + (k % 5) * 170, 10 + (k / 5) * 36};
}

std::string Project(int stationPort, int webPort, int rows) {
    std::string text = "OVGENERAL\r\nversion \"V1.8\"\r\n"
                       "OVTCPSERVER\r\ndisabled false\r\nip \"127.0.0.1\"\r\nport \"" +
                       std::to_string(stationPort) +
                       "\"\r\n"
                       "OVWEBVISU\r\ndisabled false\r\nip \"127.0.0.1\"\r\nport \"" +
                       std::to_string(webPort) + "\"\r\nrefresh " + std::to_string(RefreshMs) +
                       "\r\nOVSHEET\r\nname \"Blatt 1\"\r\n";
    for (int k = 0; k < rows; ++k)
        text += "OVMultiLED\r\nsource \"#" + std::to_string(k + 1) +
                "\"\r\nposition x=" + std::to_string(RowPlace(k).x()) +
                " y=" + std::to_string(RowPlace(k).y()) + "\r\nsize x=" + std::to_string(RowWidth) +
                " y=" + std::to_string(RowHeight) + "\r\nbits " + std::to_string(Bits) + "\r\nledColor " +
                LitColor + "\r\nledOffColor " + DarkColor + "\r\n";
    return text;
}

bool Near(const QColor& a, int red, int green, int blue) {
    return std::abs(a.red() - red) < 40 && std::abs(a.green() - green) < 40 && std::abs(a.blue() - blue) < 40;
}

// The value the LED row at the place shows in the screenshot: its LEDs along its middle line, lit
// red, dark blue, the highest bit first, each run of a colour an LED; -1 when it shows no such row.
int ShownValue(const QImage& page, QPoint at) {
    const int y = at.y() + RowHeight / 2;
    int value = 0, leds = 0, last = -1;
    for (int x = at.x(); x < at.x() + RowWidth; ++x) {
        if (!page.rect().contains(x, y)) return -1;
        const QColor c = page.pixelColor(x, y);
        const int bit = Near(c, 255, 0, 0) ? 1 : Near(c, 0, 0, 255) ? 0 : -1;
        if (bit >= 0 && last < 0) {
            value = 2 * value + bit;
            ++leds;
        }
        last = bit;
    }
    return leds == Bits ? value : -1;
}

long long Percentile(std::vector<long long> values, double share) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const std::size_t rank = std::size_t(std::ceil(share * double(values.size())));
    return values[std::max<std::size_t>(rank, 1) - 1];
}

long long Ms(Clock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

// One run: the program with the rows, the page through a link of the delay, the rows changed every
// half second for the seconds given. Prints its line of figures.
void Run(const QString& program, int rows, int delayMs, int seconds) {
    const int stationPort = loopback::FreePort();
    const int webPort = loopback::FreePort();
    const QString path =
        bench::ProcessFolder().filePath(QStringLiteral("page-%1-%2.visu").arg(rows).arg(delayMs));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return;
        file.write(QByteArray::fromStdString(Project(stationPort, webPort, rows)));
    }
    bench::ProgramProcess process(bench::ProcessFolder(), {path, "-runmode", "-connect"}, program);
    loopback::TPeer station;
    if (!bench::ConnectToProgram(station, stationPort)) {
        std::printf("%5d  %8d  the program's TCP port did not open\n", rows, delayMs);
        return;
    }
    testsupport::TDelayLink link(webPort, delayMs);
    webtest::HeadlessChromium browser;
    if (link.Port() == 0 ||
        !browser.Open("http://127.0.0.1:" + std::to_string(link.Port()) + "/", 1000, 700)) {
        std::printf("%5d  %8d  the browser did not come up\n", rows, delayMs);
        return;
    }
    std::vector<QPoint> places;
    for (int k = 0; k < rows; ++k)
        places.push_back(RowPlace(k));
    const auto showing = [&](const QImage& page, int value) {
        return std::all_of(places.begin(), places.end(),
                           [&](QPoint at) { return ShownValue(page, at) >= value; });
    };
    // The page shows every row before the first change.
    const Clock::time_point opened = Clock::now();
    while (!showing(browser.Screenshot(), 0))
        if (Clock::now() - opened > std::chrono::seconds(60)) {
            std::printf("%5d  %8d  the page did not show the rows\n", rows, delayMs);
            return;
        }

    const int changes = seconds * 1000 / RefreshMs;
    std::vector<Clock::time_point> sentAt(std::size_t(changes) + 1);
    std::atomic<int> sent{0};
    const Clock::time_point begun = Clock::now();
    std::jthread changer([&] {
        // The kth change at a random moment of the kth half second, so that the runs see the
        // changes at every moment between two polls, not at one moment each.
        std::mt19937 random(1);
        std::uniform_int_distribution<int> moment(0, RefreshMs - 1);
        for (int k = 1; k <= changes; ++k) {
            std::this_thread::sleep_until(begun +
                                          std::chrono::milliseconds(RefreshMs * (k - 1) + moment(random)));
            std::string frames;
            for (int row = 1; row <= rows; ++row)
                frames += "#" + std::to_string(row) + "F" + std::to_string(k) + ";";
            sentAt[std::size_t(k)] = Clock::now();
            station.Send(frames);
            sent = k;
        }
    });
    // By row, when each value was first shown: the end of the screenshot that showed it.
    std::vector<std::map<int, Clock::time_point>> shown(places.size());
    const Clock::time_point end = begun + std::chrono::seconds(seconds + 10);
    for (QImage page; !(sent == changes && showing(page, changes)) && Clock::now() < end;) {
        page = browser.Screenshot();
        const Clock::time_point now = Clock::now();
        for (std::size_t row = 0; row < places.size(); ++row)
            shown[row].emplace(ShownValue(page, places[row]), now);
    }
    changer.join();
    const Clock::time_point ended = Clock::now();

    std::vector<long long> afterMs;
    int missed = 0, never = 0;
    for (const auto& values : shown)
        for (int k = 1; k <= changes; ++k) {
            missed += values.count(k) == 0;
            const auto it =
                std::min_element(values.lower_bound(k), values.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
            if (it == values.end())
                ++never;
            else
                afterMs.push_back(Ms(it->second - sentAt[std::size_t(k)]));
        }
    std::vector<long long> intervals;
    std::optional<Clock::time_point> last;
    for (const testsupport::TDelayLink::TRequest& request : link.Requests()) {
        if (request.at < begun || request.at > ended || !request.line.starts_with("GET /poll")) continue;
        if (last) intervals.push_back(Ms(request.at - *last));
        last = request.at;
    }
    std::printf("%5d  %8d  %16lld  %12lld  %6lld  %5.0f %%", rows, delayMs, Percentile(intervals, 0.5),
                Percentile(afterMs, 0.5), Percentile(afterMs, 0.9), 100.0 * missed / double(rows * changes));
    if (never > 0) std::printf("  (%d never shown)", never);
    std::printf("  connections %d\n", link.Connections());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bench::RunOptions options(argc, argv, 20);
    if (webtest::HeadlessChromium::Executable().empty()) {
        std::fprintf(stderr, "chromium is not installed; scripts/install-deps.sh installs it\n");
        return 1;
    }
    std::printf("program %s; LED rows changing twice a second, the page refreshing every %d ms, %d s a run\n",
                qPrintable(options.program), RefreshMs, options.seconds);
    std::printf(" rows  delay ms  poll interval ms  shown p50 ms  p90 ms  missed\n");
    for (const int rows : {16, 40})
        for (const int delayMs : {0, 25, 50})
            Run(options.program, rows, delayMs, options.seconds);
    return 0;
}
