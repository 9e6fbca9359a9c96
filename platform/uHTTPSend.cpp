#include "platform/uHTTPSend.h"

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

void InitHTTPClient() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct THTTPSend::TCallbacks {
    static std::size_t Write(char* data, std::size_t size, std::size_t count, void* self) {
        auto& client = *static_cast<THTTPSend*>(self);
        const std::size_t n = size * count;
        if (client.response.size() < client.keptBytes)
            client.response.append(data, std::min(n, client.keptBytes - client.response.size()));
        // The rest is read and dropped, so the connection can carry the next request.
        return n;
    }

    static int Progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<THTTPSend*>(self)->aborted.load() ? 1 : 0;
    }

    static curl_socket_t OpenSocket(void* self, curlsocktype, curl_sockaddr* address) {
        auto& client = *static_cast<THTTPSend*>(self);
        std::lock_guard guard(client.socketsLock);
        if (client.aborted) return CURL_SOCKET_BAD;
        const int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        if (fd < 0) return CURL_SOCKET_BAD;
        client.sockets.push_back(fd);
        return fd;
    }

    static int CloseSocket(void* self, curl_socket_t fd) {
        auto& client = *static_cast<THTTPSend*>(self);
        std::lock_guard guard(client.socketsLock);
        std::erase(client.sockets, fd);
        return ::close(fd);
    }
};

THTTPSend::THTTPSend(std::size_t keptBytes) : curl(curl_easy_init()), keptBytes(keptBytes) {
    // libcurl adds its own form content type and, for larger bodies, an Expect header that
    // makes it wait for the server before sending; the body goes out as it is instead.
    postHeaders = curl_slist_append(postHeaders, "Content-Type: text/html");
    postHeaders = curl_slist_append(postHeaders, "Expect:");
}

// The handle closes its cached connection through CloseSocket, so it goes before the members.
THTTPSend::~THTTPSend() {
    if (curl) curl_easy_cleanup(curl);
    curl_slist_free_all(postHeaders);
}

void THTTPSend::SetCredentials(std::string_view newUser, std::string_view newPassword) {
    user = newUser;
    password = newPassword;
}

bool THTTPSend::Get(const std::string& url, int timeoutMs) {
    if (!Prepare(url, timeoutMs)) return false;
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    return Perform();
}

bool THTTPSend::Post(const std::string& url, std::string_view body, int timeoutMs) {
    if (!Prepare(url, timeoutMs) || !postHeaders) return false;
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.empty() ? "" : body.data());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, postHeaders);
    return Perform();
}

void THTTPSend::Abort() {
    std::lock_guard guard(socketsLock);
    aborted = true;
    for (const int fd : sockets)
        ::shutdown(fd, SHUT_RDWR);
}

bool THTTPSend::Prepare(const std::string& url, int timeoutMs) {
    response.clear();
    errorText.clear();
    if (!curl || aborted || timeoutMs <= 0) return false;
    // A reset keeps the open connection but forgets the previous request's options.
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(timeoutMs));
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &TCallbacks::Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, &TCallbacks::OpenSocket);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, &TCallbacks::CloseSocket);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, this);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &TCallbacks::Write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    if (!user.empty()) {
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
    }
    return true;
}

bool THTTPSend::Perform() {
    const CURLcode result = curl_easy_perform(curl);
    // libcurl's own words for the code, which never hold the address or its credentials.
    errorText = aborted              ? curl_easy_strerror(CURLE_ABORTED_BY_CALLBACK)
                : result == CURLE_OK ? ""
                                     : curl_easy_strerror(result);
    return result == CURLE_OK && !aborted;
}
