#pragma once

#include <QImage>

// The property panel's two built-in pictures, 24 x 24, drawn once on first use: "ArrowLeft" on
// the sub-pages' back button, "ArrowRight" on every row button that opens a dialog or a sub-page.
const QImage& ArrowLeftPicture();
const QImage& ArrowRightPicture();
