#pragma once

#include "interfaces/uPortTile.h"

#include <QImage>

// The 44 x 12 pixel picture of a port kind on its tile: the kind's short name on a band of its
// colour.
QImage PortTilePicture(TPortKind kind);
