#pragma once

#include <QImage>

class QWidget;

// The picture as a disabled command shows it: grey and faint.
QImage GreyedPicture(const QImage& picture);

// Every ribbon button and icon button under root shows its picture grey while it is disabled,
// and its own picture again once it is enabled.
void GreyPicturesWhileDisabled(QWidget* root);
