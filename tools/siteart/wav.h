#pragma once

#include <QByteArray>

namespace siteart {

// The page's "whoosh": white noise through a band-pass filter whose centre sweeps up and
// down, shaped by a quick attack and a long release. 16-bit mono PCM in a RIFF/WAVE file.
QByteArray synthesiseWhoosh();

} // namespace siteart
