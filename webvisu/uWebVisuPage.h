#pragma once

// The page a browser loads from the web visualisation: plain HTML, CSS and a little script that
// shows the pictures of the sheet shown at their places and keeps them up to date.
extern const char* const WebVisuPage;
