#pragma once

#include <cstdint>
#include <string>

// The settings of the web visualisation port, which its settings page edits: the address and
// port the server binds to, and the interval and time-out of the browsers' refresh requests in
// milliseconds, each kept inside its range. The port kind takes them on as a second base, so
// that the page finds them on the selected port. Main thread only.
class TWebVisuSettings {
public:
    static constexpr std::int32_t MinRefresh = 100;
    static constexpr std::int32_t MaxRefresh = 3600000;
    static constexpr std::int32_t MinAjaxTimeout = 100;
    static constexpr std::int32_t MaxAjaxTimeout = 60000;

    virtual ~TWebVisuSettings() = default;

    std::int32_t GetRefresh() const { return refresh; }
    void SetRefresh(std::int32_t ms);
    std::int32_t GetAjaxTimeout() const { return ajaxTimeout; }
    void SetAjaxTimeout(std::int32_t ms);

    std::string ip = "0.0.0.0";
    std::string port = "80";

private:
    std::int32_t refresh = 500;
    std::int32_t ajaxTimeout = 4000;
};
