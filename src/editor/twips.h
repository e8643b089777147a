#pragma once

#include <QWidget>
#include <cmath>

namespace veltor::twips {

// The window's geometry is computed in twips, the unit of its design; Qt places widgets in
// device-independent pixels. Every conversion goes through here: 1 px = 15 twips. A value
// set is snapped to whole pixels, and reading it back gives the snapped value.
inline constexpr double PerPixel = 15.0;

inline int toPixels(double twips) { return int(std::lround(twips / PerPixel)); }
inline double fromPixels(int pixels) { return pixels * PerPixel; }

inline double left(const QWidget *w) { return fromPixels(w->x()); }
inline double top(const QWidget *w) { return fromPixels(w->y()); }
inline double width(const QWidget *w) { return fromPixels(w->width()); }
inline double height(const QWidget *w) { return fromPixels(w->height()); }
inline double right(const QWidget *w) { return left(w) + width(w); }
inline double bottom(const QWidget *w) { return top(w) + height(w); }

inline void setLeft(QWidget *w, double t) { w->move(toPixels(t), w->y()); }
inline void setTop(QWidget *w, double t) { w->move(w->x(), toPixels(t)); }
inline void setWidth(QWidget *w, double t) { w->resize(std::max(0, toPixels(t)), w->height()); }
inline void setHeight(QWidget *w, double t) { w->resize(w->width(), std::max(0, toPixels(t))); }

} // namespace veltor::twips
