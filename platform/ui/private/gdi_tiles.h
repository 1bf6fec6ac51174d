// Direct pixel work on 32-bit images for the drawing stand-in: bitmaps whose pixels are
// written only when needed (tiles that stand for one colour), opaque fills and copies
// without a painter. A page is filled, drawn on in a few places and copied whole many
// times a second; this keeps the untouched parts of it from being written and read.
// Every path here gives the pixels the painter would.
#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>
#include <cstdint>
#include <vector>

namespace vqgdi {

struct ObjectData;

struct PendingTiles {
  // Pixels: small enough that a thin curve across a page writes little of it.
  static constexpr int kWidth = 32;
  static constexpr int kHeight = 8;
  int cols = 0, rows = 0;
  std::vector<QRgb> color;       // per tile
  std::vector<uint8_t> pending;  // per tile: 1 while its pixels are not written
  int count = 0;                 // tiles pending

  PendingTiles(const QSize& size);
  int Index(int col, int row) const { return row * cols + col; }
  // The tiles that meet a rectangle of the image: columns c0..c1, rows r0..r1.
  bool Span(const QRect& r, int& c0, int& c1, int& r0, int& r1) const;
};

// Whether the fast paths run (tests compare them with the painter's own drawing).
bool FastPaths();
void SetFastPaths(bool on);

// Whether an image is one the direct paths write: 32 bits a pixel, alpha opaque.
bool DirectFormat(const QImage& image);

// The bitmap's whole area stands for colour (a new bitmap: black).
void SetPending(ObjectData& bitmap, QRgb color);
// An opaque fill of r (inside the image, clipped by the caller): whole tiles only note
// the colour, the rest is written.
void FillBitmap(ObjectData& bitmap, const QRect& r, QRgb color);
// An opaque fill of r straight into the image's pixels, and the inversion of its colours.
void FillPixels(QImage& image, const QRect& r, QRgb color);
void InvertPixels(QImage& image, const QRect& r);
// Pixels x0..x1 - 1 of row y (inside the image) in one colour.
void FillRun(QImage& image, int y, int x0, int x1, QRgb color);
// Copies src's rectangle (inside src) to dst at the point, pixels as they are, reading
// pending tiles as their colour; the caller clipped both rectangles.
void CopyPixels(const ObjectData& src, const QRect& from, QImage& dst, const QPoint& to);

}  // namespace vqgdi
