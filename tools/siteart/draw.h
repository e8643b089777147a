#pragma once

#include "site/samples.h"

#include <QImage>
#include <QString>

namespace siteart {

// A product picture: soft background in the object's hue, the motif, the name on a band.
// `view` 0 is the main picture, 1 and 2 are closer views of the same thing.
QImage productPicture(const veltor::site::SampleObject &object, int view);
// The site's header picture, shown before anything is chosen.
QImage headerPicture(const veltor::site::SampleSite &site, bool advertising);
// The placeholder given to an object without a picture of its own.
QImage placeholderPicture();
// Width of the link picture; the page's template names it in the img tag.
inline constexpr int LinkPictureWidth = 210;
// The small button-like picture of the link to the other site.
QImage linkPicture();

} // namespace siteart
