#pragma once

#include "webvisu/uHTTPServer.h"

#include <string>
#include <vector>

// A request handler for the URIs that begin with Path (with regard to case).
struct THandlerEntry {
    std::string Path;
    THttpRequestHandler Handler;
};

// The handler of the URI "/" and those of the other paths, asked in list order. Filled once by
// InstallGUIRequestHandlers, read by the connection threads.
extern THttpRequestHandler RootHandler;
extern std::vector<THandlerEntry> HandlerList;

// The server's request routine: "/" to the root handler, any other URI to the first entry of
// HandlerList whose path begins it; nobody answering leaves 404 with an empty body.
void DispatchRequest(const std::string& method, const std::string& uri, std::vector<std::string>& headers,
                     TClientThreadData* client, const std::string& requestBody, THttpReplyBody& replyBody,
                     int& status);

// Start-up: the page, its answers and its pictures. The handlers read only from the element
// store of the connection's client record and from the pictures; they answer GET only.
//   /              the page
//   /layout?c=n    the page's client number and place, refresh settings and the shown elements
//                  (JSON)
//   /poll?c=n      whether the client is known, must start anew, and its dirty elements (JSON);
//                  with &p=place&w=m, answered from the page's place and the number up to which
//                  it has the pictures it was offered: the elements to fetch with their pictures'
//                  numbers, and the number it then has every picture up to; with &i=1 too, the
//                  JSON and a line end followed by the small ones among those pictures, each
//                  one's length in the JSON (0: fetch it from /img/)
//   /img/i?c=n     element i's picture (PNG); clears the client's dirty flag of i; with &p=place,
//                  only a picture that may be offered at that place
//   /paused.png    the paused sign, /favicon.ico the page's icon (PNG)
void InstallGUIRequestHandlers();

// Numbers the served instruments of all sheets (attached, hidden-in-run and disabled ones are
// not served and get web index 0) and registers them, after the sheet shown as element 0, with
// the GUI server. Main thread, while the server is stopped.
void RegisterSheetElements();
