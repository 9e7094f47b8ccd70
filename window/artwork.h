#pragma once

// The window's artwork and icon, read from the program's resources, and the
// painting of the window's ground.

#include <QColor>
#include <QIcon>
#include <QPixmap>

class QPainter;
class QRegion;

// The window's ground: the artwork at the top left and, where the window is
// wider than the artwork (no frame), the colour of the artwork's right edge.
struct Artwork {
    QPixmap picture;
    QColor beyond;
};

// The artwork, converted once from its 256 colours, so that no paint has to
// convert it again (each step of the side bar repaints it). Without it, the
// ground is withoutArtwork alone.
Artwork loadArtwork(const QColor& withoutArtwork);

// Every size that the icon file holds.
QIcon iconPicture();

// Paints the ground on area. Each rectangle of the area is painted under a
// clip of its own: under the many-rectangled clip that the controls leave,
// Qt blends line by line and hands the lines to a pool of threads, which the
// first paint had to start.
void paintArtwork(QPainter& painter, const QRegion& area, const Artwork& artwork);
