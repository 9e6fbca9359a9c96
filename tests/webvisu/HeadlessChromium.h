#pragma once

#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

#include <string>
#include <sys/types.h>

namespace webtest {

// Debian's chromium, headless, on a page, driven through the DevTools protocol over the pipe
// that --remote-debugging-pipe opens (fd 3 in, fd 4 out, messages ending in a NUL byte). While
// it waits for an answer it processes Qt events, so the program's timers and rendering go on.
class HeadlessChromium {
public:
    // The browser's program, or "" when none is installed.
    static std::string Executable();

    HeadlessChromium() = default;
    // Closes the browser; kills its process group when it does not end in time.
    ~HeadlessChromium();
    HeadlessChromium(const HeadlessChromium&) = delete;
    HeadlessChromium& operator=(const HeadlessChromium&) = delete;

    // Starts the browser with a new empty profile on the URL in a window of the size, and
    // attaches to its page; false when it did not come up in time.
    bool Open(const std::string& url, int width, int height);
    // The page as the browser shows it now, in CSS pixels; null on a failure.
    QImage Screenshot();

private:
    // A DevTools command (to the page once attached) and its result; an empty object when no
    // answer came in time or the answer was an error.
    QJsonObject Command(const QString& method, const QJsonObject& params = {}, int timeoutMs = 10000);
    bool Write(const QByteArray& message);
    // The next complete message, waiting at most until the deadline (ms of the steady clock).
    bool NextMessage(QJsonObject& message, long long deadlineMs);

    pid_t pid = -1;
    // Our end of the socket that the browser has as fd 3 and 4.
    int channel = -1;
    QTemporaryDir profile;
    QByteArray pending;
    int nextId = 1;
    QString session;
};

} // namespace webtest
