#pragma once

#include <QByteArray>

// The web visualisation's own pictures as PNG, drawn once when the request handlers are
// installed: "paused" (50 x 50), which a page shows while the server does not answer, and
// "favicon" (32 x 32).
void CreateWebVisuPictures();
const QByteArray& PausedPicture();
const QByteArray& FaviconPicture();
