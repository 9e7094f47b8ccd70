/*
 * Loads the window's background and icon from the program's resources and paints the background
 * into a given area. The colour taken from the picture when it is loaded later fills whatever lies
 * outside it.
 */
#include "artwork.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRegion>

// The artwork and the icon are read in their known formats: asking every
// image plugin what a file might be loads plugins that are never needed.
namespace {
QImage artworkPicture()
{
    QImageReader reader(QStringLiteral(":/background.bmp"), "bmp");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}
} // namespace

Artwork loadArtwork(const QColor& withoutArtwork)
{
    const QImage artwork = artworkPicture();
    if (artwork.isNull())
        return { QPixmap(), withoutArtwork };
    // The last column at half height: (399, 150) in a picture of 400 by 300.
    return { QPixmap::fromImage(artwork.convertToFormat(QImage::Format_RGB32)),
        artwork.pixelColor(artwork.width() - 1, artwork.height() / 2) };
}

QIcon iconPicture()
{
    QImageReader reader(QStringLiteral(":/verrowin.ico"), "ico");
    reader.setAutoDetectImageFormat(false);
    QIcon icon;
    // The first image is read before any jump; an unreadable one ends the loop, keeping those
    // already added.
    for (bool more = true; more; more = reader.jumpToNextImage()) {
        const QImage image = reader.read();
        if (image.isNull())
            break;
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

void paintArtwork(QPainter& painter, const QRegion& area, const Artwork& artwork)
{
    const QPixmap& picture = artwork.picture;
    painter.save();
    for (const QRect& part : area) {
        painter.setClipRect(part);
        // The picture lies at the origin, so one rectangle serves as source and target. With a
        // picture 400 wide, a part from x = 350 to 449 is drawn up to 399 and filled from 400. A
        // null picture leaves the whole part to the fill.
        if (const QRect shown = part & picture.rect(); !shown.isEmpty())
            painter.drawPixmap(shown.topLeft(), picture, shown);
        for (const QRect& beyond : QRegion(part) - picture.rect())
            painter.fillRect(beyond, artwork.beyond);
    }
    painter.restore();
}
